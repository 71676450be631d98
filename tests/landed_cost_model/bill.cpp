// The landed-cost model (see bill.h).  Every rule below is a sentence of
// docs/landed-cost.md or docs/posting.md; where those pages leave a choice
// open, the comment says which reading the model takes.
#include "bill.h"

#include <algorithm>
#include <stdexcept>

namespace lcmodel {

namespace {

Q r3(const Q& q) { return roundTo(q, 3); }
Q r4(const Q& q) { return roundTo(q, 4); }
Q r6(const Q& q) { return roundTo(q, 6); }
Q percent(const Q& p) { return p / 100; }

// Into the home currency: operation 1 home = source x rate, else source / rate.
Q toHome(const Q& amount, const ExchangeRate& r) { return r.operation == 1 ? Q(amount * r.rate) : Q(amount / r.rate); }
// Out of the home currency into the rate's source currency.
Q fromHome(const Q& amount, const ExchangeRate& r) {
    return r.operation == 1 ? Q(amount / r.rate) : Q(amount * r.rate);
}
Q perUnit(const Q& total, const Q& sqty) { return sgn(sqty) == 0 ? Q(0) : r3(total / sqty); }

// Settings a line takes from its item's rates (loading an order, Refresh);
// an item without rates keeps `kept`.  Excise settings only for an excisable item.
Settings settingsFrom(const Company& c, const std::string& item, const Settings& kept) {
    const auto i = c.items.find(item);
    if (i == c.items.end() || !i->second.rates) return kept;
    const Rates& r = *i->second.rates;
    Settings s = kept;
    s.dutyPercent = r.dutyPercent;
    s.duty = r.duty;
    // A fixed duty is given per the rates' unit: the line's is per stocking
    // unit, 3 decimals (3.000 a case of 12 is 0.250 a bottle).
    const Q f = c.factor(item, r.dutyUnit);
    s.dutyAmount = sgn(f) == 0 ? Q(0) : r3(r.dutyAmount / f);
    s.insurPercent = r.insurPercent;
    s.insur = r.insur;
    s.insurAmount = r.insurAmount;
    if (r.exciseItem) {
        s.excisePercent = r.excisePercent;
        s.excise = r.excise;
        s.exciseAmount = r.exciseAmount;
    }
    return s;
}

const Order& orderOf(const Company& c, const std::string& number) {
    const auto o = c.orders.find(number);
    if (o == c.orders.end()) throw std::invalid_argument("no order " + number);
    return o->second;
}

const OrderLine& orderLineOf(const Order& o, int lineNo) {
    for (const OrderLine& l : o.lines)
        if (l.lineNo == lineNo) return l;
    throw std::invalid_argument("no line " + std::to_string(lineNo) + " on order " + o.number);
}

// A price of a list per stocking unit in the home currency, 3 decimals
// (the base price of duty and excise).  Reading: rounded once from the
// exact price / factor x rate, not from the 6-decimal OLDSPRICE.
std::optional<Q> homePricePerStockUnit(const Company& c, const std::string& item, const std::string& currency,
                                       const std::string& list, int date) {
    const Price* p = c.price(currency, item, list);
    if (!p) return std::nullopt;
    const Q f = c.factor(item, p->priceUnit);
    if (sgn(f) == 0) return std::nullopt;
    return r3(toHome(p->unitPrice / f, c.rateOn(currency, date)));
}

std::optional<Q> defaultListPrice(const Company& c, const std::string& item, int date) {
    const ItemPriceList* d = c.defaultList(item);
    if (!d) return std::nullopt;
    return homePricePerStockUnit(c, item, d->currency, d->list, date);
}

// The base price of a duty or excise percentage: the rates' list in the
// rates' home currency, else (no price there, or the option says so) the
// item's default list converted; 0 when neither has a price.
Q basePrice(const Company& c, const std::string& item, const Rates& r, const std::string& list, bool fromDefault,
            int date) {
    if (!fromDefault)
        if (auto p = homePricePerStockUnit(c, item, r.homeCurrency, list, date)) return *p;
    return defaultListPrice(c, item, date).value_or(0);
}

}  // namespace

// ---- what the clerk does -------------------------------------------------------------------

void Bill::loadOrder(const Company& c, const std::string& number) {
    for (const BillOrder& o : orders)
        if (o.number == number) return;  // already on the bill: nothing copied again
    const Order& po = orderOf(c, number);
    BillOrder bo{number, {}};
    for (const OrderLine& l : po.lines) {
        if (l.complete) continue;
        BillLine bl;
        bl.lineNo = l.lineNo;
        bl.qty = l.outstanding();
        bl.complete = true;
        bl.settings = settingsFrom(c, l.item, Settings{});
        bo.lines.push_back(bl);
    }
    orders.push_back(bo);
    std::sort(orders.begin(), orders.end(), [](const BillOrder& a, const BillOrder& b) { return a.number < b.number; });
}

void Bill::removeOrder(const std::string& number) {
    std::erase_if(orders, [&](const BillOrder& o) { return o.number == number; });
}

void Bill::setQuantity(const Company& c, const std::string& order, int lineNo, const Q& qty) {
    for (BillOrder& o : orders) {
        if (o.number != order) continue;
        for (BillLine& l : o.lines)
            if (l.lineNo == lineNo) {
                const Q outstanding = orderLineOf(orderOf(c, order), lineNo).outstanding();
                if (qty > outstanding) throw std::invalid_argument("a quantity above what is outstanding is refused");
                l.qty = qty;
                if (qty < outstanding) l.complete = false;
                return;
            }
    }
    throw std::invalid_argument("no such bill line");
}

void Bill::refresh(const Company& c) {
    for (BillOrder& o : orders) {
        const Order& po = orderOf(c, o.number);
        for (BillLine& l : o.lines) l.settings = settingsFrom(c, orderLineOf(po, l.lineNo).item, l.settings);
    }
}

// ---- the figures ---------------------------------------------------------------------------

BillFigures compute(const Company& c, const Bill& b) {
    BillFigures f;
    // The line's own figures, from the order, the item, its rates and price list.
    for (const BillOrder& bo : b.orders) {
        const Order& po = orderOf(c, bo.number);
        for (const BillLine& bl : bo.lines) {
            const OrderLine& ol = orderLineOf(po, bl.lineNo);
            LineFigures l;
            l.order = bo.number;
            l.lineNo = bl.lineNo;
            l.item = ol.item;
            l.location = ol.location;
            l.orderUnit = ol.unit;
            l.complete = bl.complete;
            l.defaultListOnly = bl.defaultListOnly;
            l.settings = bl.settings;
            l.qty = r4(bl.qty);
            l.factor = r6(ol.factor);
            l.sqty = r4(l.qty * l.factor);
            l.fgnCost = r3(ol.unitCost);
            const Q homePerOrderUnit = po.operation == 1 ? Q(l.fgnCost * po.rate) : Q(l.fgnCost / po.rate);
            l.cost = sgn(l.factor) == 0 ? Q(0) : r3(homePerOrderUnit / l.factor);
            l.extended = r3(l.qty * homePerOrderUnit);
            const auto it = c.items.find(ol.item);
            l.known = it != c.items.end();
            if (l.known) {
                const Item& item = it->second;
                l.stockUnit = item.stockUnit;
                if (item.rates) {
                    const Rates& r = *item.rates;
                    if (r.byVolume) {
                        const Q uf = c.factor(item.number, r.volumeUnit);
                        l.volume = sgn(uf) == 0 ? Q(0) : r4(r.volume / uf);
                    } else {
                        const Q uf = c.factor(item.number, r.weightUnit);
                        l.weight = sgn(uf) == 0 ? Q(0) : r4(r.unitWeight / uf);
                    }
                }
                // The default list: its markup, its price per stocking unit in
                // its currency, and its currency's rate on the bill's date.
                // Reading: a default list without a price record gives no list.
                if (const ItemPriceList* d = c.defaultList(item.number))
                    if (const Price* p = c.price(d->currency, item.number, d->list)) {
                        l.priceList = d->list;
                        l.listCurrency = d->currency;
                        l.markup = roundTo(p->markup, 5);
                        const Q pf = c.factor(item.number, p->priceUnit);
                        l.oldPrice = sgn(pf) == 0 ? Q(0) : r6(p->unitPrice / pf);
                        const ExchangeRate er = c.rateOn(d->currency, b.date);
                        l.exchRate = er.rate;
                        l.rateOperation = er.operation;
                    }
            }
            l.totalVolume = r4(l.sqty * l.volume);
            l.totalWeight = r4(l.sqty * l.weight);
            f.lines.push_back(l);
        }
    }

    // The spread over every line of the bill.
    auto measure = [&](const LineFigures& l) -> Q {
        switch (b.basis) {
        case 0: return l.totalVolume;
        case 1: return l.totalWeight;
        case 2: return l.sqty;
        case 3: return l.extended;
        }
        return 0;
    };
    Q sum = 0;
    for (const LineFigures& l : f.lines) {
        sum += measure(l);
        f.totalVolume += l.totalVolume;
        f.totalWeight += l.totalWeight;
    }
    const Q charges = b.wharfage + b.delivery + b.misc;
    if (sgn(sum) != 0) {
        Q freightSum = 0, chargesSum = 0;
        size_t largest = 0;
        for (size_t i = 0; i < f.lines.size(); ++i) {
            LineFigures& l = f.lines[i];
            const Q m = measure(l);
            l.totalFreight = r3(b.freight * m / sum);
            l.totalCharges = r3(charges * m / sum);
            freightSum += l.totalFreight;
            chargesSum += l.totalCharges;
            if (m > measure(f.lines[largest])) largest = i;  // of equal shares, the first
        }
        if (c.options.exactSpread) {
            f.lines[largest].totalFreight += b.freight - freightSum;
            f.lines[largest].totalCharges += charges - chargesSum;
        }
    }

    // Duty, insurance and excise with each line's own settings; the bases
    // from the item's rates.  Wharfage, delivery and miscellaneous in a base
    // are shared by volume, exactly.
    for (LineFigures& l : f.lines) {
        l.freight = perUnit(l.totalFreight, l.sqty);
        l.charges = perUnit(l.totalCharges, l.sqty);
        const Rates* r = nullptr;
        if (auto it = c.items.find(l.item); it != c.items.end() && it->second.rates) r = &*it->second.rates;
        auto part = [&](const Q& amount) -> Q {
            return sgn(f.totalVolume) == 0 ? Q(0) : Q(l.totalVolume * amount / f.totalVolume);
        };
        const Settings& s = l.settings;
        // Duty.
        if (s.dutyPercent) {
            Q base = l.cost;  // an item without rates: the unit cost
            Q included = 0;
            bool computed = true;
            if (r) {
                if (r->dutyBase == 1) {
                    l.dutyByPrice = true;
                    l.dutyPrice = basePrice(c, l.item, *r, r->dutyPriceList, c.options.dutyFromDefaultList, b.date);
                    base = l.dutyPrice;
                } else if (r->dutyBase != 0) {
                    computed = false;  // leaves the duty as it is
                }
                if (r->dutyFreight) included += l.totalFreight;
                if (r->dutyWharfage) included += part(b.wharfage);
                if (r->dutyDelivery) included += part(b.delivery);
                if (r->dutyMisc) included += part(b.misc);
            }
            if (computed) l.totalDuty = r3(percent(s.duty) * (l.sqty * base + included));
            l.dutyAmount = perUnit(l.totalDuty, l.sqty);
        } else {
            l.dutyAmount = r3(s.dutyAmount);
            l.totalDuty = r3(l.sqty * l.dutyAmount);
        }
        // Insurance, after the duty: its base takes the stored per-unit figures.
        if (s.insurPercent) {
            Q perStockUnit = 0, included = 0;
            if (r) {
                if (r->insurDuty) perStockUnit += l.dutyAmount;
                if (r->insurFreight) perStockUnit += l.freight;
                if (r->insurCost) perStockUnit += l.cost;
                if (r->insurWharfage) included += part(b.wharfage);
                if (r->insurDelivery) included += part(b.delivery);
                if (r->insurMisc) included += part(b.misc);
            }
            l.totalInsur = r3(percent(s.insur) * (l.sqty * perStockUnit + included));
            l.insurAmount = perUnit(l.totalInsur, l.sqty);
        } else {
            l.insurAmount = r3(s.insurAmount);
            l.totalInsur = r3(l.sqty * l.insurAmount);
        }
        // Excise.
        if (s.excisePercent) {
            if (r) {
                // The rates' excise list in the rates' home currency, else the
                // default list; the default list when the options say so.
                l.excisePrice =
                    basePrice(c, l.item, *r, r->excisePriceList, c.options.exciseFromDefaultList, b.date);
            }
            l.totalExcise = r3(percent(s.excise) * l.sqty * l.excisePrice);
            l.exciseAmount = perUnit(l.totalExcise, l.sqty);
        } else {
            l.exciseAmount = r3(s.exciseAmount);
            l.totalExcise = r3(l.sqty * l.exciseAmount);
        }
        // New cost (excise is not part of it) and the new price in the list's currency.
        l.newCost = l.cost + l.charges + l.freight + l.dutyAmount + l.insurAmount;
        if (!l.priceList.empty()) {
            const Q marked = r3(l.newCost * l.markup);
            l.basePrice = r3(l.rateOperation == 1 ? Q(marked / l.exchRate) : Q(marked * l.exchRate));
        }
    }

    // Totals: each order's are its lines', the bill's its orders'.
    for (const BillOrder& bo : b.orders) {
        OrderTotals t;
        t.number = bo.number;
        for (const LineFigures& l : f.lines) {
            if (l.order != bo.number) continue;
            t.volume += l.totalVolume;
            t.weight += l.totalWeight;
            t.freight += l.totalFreight;
            t.charges += l.totalCharges;
            t.duty += l.totalDuty;
            t.insur += l.totalInsur;
            t.excise += l.totalExcise;
        }
        t.amount = t.freight + t.charges + t.duty + t.insur + t.excise;
        f.allVolume += t.volume;
        f.allWeight += t.weight;
        f.allAmount += t.amount;
        f.orders.push_back(t);
    }
    return f;
}

// ---- what is stored ------------------------------------------------------------------------

std::vector<std::pair<std::string, std::string>> LineFigures::stored() const {
    const Settings& s = settings;
    std::vector<std::pair<std::string, std::string>> out = {
        {"ITEMNO", item},
        {"LOCATION", location},
        {"COMPLETION", complete ? "1" : "0"},
        {"QTY", text(qty, 4)},
        {"SQTY", text(sqty, 4)},
        {"STOCKUNIT", stockUnit},
        {"FACTOR", text(factor, 6)},
        {"ORDERUNIT", orderUnit},
        {"COST", text(cost, 3)},
        {"EXTENDED", text(extended, 3)},
        {"FGNCOST", text(fgnCost, 3)},
        {"WEIGHT", text(weight, 4)},
        {"TOTALWGT", text(totalWeight, 4)},
        {"VOLUME", text(volume, 4)},
        {"TOTALVOL", text(totalVolume, 4)},
        {"APPLYDUTY", s.dutyPercent ? "1" : "0"},
    };
    if (s.dutyPercent) out.emplace_back("DUTY", text(s.duty, 5));
    if (s.dutyPercent && dutyByPrice) out.emplace_back("DUTYPRICE", text(dutyPrice, 3));
    out.insert(out.end(), {{"DUTYAMT", text(dutyAmount, 3)},
                           {"TOTALDUTY", text(totalDuty, 3)},
                           {"APPLYETAX", s.excisePercent ? "1" : "0"}});
    if (s.excisePercent) {
        out.emplace_back("EXCISE", text(s.excise, 5));
        out.emplace_back("ETAXPRICE", text(excisePrice, 3));
    }
    out.insert(out.end(), {{"EXCISEAMT", text(exciseAmount, 3)},
                           {"TOTALETAX", text(totalExcise, 3)},
                           {"FREIGHT", text(freight, 3)},
                           {"TOTALFRGHT", text(totalFreight, 3)},
                           {"ADDEXTNCST", text(totalCharges, 3)},
                           {"ADDCST", text(charges, 3)},
                           {"NEWCOST", text(newCost, 3)}});
    if (!priceList.empty()) {
        out.insert(out.end(), {{"EXCHRATE", text(exchRate, 7)},
                               {"RATEOPER", std::to_string(rateOperation)},
                               {"PRICELIST", priceList},
                               {"OLDSPRICE", text(oldPrice, 6)},
                               {"MARKUP", text(markup, 5)}});
    } else {
        out.emplace_back("PRICELIST", "");
    }
    out.insert(out.end(), {{"DEFPLIST", defaultListOnly ? "1" : "0"},
                           {"BASEPRICE", text(basePrice, 3)},
                           {"APPLYINSUR", s.insurPercent ? "1" : "0"}});
    if (s.insurPercent) out.emplace_back("INSUR", text(s.insur, 5));
    out.insert(out.end(), {{"INSURAMT", text(insurAmount, 3)}, {"TOTALINSUR", text(totalInsur, 3)}});
    return out;
}

std::vector<std::pair<std::string, std::string>> OrderTotals::stored() const {
    return {{"POVOLUME", text(volume, 4)}, {"POWEIGHT", text(weight, 4)},  {"POCHARGES", text(charges, 3)},
            {"PODUTY", text(duty, 3)},     {"POINSUR", text(insur, 3)},    {"POEXCISE", text(excise, 3)},
            {"POAMOUNT", text(amount, 3)}, {"POFREIGHT", text(freight, 3)}};
}

std::vector<std::pair<std::string, std::string>> BillFigures::stored() const {
    return {{"TOTWGT", text(totalWeight, 4)},
            {"TOTVOL", text(totalVolume, 4)},
            {"ALLPOAMT", text(allAmount, 3)},
            {"ALLPOVOL", text(allVolume, 4)},
            {"ALLPOWGT", text(allWeight, 4)}};
}

// ---- posting -------------------------------------------------------------------------------

Posted post(Company& c, const Bill& b, const BillFigures& f) {
    Posted out;
    // 1. Receipts: each order's open lines, those the bill carries with its
    // quantity, completion and foreign cost, the others with 0.
    for (const BillOrder& bo : b.orders) {
        Order& po = c.orders.at(bo.number);
        Receipt rc{bo.number, {}};
        for (OrderLine& ol : po.lines) {
            if (ol.complete) continue;
            ReceiptLine rl{ol.lineNo, ol.item, 0, ol.unitCost, false};
            for (const LineFigures& l : f.lines)
                if (l.order == bo.number && l.lineNo == ol.lineNo) {
                    rl.received = l.qty;
                    rl.unitCost = l.fgnCost;
                    rl.complete = l.complete;
                }
            ol.received += rl.received;
            if (ol.received >= ol.ordered || rl.complete) ol.complete = true;
            rc.lines.push_back(rl);
        }
        out.receipts.push_back(rc);
    }
    // The receipt lines carry no additional cost: the recent cost is the new cost.
    for (const LineFigures& l : f.lines) out.recentCosts[{l.order, l.lineNo}] = r6(l.newCost);

    // 2. Adjustments: a line per bill line with a quantity and a known item,
    // its capitalised charges at the home currency's decimals; the bill's
    // rounding difference to its largest line (the first of equal ones).
    // Reading: "largest" compares the rounded amounts.
    const int d = c.homeDecimals;
    Q capitalised = 0, roundedSum = 0;
    AdjustmentLine* largest = nullptr;
    for (const BillOrder& bo : b.orders) {
        Adjustment adj{bo.number, {}};
        for (const LineFigures& l : f.lines) {
            if (l.order != bo.number || sgn(l.qty) <= 0 || !l.known) continue;
            const Q exact = l.totalFreight + l.totalCharges + l.totalDuty + l.totalInsur;
            capitalised += exact;
            adj.lines.push_back({l.item, l.location, roundTo(exact, d)});
            roundedSum += adj.lines.back().amount;
        }
        if (!adj.lines.empty()) out.adjustments.push_back(adj);
    }
    for (Adjustment& a : out.adjustments)
        for (AdjustmentLine& l : a.lines)
            if (!largest || l.amount > largest->amount) largest = &l;
    if (largest) largest->amount += roundTo(capitalised, d) - roundedSum;
    if (!c.options.adjustmentEntered)
        for (const Adjustment& a : out.adjustments)
            for (const AdjustmentLine& l : a.lines) {
                LocationCost& lc = c.costs[{l.item, l.location}];
                lc.totalCost += l.amount;
                if (sgn(lc.onHand) > 0) lc.average = r6(lc.totalCost / lc.onHand);
                out.costs[{l.item, l.location}] = lc;
            }

    // 3. Location costs and prices, line by line in the bill's order.
    for (const LineFigures& l : f.lines) {
        if (sgn(l.qty) <= 0 || !l.known) continue;
        LocationCost& lc = c.costs[{l.item, l.location}];
        const Q recent = out.recentCosts[{l.order, l.lineNo}];
        if (c.options.updStandard) lc.standard = l.newCost;
        if (c.options.updRecent) lc.recent = recent;
        if (c.options.updReplacement) lc.replacement = l.newCost;
        if (c.options.updLast) lc.last = l.newCost;
        if (c.options.updAverage) lc.average = l.newCost;
        out.costs[{l.item, l.location}] = lc;
        for (const ItemPriceList& pl : c.items.at(l.item).priceLists) {
            if (l.defaultListOnly ? !pl.isDefault : !pl.updated) continue;
            auto p = c.prices.find({pl.currency, l.item, pl.list});
            if (p == c.prices.end()) continue;
            Price& price = p->second;
            const ExchangeRate er = c.rateOn(pl.currency, b.date);
            const Q unitFactor = c.factor(l.item, price.priceUnit);
            price.markupCost = r6(fromHome(l.newCost, er) * unitFactor);
            Q perStockUnit;
            if (pl.list == l.priceList && pl.currency == l.listCurrency) {
                perStockUnit = l.basePrice;
                price.markup = l.markup;
            } else {
                perStockUnit = r3(fromHome(r3(l.newCost * price.markup), er));
            }
            price.unitPrice = r6(perStockUnit * unitFactor);
            out.prices[p->first] = price;
        }
    }

    // 4. One invoice per charge above 0.
    Q duty = 0, insur = 0, excise = 0;
    for (const LineFigures& l : f.lines) {
        duty += l.totalDuty;
        insur += l.totalInsur;
        excise += l.totalExcise;
    }
    const Q amounts[7] = {b.freight, duty, insur, excise, b.wharfage, b.delivery, b.misc};
    for (int i = 0; i < 7; ++i)
        if (sgn(amounts[i]) > 0) out.invoices.push_back({b.vendors[i], b.number + kChargeSuffix[i], amounts[i]});
    return out;
}

}  // namespace lcmodel
