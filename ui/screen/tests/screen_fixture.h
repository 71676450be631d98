// Fixture of the screen's working tests: the real control opened over a
// fresh demo site (`lxadmin demo`: company DEMO with its vendors, items,
// orders PO1001 and PO1002 and the unposted bills FB5001 and FB5002; on
// SQLite, or on PostgreSQL when the run is there, see demo_site.h), signed
// on as ADMIN, shown offscreen.  The user's actions go through the desktop's
// own UiActions (focus, keys, leaving the control), so the same checks and
// events run as for a clerk; message boxes are answered by the message
// service's script and read back from its log.
#pragma once

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "control.h"
#include "demo_site.h"
#include "kestav/session.h"
#include "message_service.h"
#include "run_program.h"
#include "ui_actions.h"

namespace screentest {

#ifdef LXDESK_PATH
// Runs a macro file in lxdesk (a child process in folder tmp, offscreen) on
// company DEMO of site, signed on as user; the variables that would steer it
// elsewhere are removed.  Answers what it printed and its exit status.
kvtest::Ran runMacroInDesk(const std::string& tmp, const std::string& site, const std::string& user,
                           const std::string& macro);
// The run's exit status and output, for a failing expectation.
std::string deskReport(const kvtest::Ran& r);
#endif

class ScreenFixture : public ::testing::Test {
protected:
    ScreenFixture();
    ~ScreenFixture() override;
    // A run on PostgreSQL without a server skips the test.
    void SetUp() override {
        if (demo.skipped()) GTEST_SKIP() << demo.why();
    }

    // ---- what a user does
    // Types text into a control by name and leaves it (Tab): its checks run.
    void type(const QString& control, const QString& text) { actions.type(control, text); }
    void click(const QString& control) { actions.click(control); }
    // A field of a data source as text (dates yyyy-MM-dd, decimals exact).
    QString value(const QString& dataSource, const QString& field) const { return actions.value(dataSource, field); }
    QString cell(int row, int column) const { return actions.cell(QStringLiteral("avlPODetail"), row, column); }
    // The grid's row of an item, -1 when the grid shows none.
    int rowOf(const QString& item) const;
    // Recalls a stored bill by typing its number, as a clerk does.
    void recall(const QString& freightNo) { type(QStringLiteral("fecFreightNo"), freightNo); }
    // A stored bill recalled, on its first order; what was shown is dropped.
    void openBill(const QString& freightNo);

    // ---- what the user sees
    // The message boxes shown since the last call, as "title | text".
    QStringList shown();
    // The rows of the session's error display w as "number text" (none when
    // w is another window).
    static QStringList errorRows(QWidget* w);
    // The next time the session's error display shows, its rows are kept in
    // `errors` (errorRows).
    void readNextErrors();
    QStringList errors;
    bool enabled(const char* control) const;
    bool visible(const char* control) const;
    // Saves a picture of the screen as <artifacts>/<name>.png; answers the path.
    QString screenshot(const QString& name);

    // ---- the site behind the screen
    // A second session on the same company, for reading what is stored
    // without the screen's data sources (signed off with the fixture).
    KvSession* reader();
    // A field of the first stored record of a view that filter selects, read
    // through reader(); "(none)" when no record matches.
    std::string stored(const char* view, const std::string& filter, const char* field);
    std::string siteDir() const { return demo.dir(); }
    // Opens the screen (done by the constructor; again after CloseUIApp).
    void open();
    // Closes the screen and opens it again for user, signed on to DEMO with
    // that user's rights (a user the demo has, or one added by lxadmin).
    void reopenAs(const char* user);
    // Runs lxadmin with args; "DIR" stands for the demo site.
    void lxadmin(std::vector<std::string> args);

    QTemporaryDir dir;
    DemoSite demo{dir.path().toStdString()};
    KvSession* session = nullptr;  // ADMIN's session, shared with the screen
    std::unique_ptr<kv::lx2000::KESTAVLX2000UICtrl> ctl;
    kv::desk::UiActions actions{nullptr};
    kv::ui::MessageService& messages = kv::ui::MessageService::instance();

private:
    KvSession* reader_ = nullptr;
    KvSession* user_ = nullptr;  // the session reopenAs signed on
    QString userName_ = QStringLiteral("ADMIN");
};

}  // namespace screentest
