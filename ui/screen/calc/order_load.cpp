// Loading a purchase order into the bill (DetailInsert): its open lines are
// copied from the purchasing module and completed from the inventory module
// and the item rates, then the bill's freight and charges are spread over
// them against the whole bill and their duty, insurance and excise computed,
// in one transaction on the company link.  The lines and the order stay
// pending in the data sources until the clerk saves the bill.
//
// Every per-unit figure of a line is per stocking unit: COST is the order's
// unit cost in the home currency over the line's factor, VOLUME and WEIGHT
// the rates' figures over the factor of their unit, OLDSPRICE the default
// list's price over the factor of the list's price unit (in the list's
// currency).  A line carries its volume and its weight whatever the bill's
// basis, so the basis may change afterwards.
//
// The stored lines of the bill's other orders are computed again when the
// bill is saved.
#include "calc_fields.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "landed_cost_internal.h"
#include "record_access.h"

namespace kv::screen::calc {

bool LandedCost::DetailInsert(const QString& poNumber) {
    if (poNumber.trimmed().isEmpty()) return false;
    Run run(*this);
    kv::ui::KestavDataSource *bills = src_.bills, *orders = src_.orders, *lines = src_.lines;
    EventsOff linesOff(lines);
    const QString billNo = text(bills, bill::FREIGHTNO);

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
    if (orders->Read()) {
        // Already on the bill: shown with its stored figures; the bill's
        // all-order totals are the sums over its orders.
        allPOTotalsWith(RefreshPOTotal());
        return true;
    }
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
            // The order's rate converts its unit costs (field 63: 1
            // multiplies into the home currency, any other value divides).
            const Rate orderRate{num(poh, poh::RATE), flag(poh, poh::RATEOPER) == 1 ? 1 : 2};
            orderRateCache_.insert(poNumber.trimmed(), orderRate);
            const QString home = link_->homeCurrency();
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
                putValue(lines, line::ORDERUNIT, pol->fieldValue(pol::ORDERUNIT));
                putValue(lines, line::FGNCOST, pol->fieldValue(pol::UNITCOST));
                putValue(lines, line::LOCATION, pol->fieldValue(pol::LOCATION));
                putValue(lines, line::COMPLETION, 1);
                // The unit cost per stocking unit in the home currency.
                const Exact perOrderUnit = homeOrderUnitCost(lines);
                putFigure(lines, line::COST, quotientOrZero(perOrderUnit, num(lines, line::FACTOR)));

                // The item's stocking unit and its default price list's price
                // (per stocking unit, in the list's currency) and markup,
                // looked up by the number the price lists use.  The rate into
                // the list's currency is put first: the markup's put computes
                // the new selling price with it.
                QString priceCurrency = home;
                bool priced = false;
                Exact oldPrice = 0;
                kv::ui::KestavView* items = v_.items;
                kv::ui::KestavView* p = v_.prices;
                items->setOrder(icitem::kByUnformatted);
                putKey(items, icitem::UNFMTITEM, item);
                const bool known = items->Read();
                if (known) {
                    putValue(lines, line::STOCKUNIT, items->fieldValue(icitem::STOCKUNIT));
                    const std::optional<PriceListKey> list = defaultListOf(text(items, icitem::UNFMTITEM));
                    priced = list && readPrice(*list);
                    if (priced) {
                        priceCurrency = text(p, icpric::CURRENCY);
                        oldPrice = num(p, icpric::UNITPRICE) / unitFactor(item, text(p, icpric::PRICEUNIT));
                    }
                }
                const Rate listRate = exchangeRate(priceCurrency);
                putFigure(lines, line::EXCHRATE, listRate.rate);
                putValue(lines, line::RATEOPER, listRate.operation);
                if (priced) {
                    putValue(lines, line::PRICELIST, p->fieldValue(icpric::PRICELIST));
                    putValue(lines, line::MARKUP, p->fieldValue(icpric::MARKUP));
                    putFigure(lines, line::OLDSPRICE, oldPrice);
                }
                measuresFromRates(lines);
                lines->Insert();
            }
            // Each line takes its settings from the rates as it is computed.
            spreadCurrentOrder(Mode::Default);
        });
    } catch (...) {
        // None of the order's lines stays pending.
        lines->RevisionCancel(1);
        throw;
    }
    return true;
}

}  // namespace kv::screen::calc
