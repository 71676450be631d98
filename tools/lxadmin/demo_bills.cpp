// The demo's freight bills, entered through the freight bill screen's data
// sources and calculations (see demo_bills.h).
#include "demo_bills.h"

#include <QDate>

#include "bill_desk.h"
#include "demo_data.h"
#include "ui_error.h"

namespace lxadmin {

namespace {

using namespace kv::ui;

// One demo bill, entered as a clerk enters it: each order loaded and the
// bill saved; once every order is on it, refreshed and saved again.
void enter(kv::screen::calc::BillDesk& desk, const demo::FreightBillRow& b) {
    auto put = [&](const char* field, const QVariant& v) {
        desk.bills().fields()->Item(QString::fromLatin1(field))->setValue(v);
    };
    desk.newBill(QString::fromLatin1(b.number));
    put("DESC", QString::fromLatin1(b.description));
    put("FREIGHTDT", QDate(b.date / 10000, b.date / 100 % 100, b.date % 100));
    put("FREIGHTAMT", QString::fromLatin1(b.freight));
    put("WARFAMT", QString::fromLatin1(b.wharfage));
    put("DELIVAMT", QString::fromLatin1(b.delivery));
    put("EXTRAAMT", QString::fromLatin1(b.misc));
    put("DISTTYPE", b.basis);
    for (const char* po : b.orders) {
        desk.addOrder(QString::fromLatin1(po));
        desk.save();
    }
    // Every order on the bill: each line's share of the whole bill.
    desk.calc().CalcExistingPOs();
    desk.bills().Update();
}

}  // namespace

kv::site::Outcome enterDemoBills(KvSession* session, const std::string& siteDir) {
    try {
        kv::screen::calc::BillDesk desk(session, siteDir);
        for (const auto& b : demo::freightBills()) enter(desk, b);
    } catch (const UiError& e) {
        return {e.info().number > 0 ? static_cast<KvStatus>(e.info().number) : static_cast<KvStatus>(KV_DB_ERROR),
                "Entering the demo freight bills failed: " + e.info().description.toStdString()};
    }
    return {};
}

}  // namespace lxadmin
