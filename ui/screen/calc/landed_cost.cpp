// LandedCost: set-up, the options it reads, the rates record, item prices,
// units and exchange rates.
#include "landed_cost.h"

#include "calc_fields.h"
#include "filter_text.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"
#include "unit_factor.h"

namespace kv::screen::calc {

namespace ft = kv::ui::filter_text;
using kv::ui::UiError;

QString billFilter(const QString& billNo) { return ft::equals(QStringLiteral("FREIGHTNO"), billNo); }
// Both conditions must hold: the bill's FREIGHTNO and the order's PONUMBER.
QString orderFilter(const QString& billNo, const QString& poNumber) {
    return ft::allOf({billFilter(billNo), ft::equals(QStringLiteral("PONUMBER"), poNumber)});
}

namespace {
// Each part is trimmed and followed by the 0x1f separator, so ("ab", "c") and ("a", "bc") give
// different keys and padded values share one entry.
QString key(std::initializer_list<QString> parts) {
    QString k;
    for (const QString& p : parts) k += p.trimmed() + QChar(0x1f);
    return k;
}
}  // namespace

LandedCost::LandedCost(kv::ui::KestavSession* session, kv::ui::KestavDBLink* link, Sources sources, Views views,
                       std::function<void()> refreshGrid)
    : session_(session),
      link_(link),
      src_(sources),
      v_(views),
      refreshGrid_(std::move(refreshGrid)),
      stored_(link) {}

LandedCost::~LandedCost() = default;

// The callback may be empty; then nothing is refreshed.
void LandedCost::refreshGrid() {
    if (refreshGrid_) refreshGrid_();
}

int LandedCost::basis() const { return flag(src_.bills, bill::DISTTYPE); }

// Off when the screen gives no options record.
bool LandedCost::exactSpread() const { return src_.options && flag(src_.options, opt::EXACTSPRD) == 1; }

// The rates record of an item (LX0200 by FMTITEMNO); null when it has none.
// Called inside a run, which keeps the record until it ends.
const LandedCost::Rates* LandedCost::ratesOf(const QString& item) {
    // A hit may hold a null pointer, so an item without rates is read only once per run.
    if (auto it = ratesCache_.constFind(item); it != ratesCache_.constEnd()) return it.value().get();
    kv::ui::KestavView* v = v_.rates;
    // The read goes by FMTITEMNO, so the key is put under that order before Read.
    v->setOrder(rates::kByFormattedItem);
    putKey(v, rates::FMTITEMNO, item);
    std::shared_ptr<Rates> r;
    if (v->Read()) {
        kv::ui::ViewInstance& e = *v->engine();
        r = std::make_shared<Rates>();
        r->homeCurrency = text(e, rates::HOMECURR).trimmed();
        r->dutyPriceList = text(e, rates::DPRICLIST);
        r->excisePriceList = text(e, rates::EPRICLIST);
        r->weightUnit = text(e, rates::WGTUOM);
        r->volumeUnit = text(e, rates::VOLUOM);
        r->dutyUnit = text(e, rates::DUTYUOM);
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
    // Stored whether found or not; the cache's shared pointer keeps the record alive until the run
    // clears the caches, and the pointer returned relies on that.
    ratesCache_.insert(item, r);
    return ratesCache_.value(item).get();
}

// The company's rate of its rate type that converts the currency into the
// home currency on the bill's date.  A currency without one counts as rate
// 1, operation 1 (the session's error list is cleared): the bill is still
// computed, and the clerk sees the prices it gives.
LandedCost::Rate LandedCost::exchangeRate(const QString& currency) {
    const QString c = currency.trimmed();
    const QDate date = src_.bills->fieldValue(bill::FREIGHTDT).toDate();
    // Keyed by currency and the bill's date, so the same currency on another date is asked for
    // again.
    const QString k = key({c, date.toString(Qt::ISODate)});
    if (auto it = rateCache_.constFind(k); it != rateCache_.constEnd()) return it.value();
    Rate r{Exact(1), 1};
    // A blank currency or the home currency stays at rate 1, operation 1, without asking the
    // session.
    if (!c.isEmpty() && c != link_->homeCurrency().trimmed()) {
        try {
            const QVariantMap m = session_->ExchangeRate(link_->homeCurrency(), link_->rateType(), c, date);
            // A failed request, or a rate text that is not a number, throws UiError and is caught
            // below; a rate of 0 or less keeps rate 1, operation 1.
            const Exact rate = exactOf(m.value(QStringLiteral("Rate")).toString());
            if (sgn(rate) > 0) r = Rate{rate, m.value(QStringLiteral("Operation")).toInt()};
        } catch (const UiError&) {
            session_->ClearErrors();
        }
    }
    rateCache_.insert(k, r);
    return r;
}

// Operation 2: home = source / rate; any other: home = source x rate.
Exact LandedCost::toHome(const Exact& amount, const QString& currency) {
    const Rate r = exchangeRate(currency);
    // 100 at rate 1.25 gives 80 under operation 2 and 125 under any other operation.
    return r.operation == 2 ? Exact(amount / r.rate) : Exact(amount * r.rate);
}

Exact LandedCost::unitFactor(const QString& item, const QString& unit) {
    const QString u = unit.trimmed();
    // A blank unit is 1 without a lookup or a cache entry.
    if (u.isEmpty()) return 1;
    const QString k = key({item, u});
    if (auto it = factorCache_.constFind(k); it != factorCache_.constEnd()) return it.value();
    const Exact f = calc::unitFactor(*v_.units, item, u);
    factorCache_.insert(k, f);
    return f;
}

// The item's default price list in LX0303: the first record in key order
// whose DEFPRLST is 1; none when it has none.
std::optional<LandedCost::PriceListKey> LandedCost::defaultListOf(const QString& item) {
    kv::ui::KestavView* l = v_.priceLists;
    // Restricts the browse to the item's default lists, takes the first in key order, and drops
    // the filter again before returning.
    l->Browse(ft::allOf({ft::equals(QStringLiteral("ITEMNO"), item), QStringLiteral("DEFPRLST = 1")}), true);
    std::optional<PriceListKey> found;
    if (l->GoTop()) found = PriceListKey{text(l, plist::ITEMNO), text(l, plist::PRICELIST), text(l, plist::CURRENCY)};
    l->Browse(QString(), true);
    return found;
}

bool LandedCost::readPrice(const PriceListKey& k) {
    kv::ui::KestavView* p = v_.prices;
    // Leaves the found price record current in the view, and homeUnitPrice reads it right after.
    putKey(p, icpric::ITEMNO, k.item);
    putKey(p, icpric::CURRENCY, k.currency);
    putKey(p, icpric::PRICELIST, k.list);
    return p->Read();
}

Exact LandedCost::homeUnitPrice(const QString& item, const QString& currency, const QString& list) {
    const QString k = key({item, currency, list});
    if (auto it = priceCache_.constFind(k); it != priceCache_.constEnd()) return it.value();
    std::optional<PriceListKey> found = PriceListKey{item, list, currency};
    // A blank list, or no price in the asked list and currency, falls back to the default list;
    // when that list's price record is missing too, the price is 0.
    if (list.trimmed().isEmpty() || !readPrice(*found)) {
        found = defaultListOf(item);
        if (found && !readPrice(*found)) found.reset();
    }
    Exact price = 0;
    if (found) {
        kv::ui::KestavView* p = v_.prices;
        // UNITPRICE is per price unit, so 24 per box of 12 stocking units gives 2; the conversion
        // uses the price record's own currency, which the default list may make differ from the
        // one asked for.
        const Exact perUnit = num(p, icpric::UNITPRICE) / unitFactor(item, text(p, icpric::PRICEUNIT));
        price = toHome(perUnit, text(p, icpric::CURRENCY));
    }
    // A price of 0 is cached too, under the key asked for, not under the list that was used.
    priceCache_.insert(k, price);
    return price;
}

Exact LandedCost::defaultListHomeUnitPrice(const QString& item) {
    const std::optional<PriceListKey> list = defaultListOf(item);
    // homeUnitPrice looks the default list's price up under that list's own key, so a later lookup
    // of the same key in the run comes from the cache.
    return list ? homeUnitPrice(list->item, list->currency, list->list) : Exact(0);
}

// The order's rate and operation (PO0620 fields 58 and 63: 1 multiplies
// into the home currency, any other value divides), read once per run.
Exact LandedCost::homeOrderUnitCost(kv::ui::FieldHost* ln) {
    // Keyed by the trimmed order number; a header that cannot be read leaves rate 1, operation 1,
    // which multiplies.
    const QString po = text(ln, line::PONUMBER).trimmed();
    auto it = orderRateCache_.constFind(po);
    if (it == orderRateCache_.constEnd()) {
        kv::ui::KestavView* poh = v_.poHeaders;
        poh->setOrder(poh::kByNumber);
        putKey(poh, poh::PONUMBER, po);
        Rate r{Exact(1), 1};
        // RATEOPER 1 stays 1 and every other value becomes 2, so only 1 multiplies.
        if (poh->Read()) r = Rate{num(poh, poh::RATE), flag(poh, poh::RATEOPER) == 1 ? 1 : 2};
        it = orderRateCache_.insert(po, r);
    }
    const Exact foreign = num(ln, line::FGNCOST);
    // FGNCOST 10 at rate 0.8 gives 8 under operation 1 and 12.5 under operation 2; a rate of 0
    // divides to 0 through quotientOrZero.
    return it->operation == 1 ? Exact(foreign * it->rate) : quotientOrZero(foreign, it->rate);
}

Exact LandedCost::extendedCost(kv::ui::FieldHost* ln) {
    // QTY 3 at a home unit cost of 12.5 gives 37.500; the product is rounded once, to 3 decimals.
    return rounded(num(ln, line::QTY) * homeOrderUnitCost(ln), 3);
}

}  // namespace kv::screen::calc
