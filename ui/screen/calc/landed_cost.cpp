// LandedCost: set-up, the options it reads, the rates record, item prices
// and exchange rates.
#include "landed_cost.h"

#include "calc_fields.h"
#include "filter_text.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"

namespace kv::screen::calc {

namespace ft = kv::ui::filter_text;
using kv::ui::UiError;

LandedCost::LandedCost(kv::ui::KestavSession* session, kv::ui::KestavDBLink* link, Sources sources, Views views,
                       std::function<void()> refreshGrid)
    : session_(session), link_(link), src_(sources), v_(views), refreshGrid_(std::move(refreshGrid)) {}

LandedCost::~LandedCost() = default;

void LandedCost::refreshGrid() {
    if (refreshGrid_) refreshGrid_();
}

int LandedCost::basis() const { return flag(src_.bills, bill::DISTTYPE); }

bool LandedCost::exactSpread() const { return src_.options && flag(src_.options, opt::EXACTSPRD) == 1; }

// The rates record of an item (LX0200 by FMTITEMNO); null when it has none.
// Called inside a run, which keeps the record until it ends.
const LandedCost::Rates* LandedCost::ratesOf(const QString& item) {
    if (auto it = ratesCache_.constFind(item); it != ratesCache_.constEnd()) return it.value().get();
    kv::ui::KestavView* v = v_.rates;
    v->setOrder(rates::kByFormattedItem);
    putKey(v, rates::FMTITEMNO, item);
    std::shared_ptr<Rates> r;
    if (v->Read()) {
        kv::ui::ViewInstance& e = *v->engine();
        r = std::make_shared<Rates>();
        r->homeCurrency = text(e, rates::HOMECURR);
        r->dutyPriceList = text(e, rates::DPRICLIST);
        r->excisePriceList = text(e, rates::EPRICLIST);
        r->weightUnit = text(e, rates::WGTUOM);
        r->volumeUnit = text(e, rates::VOLUOM);
        r->applyVolume = flag(e, rates::APPLYVOL);
        r->dutyBase = flag(e, rates::DUTYBASE);
        r->dutyOnFreight = flag(e, rates::DUTYBSFRT);
        r->dutyOnWharfage = flag(e, rates::DUTYBSWRF);
        r->dutyOnDelivery = flag(e, rates::DUTYBSDEL);
        r->dutyOnMisc = flag(e, rates::DUTYBSMSC);
        r->applyDuty = flag(e, rates::APPLYDUTY);
        r->applyExcise = flag(e, rates::APPLYETAX);
        r->exciseItem = flag(e, rates::EXCISEITEM);
        r->applyInsurance = flag(e, rates::APPLYINSUR);
        r->insurOnDuty = flag(e, rates::INSURBSDTY);
        r->insurOnFreight = flag(e, rates::INSURBSFRT);
        r->insurOnWharfage = flag(e, rates::INSURBSWRF);
        r->insurOnDelivery = flag(e, rates::INSURBSDEL);
        r->insurOnMisc = flag(e, rates::INSURBSMSC);
        r->insurOnCost = flag(e, rates::INSURBSCST);
        r->unitWeight = num(e, rates::UNITWGT);
        r->volume = num(e, rates::VOLUME);
        r->duty = num(e, rates::DUTY);
        r->dutyAmount = num(e, rates::DUTYAMT);
        r->excise = num(e, rates::EXCISE);
        r->exciseAmount = num(e, rates::EXCISEAMT);
        r->insurance = num(e, rates::INSUR);
        r->insuranceAmount = num(e, rates::INSURAMT);
    }
    ratesCache_.insert(item, r);
    return ratesCache_.value(item).get();
}

double LandedCost::GetItemPrice(const QString& item, const QString& currency, const QString& priceList) {
    Run run(*this);
    const QString key = item + QChar(0x1f) + currency + QChar(0x1f) + priceList;
    if (auto it = priceCache_.constFind(key); it != priceCache_.constEnd()) return it.value();
    bool found = readPrice({item, priceList, currency});
    if (!found) {
        // The item's default price list instead, when it has one.
        const std::optional<PriceListKey> list = defaultListOf(item);
        found = list && readPrice(*list);
    }
    const double price = found ? num(v_.prices, icpric::UNITPRICE) : 0.0;
    priceCache_.insert(key, price);
    return price;
}

// Duty and excise may take their base price from the item's default price
// list: OLDSPRICE <- that list's price.  An item without one keeps its price.
std::optional<LandedCost::PriceListKey> LandedCost::defaultListOf(const QString& item) {
    kv::ui::KestavView* l = v_.priceLists;
    l->Browse(ft::allOf({ft::equals(QStringLiteral("ITEMNO"), item), QStringLiteral("DEFPRLST = 1")}), true);
    std::optional<PriceListKey> key;
    if (l->GoTop()) key = PriceListKey{text(l, plist::ITEMNO), text(l, plist::PRICELIST), text(l, plist::CURRENCY)};
    l->Browse(QString(), true);
    return key;
}

bool LandedCost::readPrice(const PriceListKey& key) {
    kv::ui::KestavView* p = v_.prices;
    putKey(p, icpric::ITEMNO, key.item);
    putKey(p, icpric::CURRENCY, key.currency);
    putKey(p, icpric::PRICELIST, key.list);
    return p->Read();
}

void LandedCost::defaultPriceList(const QString& item) {
    if (const std::optional<PriceListKey> list = defaultListOf(item))
        putFigure(src_.lines, line::OLDSPRICE, GetItemPrice(list->item, list->currency, list->list));
}

void LandedCost::chargesByRates(const QString& item) {
    if (const Rates* r = ratesOf(item)) {
        duty(*r, Mode::Default);
        insurance(*r, Mode::Default);
        excise(*r, Mode::Default);
    }
}

namespace {
// The session's look-up; a currency pair without a rate counts as 1 (multiply).
QVariantMap rateOf(kv::ui::KestavSession* session, const QString& home, const QString& type, const QString& source,
                   const QDate& date) {
    try {
        return session->ExchangeRate(home, type, source, date);
    } catch (const UiError&) {
        session->ClearErrors();
        return {{QStringLiteral("Rate"), QStringLiteral("1")}, {QStringLiteral("Operation"), 1}};
    }
}
}  // namespace

double LandedCost::GetExchangeRate(const QString& homeCurrency, const QString& rateType,
                                   const QString& sourceCurrency, const QDate& date) {
    return rateOf(session_, homeCurrency, rateType, sourceCurrency, date).value(QStringLiteral("Rate")).toDouble();
}

int16_t LandedCost::GetExchangeOp(const QString& homeCurrency, const QString& rateType,
                                  const QString& sourceCurrency, const QDate& date) {
    return static_cast<int16_t>(
        rateOf(session_, homeCurrency, rateType, sourceCurrency, date).value(QStringLiteral("Operation")).toInt());
}

}  // namespace kv::screen::calc
