// The calculation tests' fixture (see calc_fixture.h).
#include "calc_fixture.h"

#include "company/company_store.h"
#include "ic_data.h"
#include "kestav/db.h"
#include "po_data.h"

namespace calctest {

using namespace kv::ui;

// Builds what every calculation test shares: the bill data sources activated, the purchasing and
// inventory tables created on the company link, EUR added beside USD, and the screen's views
// opened and composed before LandedCost is made over them from the Sources and Views pointers.
CalcFixture::CalcFixture() {
    activateBills();
    const KvLink l = companyLink();
    EXPECT_EQ(0, po::createPurchasingTables(l));
    std::string problem;
    EXPECT_EQ(0, ic::createTables(l, &problem)) << problem;
    EXPECT_TRUE(kv::company::putCurrency(l, {"EUR", "Euro", 2}).ok());
    auto open = [&](const char* id) { return std::unique_ptr<KestavView>(link->OpenView(QString::fromLatin1(id))); };
    vRates = open("LX0200");
    vLists = open("LX0303");
    vPrices = open("IC0480");
    vItems = open("IC0310");
    vUnits = open("IC0750");
    vPoh = open("PO0620");
    vPol = open("PO0630");
    vPoh->Compose({nullptr, vPol.get()});
    vPol->Compose({vPoh.get()});
    vOrders2 = open("LX0301");
    vLines2 = open("LX0302");
    vOptions = open("LX0150");
    // The options record is read by its fixed key LXOPT; option() later updates and rereads this
    // same instance, so LandedCost sees a changed setting through the pointer it was given.
    vOptions->fields()->Item(QStringLiteral("OPTKEY"))->setValue(QStringLiteral("LXOPT"));
    EXPECT_TRUE(vOptions->Read());
    // vProbe and vProbeOrders are instances apart from vLines2 and vOrders2 given to LandedCost,
    // so stored() and orderField() read by key without moving the records the calculation works
    // on.
    vProbe = open("LX0302");
    vProbeOrders = open("LX0301");
    kv::screen::calc::Sources s{vOptions.get(), bills.get(), orders.get(), lines.get()};
    kv::screen::calc::Views v{vRates.get(), vLists.get(),   vPrices.get(),  vItems.get(), vUnits.get(),
                              vPoh.get(),   vPol.get(),     vOrders2.get(), vLines2.get()};
    // The callback only counts grid refreshes; tests check gridRefreshes to see that a Refresh
    // asked for a redraw.
    calc = std::make_unique<kv::screen::calc::LandedCost>(mgr.Session(), link, s, v, [this] { ++gridRefreshes; });
    // The screen's handler of a stored bill.
    QObject::connect(bills.get(), &KestavDataSource::OnRecordChanged, bills.get(),
                     [this](int reason, KestavField*, KestavFields*) {
                         // Only an insert or update of the bill runs the recalculation; any other
                         // reason leaves the figures alone.
                         if (reason == KestavDataSource::ReasonInsert || reason == KestavDataSource::ReasonUpdate)
                             calc->RecalcFreightAndCharges();
                     });
}

// The body runs before any member or base destructor, so the calculation goes before the views and
// the base fixture's data sources it holds pointers to.
CalcFixture::~CalcFixture() { calc.reset(); }

KvLink CalcFixture::companyLink() const { return site.session()->companyLink; }

void CalcFixture::item(const std::string& no, const std::string& stockUnit,
                       const std::vector<std::pair<std::string, std::string>>& units) {
    std::string problem;
    ASSERT_EQ(0, ic::createItem(companyLink(), {{"ITEMNO", no}, {"DESC", "Item " + no}, {"STOCKUNIT", stockUnit}},
                                &problem))
        << problem;
    // Each extra unit is stored with its factor to the stocking unit, as C300's CASE of 12 BTL; a
    // failed ASSERT returns from this helper only.
    for (const auto& [unit, factor] : units)
        ASSERT_EQ(0, ic::setUnit(companyLink(), no, unit, factor, &problem)) << problem;
}

void CalcFixture::price(const std::string& currency, const std::string& item, const std::string& list,
                        const std::string& unitPrice, const std::string& markup) {
    std::string problem;
    ASSERT_EQ(0, ic::setPrice(companyLink(), currency, item, list, {{"UNITPRICE", unitPrice}, {"MARKUP", markup}},
                              &problem))
        << problem;
}

// The price lists are inserted through the composed LX0303 view before r->Insert stores the rates
// record; each list starts from Init and gets its own ITEMNO, PRICELIST, CURRENCY and DEFPRLST.
void CalcFixture::rates(const QString& item, const Fields& fields, const std::vector<PriceList>& lists) {
    std::unique_ptr<KestavView> r(link->OpenView(QStringLiteral("LX0200"))), p(link->OpenView(QStringLiteral("LX0303")));
    r->Compose({p.get(), nullptr});
    p->Compose({r.get()});
    r->Init();
    r->fields()->Item(QStringLiteral("ITEMNO"))->setValue(item);
    r->fields()->Item(QStringLiteral("FMTITEMNO"))->setValue(item);
    for (const auto& [name, value] : fields) r->fields()->Item(name)->setValue(value);
    for (const PriceList& l : lists) {
        p->Init();
        p->fields()->Item(QStringLiteral("ITEMNO"))->setValue(item);
        p->fields()->Item(QStringLiteral("FMTITEMNO"))->setValue(item);
        p->fields()->Item(QStringLiteral("PRICELIST"))->setValue(l.list);
        p->fields()->Item(QStringLiteral("CURRENCY"))->setValue(l.currency);
        p->fields()->Item(QStringLiteral("DEFPRLST"))->setValue(l.isDefault ? 1 : 0);
        p->Insert();
    }
    r->Insert();
}

void CalcFixture::option(const QString& name, const QVariant& value) {
    vOptions->fields()->Item(name)->setValue(value);
    vOptions->Update();
    ASSERT_TRUE(vOptions->Read());
}

void CalcFixture::rate(const std::string& source, int32_t date, const std::string& r, bool divide) {
    // A USD rate of type SP from the given source on that date; divide picks KV_RATE_DIVIDE,
    // otherwise multiply.
    auto o = kv::company::putRate(companyLink(), {"USD", "SP", source, date, r,
                                                  static_cast<int16_t>(divide ? KV_RATE_DIVIDE : KV_RATE_MULTIPLY)});
    ASSERT_TRUE(o.ok()) << o.message;
}

// Every order here has vendor V1 and date 20261201; each line goes to warehouse WH1 with vendor
// item "V-" and the item number.
void CalcFixture::order(const std::string& number, const std::string& currency, const std::string& r,
                        int16_t operation, const std::vector<OrderLine>& ls) {
    po::OrderHeaderValues h;
    h.number = number;
    h.vendor = "V1";
    h.vendorName = "Vendor one";
    h.date = 20261201;
    h.currency = currency;
    h.rate = r;
    h.rateOperation = operation;
    std::vector<po::OrderLineValues> lv;
    for (const OrderLine& l : ls) lv.push_back({l.item, "WH1", "Item " + l.item, "V-" + l.item, l.unit, l.factor, l.quantity, l.unitCost});
    int64_t key = 0;
    ASSERT_EQ(0, po::createOrder(companyLink(), h, lv, &key)) << uitest::UiFixture::messages.pendingAnswers();
}

// Init, fields, Insert: when the insert reports ReasonInsert, the handler connected in the
// constructor runs RecalcFreightAndCharges.
void CalcFixture::newBill(const Fields& fields) {
    bills->Init();
    putBill(fields);
    bills->Insert();
}

void CalcFixture::putBill(const Fields& fields) {
    for (const auto& [name, value] : fields) bills->fields()->Item(name)->setValue(value);
}

// The PO number goes into the orders data source before DetailInsert loads that order's lines; a
// false result stops the test.
void CalcFixture::load(const QString& po) {
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(po);
    ASSERT_TRUE(calc->DetailInsert(po));
}

// Lines are posted first, then the order, then the bill, each updated when it exists and inserted
// otherwise, so a recalculation from the bill's handler comes after the lines and order are
// written.
void CalcFixture::save() {
    lines->Post();
    if (orders->exists()) orders->Update();
    else orders->Insert();
    if (bills->exists()) bills->Update();
    else bills->Insert();
}

// Gives "(no line)" when the key finds nothing, so a missing line fails the comparison with a
// readable value; stored("FB100", "PO1", 3, "COST") gives "10.000" in the bill test.
QString CalcFixture::stored(const QString& bill, const QString& po, int lineNo, const QString& field) {
    vProbe->Init();
    vProbe->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(bill);
    vProbe->fields()->Item(QStringLiteral("PONUMBER"))->setValue(po);
    vProbe->fields()->Item(QStringLiteral("LINENO"))->setValue(lineNo);
    if (!vProbe->Read()) return QStringLiteral("(no line)");
    return vProbe->fields()->Item(field)->value().toString();
}

QString CalcFixture::orderField(const QString& bill, const QString& po, const QString& field) {
    vProbeOrders->Init();
    vProbeOrders->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(bill);
    vProbeOrders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(po);
    if (!vProbeOrders->Read()) return QStringLiteral("(no order)");
    return vProbeOrders->fields()->Item(field)->value().toString();
}

// Reads the bill data source as it now stands, not the stored row; tests call bills->Read() first
// when they need the stored sums.
QString CalcFixture::billField(const QString& field) { return bills->fields()->Item(field)->value().toString(); }

}  // namespace calctest
