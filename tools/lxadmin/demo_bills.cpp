// The demo's freight bills, entered through the freight bill screen's data
// sources and calculations (see demo_bills.h).
#include "demo_bills.h"

#include <QDate>
#include <memory>

#include "demo_data.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost.h"
#include "ui_error.h"

namespace lxadmin {

namespace {

using namespace kv::ui;

// The screen's data sources and view objects on one company link.
class Screen {
public:
    Screen(KvSession* session, const std::string& siteDir)
        : link_(session, session->companyLink, false),
          session_(session, QString::fromStdString(siteDir), false) {
        bills_.setObjectName(QStringLiteral("adsLXFBC"));
        bills_.setViewId(QStringLiteral("LX0300"));
        bills_.setComposeViewIds(QStringLiteral("LX0301"));
        orders_.setObjectName(QStringLiteral("adsLXFBH"));
        orders_.setViewId(QStringLiteral("LX0301"));
        orders_.setComposeViewIds(QStringLiteral("LX0300,LX0302"));
        orders_.setParentDataSource(&bills_);
        lines_.setObjectName(QStringLiteral("adsLXFBD"));
        lines_.setViewId(QStringLiteral("LX0302"));
        lines_.setComposeViewIds(QStringLiteral("LX0301"));
        lines_.setParentDataSource(&orders_);
        for (KestavDataSource* ds : {&bills_, &orders_, &lines_}) {
            ds->setDbLink(&link_);
            ds->setActive(true);
        }
        for (const char* id : {"LX0150", "LX0200", "LX0303", "IC0480", "IC0310", "IC0750", "PO0620", "PO0630",
                               "LX0301", "LX0302"})
            views_.emplace_back(link_.OpenView(QString::fromLatin1(id)));
        KestavView *options = views_[0].get(), *poh = views_[6].get(), *pol = views_[7].get();
        poh->Compose({nullptr, pol});
        pol->Compose({poh});
        options->fields()->Item(QStringLiteral("OPTKEY"))->setValue(QStringLiteral("LXOPT"));
        if (!options->Read())
            throw UiError(KV_NOT_FOUND, QStringLiteral("Demo"), QStringLiteral("The options record is missing."));
        calc_ = std::make_unique<kv::screen::calc::LandedCost>(
            &session_, &link_, kv::screen::calc::Sources{options, &bills_, &orders_, &lines_},
            kv::screen::calc::Views{views_[1].get(), views_[2].get(), views_[3].get(), views_[4].get(),
                                    views_[5].get(), poh, pol, views_[8].get(), views_[9].get()});
    }

    void enter(const demo::FreightBillRow& b, KestavView* options) {
        auto put = [](KestavDataSource& ds, const char* field, const QVariant& v) {
            ds.fields()->Item(QString::fromLatin1(field))->setValue(v);
        };
        bills_.Init();
        put(bills_, "FREIGHTNO", QString::fromLatin1(b.number));
        put(bills_, "DESC", QString::fromLatin1(b.description));
        put(bills_, "FREIGHTDT", QDate(b.date / 10000, b.date / 100 % 100, b.date % 100));
        // The vendors a new bill takes from the options.
        for (const char* vendor : {"FRGHTVEND", "DUTYVEND", "INSURVEND", "EXCISEVEND", "WARFVEND", "DELIVEND", "MISCVEND"})
            put(bills_, vendor, options->fields()->Item(QString::fromLatin1(vendor))->value());
        put(bills_, "FREIGHTAMT", QString::fromLatin1(b.freight));
        put(bills_, "WARFAMT", QString::fromLatin1(b.wharfage));
        put(bills_, "DELIVAMT", QString::fromLatin1(b.delivery));
        put(bills_, "EXTRAAMT", QString::fromLatin1(b.misc));
        put(bills_, "DISTTYPE", b.basis);
        for (const char* po : b.orders) {
            orders_.Init();
            put(orders_, "PONUMBER", QString::fromLatin1(po));
            calc_->DetailInsert(QString::fromLatin1(po));
            copyOrderHeader(po);
            save();
        }
        // Every order on the bill: each line's share of the whole bill.
        calc_->CalcExistingPOs();
        bills_.Update();
    }
    KestavView* options() { return views_[0].get(); }

private:
    // The order's vendor name and date, as the screen shows them when the
    // order becomes current (PO0620 field 21 and field 15, by its number).
    void copyOrderHeader(const char* po) {
        KestavView* poh = views_[6].get();
        poh->setOrder(1);
        poh->fields()->Item(16)->setValue(QString::fromLatin1(po));
        if (!poh->Read()) return;
        orders_.fields()->Item(QStringLiteral("POVENDNAME"))->setValue(poh->fieldValue(21));
        orders_.fields()->Item(QStringLiteral("PODATE"))->setValue(poh->fieldValue(15));
    }

    // The Save button: lines, order, bill; then the bill's totals as the
    // screen's handler of a stored bill computes them.
    void save() {
        lines_.Post();
        if (orders_.exists()) orders_.Update();
        else orders_.Insert();
        if (bills_.exists()) bills_.Update();
        else bills_.Insert();
        calc_->RecalcFreightAndCharges();
    }

    KestavDBLink link_;
    KestavSession session_;
    KestavDataSource bills_, orders_, lines_;
    std::vector<std::unique_ptr<KestavView>> views_;
    std::unique_ptr<kv::screen::calc::LandedCost> calc_;
};

}  // namespace

kv::site::Outcome enterDemoBills(KvSession* session, const std::string& siteDir) {
    try {
        Screen screen(session, siteDir);
        for (const auto& b : demo::freightBills()) screen.enter(b, screen.options());
    } catch (const UiError& e) {
        return {e.info().number > 0 ? static_cast<KvStatus>(e.info().number) : static_cast<KvStatus>(KV_DB_ERROR),
                "Entering the demo freight bills failed: " + e.info().description.toStdString()};
    }
    return {};
}

}  // namespace lxadmin
