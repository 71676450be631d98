// Random freight bills (see random_bill.h).  Only the 64-bit Mersenne
// twister's raw output is used (its sequence is fixed by the standard), so
// a seed gives the same case with every compiler.
#include "random_bill.h"

#include <algorithm>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

namespace lcmodel {

namespace {

// Every draw takes one raw twister output modulo the range width. The sequence of calls made by
// makeCase therefore fixes the whole case, and reordering or adding any draw changes every case
// after it.
class Dice {
public:
    // The seed is scaled and offset before it seeds the generator, so consecutive seeds start from
    // very different states. The unsigned arithmetic wraps modulo 2^64.
    explicit Dice(uint64_t seed) : g_(seed * 0x9E3779B97F4A7C15ull + 0x2545F4914F6CDD1Dull) {}
    // An integer in [lo, hi].
    int64_t between(int64_t lo, int64_t hi) { return lo + static_cast<int64_t>(g_() % static_cast<uint64_t>(hi - lo + 1)); }
    // chance(30) is true for draws 1 to 30 out of 1 to 100.
    bool chance(int percent) { return between(1, 100) <= percent; }
    // A decimal in [lo, hi] with `decimals` places.
    Q amount(const char* lo, const char* hi, int decimals) {
        // Both bounds are scaled to integers in units of the last place. amount("0.5", "900", 2)
        // draws an integer in [50, 90000] and divides it by 100. Only the numerators are read, so
        // each bound must have no more than `decimals` places.
        const Q scale = pow10(decimals);
        const Q a = dec(lo) * scale, b = dec(hi) * scale;
        return Q(between(a.get_num().get_si(), b.get_num().get_si())) / scale;
    }
    template <class T>
    const T& pick(const std::vector<T>& v) {
        // Draws a uniform index into v. The returned reference points into v, so it is only usable
        // while v lives.
        return v[static_cast<size_t>(between(0, static_cast<int64_t>(v.size()) - 1))];
    }

private:
    // An exact rational power of ten, used to scale the bounds in amount.
    static Q pow10(int n) {
        Q p = 1;
        for (int i = 0; i < n; ++i) p *= 10;
        return p;
    }
    std::mt19937_64 g_;
};

struct ListUse {
    std::string list, currency;
};
// The price lists an item may use, each with its currency. An item draws one to three distinct
// list names from these.
const std::vector<ListUse> kLists = {{"RETAIL", "USD"}, {"WHOLE", "USD"}, {"EXPORT", "USD"},
                                     {"EUROPE", "EUR"}, {"UK", "GBP"},    {"JAPAN", "JPY"}};

// The larger units, with the stocking units each holds. An item takes zero to two of them.
const std::vector<std::pair<std::string, Q>> kLargerUnits = {{"CASE", 12}, {"PAL", 4}, {"PK", 6}};

// JPY uses operation 2 (home = source / rate) with a rate of about 95 to 165 at 4 places. GBP and
// the rest use operation 1 at 7 places.
ExchangeRate randomRate(Dice& d, const std::string& currency, int date) {
    if (currency == "JPY") return {currency, date, d.amount("95", "165", 4), 2};
    if (currency == "GBP") return {currency, date, d.amount("1.05", "1.45", 7), 1};
    return {currency, date, d.amount("0.85", "1.35", 7), 1};
}

// Builds one item and also writes into the company its price records and its WH1 location cost.
// Everything is drawn from the case's one Dice, in this order.
Item makeItem(Dice& d, Company& c, const std::string& number) {
    Item i;
    i.number = number;
    i.description = "Random item " + number;
    i.stockUnit = d.pick(std::vector<std::string>{"EA", "BTL", "BOX", "PC"});
    // KG and M3 are always units of 1, so they can measure volume and weight. They are kept out of
    // unitNames, which serves order units, price units and duty units.
    i.units = {{i.stockUnit, 1}, {"KG", 1}, {"M3", 1}};
    const int larger = static_cast<int>(d.between(0, 2));
    std::vector<std::pair<std::string, Q>> pool = kLargerUnits;
    for (int n = 0; n < larger; ++n) {
        const auto u = pool[static_cast<size_t>(d.between(0, static_cast<int64_t>(pool.size()) - 1))];
        i.units[u.first] = u.second;
        // Each larger unit is taken out of the pool once picked, so the item never gets the same
        // one twice.
        std::erase(pool, u);
    }
    std::vector<std::string> unitNames;
    for (const auto& [u, f] : i.units)
        if (u != "KG" && u != "M3") unitNames.push_back(u);
    // Prices: every list the item updates, and sometimes a duty list of its own.
    if (d.chance(85)) {
        Rates r;
        r.byVolume = d.chance(55);
        const std::string volumeUnit = d.chance(70) ? std::string("M3") : d.pick(unitNames);
        const std::string weightUnit = d.chance(70) ? std::string("KG") : d.pick(unitNames);
        r.volumeUnit = volumeUnit;
        r.weightUnit = weightUnit;
        // Volume per M3 is at most 0.9, but per one of the item's own units it may be up to 3.
        r.volume = d.amount("0.0005", volumeUnit == "M3" ? "0.9" : "3", 4);
        r.unitWeight = d.amount("0.1", "60", 4);
        std::vector<ListUse> lists, pool = kLists;
        const int n = static_cast<int>(d.between(1, 3));
        for (int k = 0; k < n; ++k) {
            const ListUse l = pool[static_cast<size_t>(d.between(0, static_cast<int64_t>(pool.size()) - 1))];
            lists.push_back(l);
            // Removes every pool entry with the picked name, so a list name appears at most once
            // on an item.
            std::erase_if(pool, [&](const ListUse& p) { return p.list == l.list; });
        }
        // Sorted by list name to follow the view's key order noted on Item::priceLists. The
        // default index is drawn after the sort.
        std::sort(lists.begin(), lists.end(), [](const ListUse& a, const ListUse& b) { return a.list < b.list; });
        const size_t def = static_cast<size_t>(d.between(0, static_cast<int64_t>(lists.size()) - 1));
        std::vector<std::string> usdLists;
        for (size_t k = 0; k < lists.size(); ++k) {
            // Fields in order: list, currency, isDefault, updated (60% of lists).
            i.priceLists.push_back({lists[k].list, lists[k].currency, k == def, d.chance(60)});
            if (lists[k].currency == "USD") usdLists.push_back(lists[k].list);
        }
        // usdLists is the pool the duty and excise lists are drawn from: the USD lists the item
        // uses, sometimes DUTYPL, and always NOPRC.
        if (d.chance(30)) usdLists.push_back("DUTYPL");  // priced, but updated by no line
        usdLists.push_back("NOPRC");                      // no price: the default list is used
        // Of the extras only DUTYPL gets a price record. NOPRC stays unpriced, so a duty or excise
        // read from it finds no price.
        for (const std::string& l : usdLists)
            if (l == "DUTYPL") c.prices[{"USD", number, l}] = {};
        for (const ItemPriceList& l : i.priceLists) c.prices[{l.currency, number, l.list}] = {};
        // c.prices also holds earlier items' prices, hence the filter on the item number. Map
        // order (currency, item, list) fixes the order of draws.
        for (auto& [key, p] : c.prices) {
            if (std::get<1>(key) != number) continue;
            p.markupCost = d.amount("1", "400", 3);
            p.markup = d.amount("1", "2.6", d.chance(50) ? 2 : 5);
            p.unitPrice = d.amount("0.5", "900", d.chance(70) ? 2 : 4);
            // The price unit is blank 10% of the time. Otherwise it is the stocking unit 65% of
            // the time, or else any of the item's units.
            p.priceUnit = d.chance(10) ? std::string() : d.chance(65) ? i.stockUnit : d.pick(unitNames);
        }
        // The duty is either a percent of cost or of a list's price, or else a fixed amount per
        // dutyUnit; never both.
        if (d.chance(60)) {
            r.dutyPercent = true;
            r.duty = d.amount("0.5", "25", 2);
            r.dutyBase = d.chance(60) ? 0 : 1;
            r.dutyPriceList = d.pick(usdLists);
            r.dutyFreight = d.chance(35);
            r.dutyWharfage = d.chance(30);
            r.dutyDelivery = d.chance(30);
            r.dutyMisc = d.chance(30);
        } else {
            // 20% of the fixed duties are 0.
            r.dutyAmount = d.chance(20) ? Q(0) : d.amount("0.01", "4", 3);
            // Per a unit of the item's, now and then a larger one; blank is the stocking unit.
            r.dutyUnit = d.chance(25) ? std::string() : d.pick(unitNames);
        }
        // A draw of 0 means no insurance and 1 a fixed amount a unit. A draw of 2 or 3 means a
        // percent, so a percent comes up half the time.
        const int insurance = static_cast<int>(d.between(0, 3));
        if (insurance >= 2) {
            r.insurPercent = true;
            r.insur = d.amount("0.1", "3", 3);
            r.insurCost = d.chance(75);
            r.insurFreight = d.chance(50);
            r.insurDuty = d.chance(35);
            r.insurWharfage = d.chance(25);
            r.insurDelivery = d.chance(25);
            r.insurMisc = d.chance(25);
        } else if (insurance == 1) {
            r.insurAmount = d.amount("0.01", "2", 3);
        }
        // The excise rate is drawn even for a fixed excise; a fixed one also gets exciseAmount.
        if (d.chance(40)) {
            r.exciseItem = true;
            r.excisePercent = d.chance(60);
            r.excise = d.amount("1", "20", 2);
            r.excisePriceList = d.pick(usdLists);
            if (!r.excisePercent) r.exciseAmount = d.amount("0.01", "6", 3);
        }
        i.rates = r;
    }
    // Positional order: onHand, totalCost, standard, recent, last, average (0 here), replacement.
    LocationCost lc{Q(d.between(0, 200)), d.amount("0", "20000", 3), d.amount("1", "300", 2),
                    d.amount("1", "300", 2), d.amount("1", "300", 2), 0, d.amount("1", "300", 2)};
    // With stock on hand, average = totalCost / onHand to 6 places, e.g. 1000 / 3 gives
    // 333.333333. With none it stays 0 and nothing is divided by zero.
    if (sgn(lc.onHand) > 0) lc.average = roundTo(lc.totalCost / lc.onHand, 6);
    c.costs[{number, "WH1"}] = lc;
    return i;
}

std::string q(const Q& v, int decimals) { return text(v, decimals); }

// A bill with lines whose basis total is 0 has nothing to spread its
// freight over: the screen refuses to store it by volume or weight, and
// posting refuses it by stock quantity or cost (its lines do not carry the
// bill's freight).  The cases keep clear of it.
bool spreadable(const Company& c, const Bill& b) {
    // A bill with no orders counts as spreadable.
    if (b.orders.empty()) return true;
    const BillFigures f = compute(c, b);
    Q total = 0;
    // Basis 0 sums volume, 1 weight and 2 stock quantity; any other basis sums extended cost. Only
    // a positive total can be spread.
    for (const LineFigures& l : f.lines) total += b.basis == 0 ? l.totalVolume : b.basis == 1 ? l.totalWeight
                                                 : b.basis == 2 ? l.sqty : l.extended;
    return sgn(total) > 0;
}

}  // namespace

// Where a store could not spread the freight, the quantity 0 last typed on a
// line of the bill becomes the line's whole quantity when every line is at
// 0, else the basis then in use (the header's or the last one picked)
// becomes one every line has; tried again until every store can.
void keepSpreadable(RandomCase& rc) {
    // Each try replays the steps on a copy of the header bill. It stops at the first store whose
    // bill cannot spread: a Save, Refresh, RemoveOrder, or a LoadOrder that saves first. If no
    // store fails, the case stands; otherwise one step or the header is changed and the replay
    // starts over.
    for (int tries = 0; tries < 64; ++tries) {
        Bill b = rc.bill;
        Step* picked = nullptr;
        std::map<std::pair<std::string, int>, Step*> typed;  // the last quantity step of each line
        bool refused = false;
        for (Step& s : rc.steps) {
            // A load that asks to save first stores the bill as it is before loading, so it is
            // checked before apply.
            refused = s.kind == Step::LoadOrder && s.answer != Step::NotAsked && !spreadable(rc.company, b);
            if (refused) break;
            apply(rc.company, b, s);
            if (s.kind == Step::SetBasis) picked = &s;
            // Refused quantities never reach the bill, so only accepted ones are remembered.
            if (s.kind == Step::SetQuantity && !s.refused) typed[{s.order, s.line}] = &s;
            const bool stores = s.kind == Step::Save || s.kind == Step::Refresh || s.kind == Step::RemoveOrder;
            refused = stores && !spreadable(rc.company, b);
            if (refused) break;
        }
        if (!refused) return;
        Step* zeroed = nullptr;
        bool allZero = true;
        // At the failing store, checks whether every line is at 0 and finds a zero line whose 0
        // came from a typed step.
        for (const BillOrder& o : b.orders)
            for (const BillLine& l : o.lines) {
                if (sgn(l.qty) != 0) allZero = false;
                else if (auto t = typed.find({o.number, l.lineNo}); t != typed.end()) zeroed = t->second;
            }
        // The remedies, in order: retype a zero quantity as the line's whole ordered quantity,
        // when every line is 0. Otherwise make the last picked basis 3 (extended cost), or else
        // the header's basis 2 (stock quantity).
        if (allZero && zeroed) {
            for (const OrderLine& l : rc.company.orders.at(zeroed->order).lines)
                if (l.lineNo == zeroed->line) zeroed->value = l.ordered;
        } else if (picked) {
            picked->value = 3;
        } else {
            rc.bill.basis = 2;
        }
    }
    // A case the differential test could not enter as it stands: its seed
    // shows it again.
    throw std::runtime_error("random case of seed " + std::to_string(rc.seed) +
                             ": a store of the bill still cannot spread its freight after 64 changes of its steps");
}

// Plays one step on the model bill. Save changes nothing in the model, and a refused quantity is
// skipped because the screen refuses it.
void apply(const Company& c, Bill& b, const Step& s) {
    switch (s.kind) {
    case Step::LoadOrder: b.loadOrder(c, s.order); break;
    case Step::SetFreight: b.freight = s.value; break;
    // Any charge other than wharfage or delivery is assigned to misc.
    case Step::SetCharge: (s.charge == kWharfage ? b.wharfage : s.charge == kDelivery ? b.delivery : b.misc) = s.value; break;
    case Step::SetBasis: b.basis = static_cast<int>(s.value.get_num().get_si()); break;
    case Step::SetQuantity:
        if (!s.refused) b.setQuantity(c, s.order, s.line, s.value);
        break;
    case Step::Refresh: b.refresh(c); break;
    case Step::RemoveOrder: b.removeOrder(s.order); break;
    case Step::Save: break;
    }
}

const std::vector<CurrencyUse>& foreignCurrencies() {
    // Built once, on first use.
    static const std::vector<CurrencyUse> c = {{"EUR", 2}, {"GBP", 2}, {"JPY", 0}};
    return c;
}

Options optionsFor(uint64_t seed) {
    // The options depend only on seed / kOptionsBlock, so all seeds of one block share one set,
    // drawn from a generator of their own. With 160 bills that makes the 20 blocks named in the
    // test.
    Dice d(seed / kOptionsBlock + 0x5EED);
    Options o;
    o.adjustmentEntered = d.chance(50);
    o.updStandard = d.chance(50);
    o.updRecent = d.chance(50);
    o.updReplacement = d.chance(50);
    o.updLast = d.chance(50);
    o.updAverage = d.chance(50);
    o.dutyFromDefaultList = d.chance(35);
    o.exciseFromDefaultList = d.chance(35);
    o.exactSpread = d.chance(50);
    return o;
}

RandomCase makeCase(uint64_t seed) {
    // Draws in a fixed order: date, company rates, items, orders, charges, basis, steps, posting
    // route. keepSpreadable then adjusts the steps until every store can spread.
    Dice d(seed);
    RandomCase rc;
    rc.seed = seed;
    Company& c = rc.company;
    c.options = optionsFor(seed);
    const std::string tag = std::to_string(seed);
    Bill& b = rc.bill;
    b.number = "R" + tag;
    b.description = "Random bill " + tag;
    // Days run only to 28 so every month is valid; 2023, 7, 15 gives 20230715.
    b.date = static_cast<int>(d.between(2021, 2025) * 10000 + d.between(1, 12) * 100 + d.between(1, 28));
    // One company rate per foreign currency, in force from the bill's date.
    for (const CurrencyUse& cur : foreignCurrencies()) c.rates.push_back(randomRate(d, cur.code, b.date));
    const int items = static_cast<int>(d.between(2, 6));
    std::vector<std::string> itemNos;
    for (int i = 1; i <= items; ++i) {
        // Item and order numbers carry the seed, so each case gets new records on the shared site.
        const std::string no = "R" + tag + "I" + std::to_string(i);
        c.items[no] = makeItem(d, c, no);
        itemNos.push_back(no);
    }
    const int orders = static_cast<int>(d.between(1, 4));
    for (int k = 1; k <= orders; ++k) {
        Order o;
        o.number = "Q" + tag + "P" + std::to_string(k);
        // 45% of orders are in USD. The rest draw their own rate, separate from the company rate
        // of that currency.
        o.currency = d.chance(45) ? std::string("USD") : std::string(d.pick(foreignCurrencies()).code);
        if (o.currency != "USD") {
            const ExchangeRate r = randomRate(d, o.currency, b.date);
            o.rate = r.rate;
            o.operation = r.operation;
        }
        o.vendor = o.currency == "USD" ? "SUP020" : "SUP010";
        const int lines = static_cast<int>(d.between(1, 4));
        for (int n = 1; n <= lines; ++n) {
            OrderLine l;
            l.lineNo = n;
            l.item = d.pick(itemNos);
            l.location = "WH1";
            const Item& it = c.items.at(l.item);
            std::vector<std::string> units;
            for (const auto& [u, f] : it.units)
                if (u != "KG" && u != "M3") units.push_back(u);
            l.unit = d.chance(55) ? it.stockUnit : d.pick(units);
            // The order line's factor is the item's stocking units per order unit, e.g. CASE gives
            // 12.
            l.factor = it.units.at(l.unit);
            // Mostly whole quantities from 1 to 40, otherwise 0.5 to 30 in tenths.
            l.ordered = d.chance(85) ? Q(d.between(1, 40)) : d.amount("0.5", "30", 1);
            l.unitCost = d.amount("0.5", "900", 3);
            o.lines.push_back(l);
        }
        c.orders[o.number] = o;
    }
    b.freight = d.amount("50", "60000", 3);
    b.wharfage = d.chance(30) ? Q(0) : d.amount("0", "4000", 3);
    b.delivery = d.chance(30) ? Q(0) : d.amount("0", "2500", 3);
    b.misc = d.chance(40) ? Q(0) : d.amount("0", "900", 3);
    b.basis = static_cast<int>(d.between(0, 3));
    b.vendors = {"FRT100", "CUS200", "INS300", "EXC400", "PRT500", "DLV600", "DLV600"};
    // By volume or weight, at least one item must be measured that way, or
    // nothing is spread (and the header has no total to save).
    auto measured = [&](int basis) {
        for (const auto& [no, o] : c.orders)
            for (const OrderLine& l : o.lines)
                if (const auto& r = c.items.at(l.item).rates; r && r->byVolume == (basis == 0)) return true;
        return false;
    };
    // A header basis with nothing measured falls back to stock quantity.
    if (b.basis < 2 && !measured(b.basis)) b.basis = 2;

    // What the clerk does: the orders, a Save after each or at the end,
    // then now and then a change and a Save, or Refresh.
    const bool saveEach = d.chance(50);
    for (const auto& [no, o] : c.orders) {
        Step load{Step::LoadOrder, no, 0, 0, 0};
        // Without a Save between, the order before is not saved yet.
        if (!saveEach && !rc.steps.empty()) load.answer = d.chance(75) ? Step::Yes : Step::No;
        rc.steps.push_back(load);
        if (saveEach) rc.steps.push_back(Step{Step::Save, {}, 0, 0, 0});
    }
    if (!saveEach) rc.steps.push_back(Step{Step::Save, {}, 0, 0, 0});
    const int changes = static_cast<int>(d.between(0, 3));
    std::vector<std::string> onBill;
    for (const auto& [no, o] : c.orders) onBill.push_back(no);
    for (int n = 0; n < changes; ++n) {
        // 0 is freight, 1 a charge, 2 the basis, 3 and 4 a quantity, 5 Refresh and 6 removing an
        // order.
        const int what = static_cast<int>(d.between(0, 6));
        if (what == 6) {
            // One of several orders taken off the bill again (stored at once).
            if (onBill.size() < 2) continue;
            const std::string no = d.pick(onBill);
            std::erase(onBill, no);
            rc.steps.push_back(Step{Step::RemoveOrder, no, 0, 0, 0});
            continue;
        }
        Step s;
        if (what == 0) {
            s.kind = Step::SetFreight;
            s.value = d.amount("50", "60000", 3);
        } else if (what == 1) {
            s.kind = Step::SetCharge;
            s.charge = static_cast<int>(d.between(kWharfage, kMisc));
            s.value = d.chance(25) ? Q(0) : d.amount("0", "3000", 3);
        } else if (what == 2) {
            s.kind = Step::SetBasis;
            s.value = d.between(0, 3);
            // A basis picked here falls back to 3 (extended cost) rather than the header's 2.
            if (s.value < 2 && !measured(static_cast<int>(s.value.get_num().get_si()))) s.value = 3;
        } else if (what <= 4) {
            // Drawn from onBill, so quantities are typed only on orders still on the bill.
            const std::string& no = d.pick(onBill);
            const Order& o = c.orders.at(no);
            const OrderLine& l = d.pick(o.lines);
            s.kind = Step::SetQuantity;
            s.order = no;
            s.line = l.lineNo;
            // 15% of quantities are 0; the rest are a fraction of the ordered quantity in
            // hundredths.
            s.value = d.chance(15) ? Q(0) : Q(d.amount("0", "1", 2) * l.ordered);
            // Now and then more than the order line has outstanding.
            if (d.chance(10)) {
                // A quantity above the ordered one is marked refused, so apply and keepSpreadable
                // skip it.
                s.value = l.ordered + d.amount("0.0001", "5", 4);
                s.refused = true;
            }
            // Rounded to the 4 places that are typed.
            s.value = roundTo(s.value, 4);
        } else {
            rc.steps.push_back(Step{Step::Refresh, {}, 0, 0, 0});
            continue;
        }
        rc.steps.push_back(s);
        // Each change is saved at once, and is then refreshed 30% of the time.
        rc.steps.push_back(Step{Step::Save, {}, 0, 0, 0});
        if (d.chance(30)) rc.steps.push_back(Step{Step::Refresh, {}, 0, 0, 0});
    }
    rc.postByButton = d.chance(50);
    // May change steps or the header basis, or throw for a case it cannot fix in 64 tries.
    keepSpreadable(rc);
    return rc;
}

// The step as the clerk would do it, used in failure reports and in the differential test's step
// names.
std::string Step::describe() const {
    switch (kind) {
    case LoadOrder:
        return "type order " + order +
               (answer == Yes ? ", Yes to saving first" : answer == No ? ", No to saving first, Save, type it again" : "");
    case Save: return "Save";
    case SetFreight: return "type freight " + q(value, 3);
    case SetCharge: return std::string("type ") + (charge == kWharfage ? "wharfage " : charge == kDelivery ? "delivery " : "misc. ") + q(value, 3);
    case SetBasis: return "pick basis " + q(value, 0);
    case SetQuantity:
        return "type quantity " + q(value, 4) + " on " + order + " line " + std::to_string(line) +
               (refused ? " (above what is outstanding)" : "");
    case Refresh: return "Refresh";
    case RemoveOrder: return "remove order " + order;
    }
    // Reached only for a kind outside the enum.
    return "?";
}

// Lists all of a case's inputs in one report text, so a failing seed can be read and replayed.
std::string RandomCase::describe() const {
    std::ostringstream o;
    const Options& op = company.options;
    o << "seed " << seed << ": bill " << bill.number << " dated " << bill.date << ", freight " << q(bill.freight, 3)
      << ", wharfage " << q(bill.wharfage, 3) << ", delivery " << q(bill.delivery, 3) << ", misc. "
      << q(bill.misc, 3) << ", basis " << bill.basis << "\n  options: EXACTSPRD " << op.exactSpread << " DUTYPRCSRC "
      << op.dutyFromDefaultList << " ETAXPRCSRC " << op.exciseFromDefaultList << " ADJHEADER "
      << op.adjustmentEntered << " UPD std/recent/repl/last/avg " << op.updStandard << op.updRecent
      << op.updReplacement << op.updLast << op.updAverage << "\n  rates:";
    // Rates are printed at 7 places whatever their own number of places.
    for (const ExchangeRate& r : company.rates) o << " " << r.source << " " << q(r.rate, 7) << " op " << r.operation;
    for (const auto& [no, it] : company.items) {
        o << "\n  item " << no << " stocked in " << it.stockUnit << ", units";
        // Unit factors are printed at 6 places.
        for (const auto& [u, f] : it.units) o << " " << u << "=" << q(f, 6);
        if (!it.rates) {
            o << "; no rates";
        } else {
            const Rates& r = *it.rates;
            o << "; " << (r.byVolume ? "volume " + q(r.volume, 4) + " per " + r.volumeUnit
                                     : "weight " + q(r.unitWeight, 4) + " per " + r.weightUnit);
            if (r.dutyPercent)
                o << "; duty " << q(r.duty, 2) << "% of " << (r.dutyBase == 0 ? "cost" : "list " + r.dutyPriceList)
                  << " +frt/wrf/del/msc " << r.dutyFreight << r.dutyWharfage << r.dutyDelivery << r.dutyMisc;
            else
                o << "; duty " << q(r.dutyAmount, 3) << " per " << (r.dutyUnit.empty() ? "(blank)" : r.dutyUnit);
            if (r.insurPercent)
                o << "; insurance " << q(r.insur, 3) << "% dty/frt/cst/wrf/del/msc " << r.insurDuty << r.insurFreight
                  << r.insurCost << r.insurWharfage << r.insurDelivery << r.insurMisc;
            else
                o << "; insurance " << q(r.insurAmount, 3) << " a unit";
            if (r.exciseItem)
                o << "; excise " << (r.excisePercent ? q(r.excise, 2) + "% of list " + r.excisePriceList
                                                     : q(r.exciseAmount, 3) + " a unit");
        }
        for (const ItemPriceList& l : it.priceLists)
            o << "\n    list " << l.list << " " << l.currency << (l.isDefault ? " default" : "")
              << (l.updated ? " updated" : "");
    }
    // The price list includes every priced list of every item, DUTYPL included.
    for (const auto& [key, p] : company.prices)
        o << "\n  price " << std::get<0>(key) << " " << std::get<1>(key) << " " << std::get<2>(key) << ": "
          << q(p.unitPrice, 6) << " per " << (p.priceUnit.empty() ? "(blank)" : p.priceUnit) << ", markup "
          << q(p.markup, 5);
    for (const auto& [no, ord] : company.orders) {
        o << "\n  order " << no << " " << ord.currency << " rate " << q(ord.rate, 7) << " op " << ord.operation;
        for (const OrderLine& l : ord.lines)
            o << "\n    line " << l.lineNo << " " << l.item << " " << q(l.ordered, 4) << " " << l.unit << " (x"
              << q(l.factor, 6) << ") @ " << q(l.unitCost, 3);
    }
    o << "\n  steps:";
    for (const Step& s : steps) o << " " << s.describe() << ";";
    // Names the posting route last, after the steps.
    o << (postByButton ? " Post (button)" : " PostingLCU");
    return o.str();
}

}  // namespace lcmodel
