// The screen's data sources and calculations without its widgets (see bill_desk.h).
#include "bill_desk.h"

#include "ui_error.h"

namespace kv::screen::calc {

using namespace kv::ui;

namespace {
// The view objects, in the order the constructor hands them on.
constexpr const char* kViews[] = {"LX0150", "LX0200", "LX0303", "IC0480", "IC0310",
                                  "IC0750", "PO0620", "PO0630", "LX0301", "LX0302"};
enum { kOptions, kRates, kLists, kPrices, kItems, kUnits, kPoh, kPol, kStoredOrders, kStoredLines };

template <class Host>
void put(Host& host, const char* field, const QVariant& v) {
    host.fields()->Item(QString::fromLatin1(field))->setValue(v);
}
}  // namespace

BillDesk::BillDesk(KvSession* session, const std::string& siteDir)
    : link_(session, session->companyLink, false), session_(session, QString::fromStdString(siteDir), false) {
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
    for (const char* id : kViews) views_.emplace_back(link_.OpenView(QString::fromLatin1(id)));
    // The purchase order view objects read an order with its lines.
    views_[kPoh]->Compose({nullptr, views_[kPol].get()});
    views_[kPol]->Compose({views_[kPoh].get()});
    put(*views_[kOptions], "OPTKEY", QStringLiteral("LXOPT"));
    if (!views_[kOptions]->Read())
        throw UiError(KV_NOT_FOUND, QStringLiteral("BillDesk"),
                      QStringLiteral("The landed-cost options record is missing: activate the module first."));
    // The calculations read and write the stored orders and lines through
    // instances of their own, not composed (as on the screen).
    calc_ = std::make_unique<LandedCost>(
        &session_, &link_, Sources{views_[kOptions].get(), &bills_, &orders_, &lines_},
        Views{views_[kRates].get(), views_[kLists].get(), views_[kPrices].get(), views_[kItems].get(),
              views_[kUnits].get(), views_[kPoh].get(), views_[kPol].get(), views_[kStoredOrders].get(),
              views_[kStoredLines].get()});
}

void BillDesk::newBill(const QString& number) {
    bills_.Init();
    put(bills_, "FREIGHTNO", number);
    for (const char* vendor : {"FRGHTVEND", "DUTYVEND", "INSURVEND", "EXCISEVEND", "WARFVEND", "DELIVEND", "MISCVEND"})
        put(bills_, vendor, options().fields()->Item(QString::fromLatin1(vendor))->value());
}

void BillDesk::addOrder(const QString& po) {
    orders_.Init();
    put(orders_, "PONUMBER", po);
    calc_->DetailInsert(po);
    // PO0620 by its order number (key 1, field 16): vendor name field 21, date field 15.
    KestavView& poh = *views_[kPoh];
    poh.setOrder(1);
    poh.fields()->Item(16)->setValue(po);
    if (!poh.Read()) return;
    put(orders_, "POVENDNAME", poh.fieldValue(21));
    put(orders_, "PODATE", poh.fieldValue(15));
}

void BillDesk::save() {
    link_.inTransaction([&] {
        lines_.Post();
        if (orders_.exists()) orders_.Update();
        else orders_.Insert();
        if (bills_.exists()) bills_.Update();
        else bills_.Insert();
        calc_->RecalcFreightAndCharges();
    });
}

}  // namespace kv::screen::calc
