// Fixture of the UI component tests: a temporary site with an activated
// company (the views' test harness), a session manager opened on it through
// the desktop's shared session, the company link, the freight bill data
// sources composed as the entry screen composes them, and screenshots.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "message_service.h"
#include "view_harness.h"

class QWidget;

namespace uitest {

class UiFixture : public ::testing::Test {
protected:
    UiFixture();
    ~UiFixture() override;

    // adsLXFBC, adsLXFBH (parent adsLXFBC), adsLXFBD (parent adsLXFBH), active.
    void activateBills();
    // A bill with its orders, each with `lines` lines, stored through the data sources.
    void addBill(const QString& no, const QString& desc, const QStringList& orders = {}, int lines = 0);
    // Saves a picture of w as <artifacts>/<name>.png; answers the path.
    static QString screenshot(QWidget* w, const QString& name);
    // Events of a data source as "RC7:DESC KC0 K0 R0 ..." (record changing,
    // key changing, key changed, record changed, with the field when given).
    static void record(kv::ui::KestavDataSource* ds, QStringList& log);

    vtest::TempSite site;
    kv::ui::KestavSessionMgr mgr;
    kv::ui::KestavDBLink* link = nullptr;
    std::unique_ptr<kv::ui::KestavDataSource> bills, orders, lines;
    kv::ui::MessageService& messages = kv::ui::MessageService::instance();
};

}  // namespace uitest
