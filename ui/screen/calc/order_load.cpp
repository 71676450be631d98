// Loading a purchase order into the bill (DetailInsert): its open lines are
// copied from the purchasing module and completed from the inventory module
// and the item rates, then the bill's freight and charges are spread and the
// lines' duty, insurance and excise computed, in one transaction on the
// company link.  The lines and the order stay pending in the data sources
// until the clerk saves the bill.
//
// A line's VOLUME and WEIGHT are per stocking unit: the rates record's
// figure divided by the factor of its unit (stocking units in that unit).
// The line view multiplies them by SQTY, and every share takes SQTY, so an
// item ordered in cases counts its bottles once.
//
// The stored lines of the bill's other orders are left as they are (their
// shares change with the bill's new total; Refresh computes them again).
#include "calc_fields.h"
#include "filter_text.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"

namespace kv::screen::calc {

namespace ft = kv::ui::filter_text;

bool LandedCost::DetailInsert(const QString& poNumber) {
    if (poNumber.trimmed().isEmpty()) return false;
    Run run(*this);
    kv::ui::KestavDataSource *bills = src_.bills, *orders = src_.orders, *lines = src_.lines;
    EventsOff linesOff(lines);
    const QString billNo = text(bills, bill::FREIGHTNO);
    const int b = basis();

    // The number is normally in the order's key already (the clerk typed it);
    // putting it again would only raise the key's events once more.
    if (text(orders, order::PONUMBER) != poNumber) {
        EventsOff ordersOff(orders);
        putKey(orders, order::PONUMBER, poNumber);
    }
    // The lines data source takes a new order's key from its parent only
    // after the key's events, and the screen loads from one of them: the
    // lines are brought under the order here, so that they are added and
    // read back under it and the parent's key, when it follows, finds them
    // there (a different key would drop them as another order's).
    putKey(lines, line::FREIGHTNO, billNo);
    putKey(lines, line::PONUMBER, poNumber);
    if (!orders->Read()) {
        try {
            link_->inTransaction([&] {
                kv::ui::KestavView *poh = v_.poHeaders, *pol = v_.poLines;
                poh->setOrder(poh::kByNumber);
                putKey(poh, poh::PONUMBER, poNumber);
                if (!poh->Read())
                    throw kv::ui::UiError(KV_NOT_FOUND, QStringLiteral("Landed cost"),
                                          QStringLiteral("Purchase order %1 was not found.").arg(poNumber));
                // The order's vendor and date as the screen shows them: stored
                // with the order however the bill is entered.
                {
                    EventsOff ordersOff(orders);
                    putValue(orders, order::POVENDNAME, poh->fieldValue(poh::VDNAME));
                    putValue(orders, order::PODATE, poh->fieldValue(poh::DATE));
                }
                const double orderRate = num(poh, poh::RATE);
                const bool multiply = flag(poh, poh::RATEOPER) == 1;
                const QString home = link_->homeCurrency(), rateType = link_->rateType();
                const QDate billDate = bills->fieldValue(bill::FREIGHTDT).toDate();
                double volume = 0, weight = 0;
                for (bool ok = pol->GoTop(); ok; ok = pol->GoNext()) {
                    if (flag(pol, pol::COMPLETION) != 0) continue;
                    lines->Init();
                    const QString item = text(pol, pol::ITEMNO);
                    putValue(lines, line::LINENO, pol->fieldValue(pol::LINENO));
                    putValue(lines, line::ITEMNO, item);
                    putValue(lines, line::ITEMDESC, pol->fieldValue(pol::ITEMDESC));
                    putValue(lines, line::VENDITEMNO, pol->fieldValue(pol::VENDITEMNO));
                    putValue(lines, line::FACTOR, pol->fieldValue(pol::CONVERSION));
                    putValue(lines, line::QTY, pol->fieldValue(pol::OUTSTANDING));
                    putValue(lines, line::SQTY, pol->fieldValue(pol::SOUTSTANDING));
                    putValue(lines, line::ORDERUNIT, pol->fieldValue(pol::ORDERUNIT));
                    putValue(lines, line::FGNCOST, pol->fieldValue(pol::UNITCOST));
                    putValue(lines, line::LOCATION, pol->fieldValue(pol::LOCATION));
                    putValue(lines, line::COMPLETION, 1);
                    // The unit cost in the home currency, by the order's rate.
                    const double foreign = num(lines, line::FGNCOST);
                    putFigure(lines, line::COST, multiply ? orderRate * foreign : (orderRate != 0 ? foreign / orderRate : 0));
                    putFigure(lines, line::EXTENDED, num(lines, line::QTY) * num(lines, line::COST));

                    // The item's stocking unit and its default price list's price
                    // and markup (looked up by the number the price lists use).
                    // The rate into the price list's currency is put first: the
                    // markup's put computes the new selling price with it (put
                    // after, it would wait for a later change, and a line that
                    // gets no freight would keep a new price of 0).
                    QString priceCurrency = home;
                    bool priced = false;
                    kv::ui::KestavView* items = v_.items;
                    kv::ui::KestavView* p = v_.prices;
                    items->setOrder(icitem::kByUnformatted);
                    putKey(items, icitem::UNFMTITEM, item);
                    const bool known = items->Read();
                    if (known) {
                        const std::optional<PriceListKey> list = defaultListOf(text(items, icitem::UNFMTITEM));
                        priced = list && readPrice(*list);
                        if (priced) priceCurrency = text(p, icpric::CURRENCY);
                    }
                    // New prices are in the price list's currency.
                    putFigure(lines, line::EXCHRATE, GetExchangeRate(home, rateType, priceCurrency, billDate));
                    putValue(lines, line::RATEOPER, GetExchangeOp(home, rateType, priceCurrency, billDate));
                    if (known) putValue(lines, line::STOCKUNIT, items->fieldValue(icitem::STOCKUNIT));
                    if (priced) {
                        putValue(lines, line::PRICELIST, p->fieldValue(icpric::PRICELIST));
                        putValue(lines, line::MARKUP, p->fieldValue(icpric::MARKUP));
                        putValue(lines, line::OLDSPRICE, p->fieldValue(icpric::UNITPRICE));
                    }

                    if (const Rates* r = ratesOf(item)) {
                        putValue(lines, line::APPLYDUTY, r->applyDuty);
                        putFigure(lines, line::DUTY, r->duty);
                        // Per stocking unit: the rate's figure over its unit's factor.
                        auto perStockingUnit = [&](const QString& unit, double figure, int32_t field) {
                            kv::ui::KestavView* u = v_.units;
                            putKey(u, icunit::ITEMNO, item);
                            putKey(u, icunit::UNIT, unit);
                            if (!u->Read()) return;
                            const double factor = num(u, icunit::CONVERSION);
                            putFigure(lines, field, factor != 0 ? figure / factor : 0);
                        };
                        if (b == 0 && r->applyVolume == 1) perStockingUnit(r->volumeUnit, r->volume, line::VOLUME);
                        else if (b != 0 && r->applyVolume != 1) perStockingUnit(r->weightUnit, r->unitWeight, line::WEIGHT);
                    }
                    volume += num(lines, line::SQTY) * num(lines, line::VOLUME);
                    weight += num(lines, line::SQTY) * num(lines, line::WEIGHT);
                    lines->Insert();
                }
                // The bill's other orders, as stored.
                kv::ui::KestavView* stored = v_.storedLines;
                stored->setOrder(0);
                stored->Browse(ft::equals(QStringLiteral("FREIGHTNO"), billNo), true);
                for (bool ok = stored->GoTop(); ok; ok = stored->GoNext()) {
                    volume += num(stored, line::SQTY) * num(stored, line::VOLUME);
                    weight += num(stored, line::SQTY) * num(stored, line::WEIGHT);
                }
                stored->Browse(QString(), true);
                if (b == 0) putFigure(bills, bill::TOTVOL, volume);
                else if (b == 1) putFigure(bills, bill::TOTWGT, weight);

                spreadCurrentOrder(false);
                OrderTotals t;
                for (bool ok = lines->GoTop(); ok; ok = lines->GoNext()) {
                    chargesByRates(text(lines, line::ITEMNO));
                    lines->Update();
                    addLine(t, *lines->engine());
                }
                {
                    EventsOff ordersOff(orders);
                    putOrderTotals(t);
                }
                refreshGrid();
            });
        } catch (...) {
            // None of the order's lines stays pending.
            lines->RevisionCancel(1);
            throw;
        }
    }
    const OrderTotals t = RefreshPOTotal();
    allPO_.volume += t.volume;
    allPO_.weight += t.weight;
    allPO_.amount += t.amount;
    StoreAllPOTotals();
    return true;
}

}  // namespace kv::screen::calc
