// Look-ups in a company's data (see company.h).
#include "company.h"

namespace lcmodel {

// Starts from a default rate of 1 with operation 1, tagged with the currency, and returns it
// unchanged for the home currency or a blank one. Otherwise it keeps the rate with the latest
// `from` that is not after the date. Because the test is a strict `>`, the first of two records
// with the same `from` wins.
ExchangeRate Company::rateOn(const std::string& currency, int yyyymmdd) const {
    ExchangeRate best;
    best.source = currency;
    if (currency == home || currency.empty()) return best;
    // -1 lets a record in force from 0 still be taken.
    int bestFrom = -1;
    for (const ExchangeRate& r : rates)
        if (r.source == currency && r.from <= yyyymmdd && r.from > bestFrom) {
            best = r;
            bestFrom = r.from;
        }
    return best;
}

// An unknown item gives 0. A blank unit or the stocking unit gives 1 even when it is missing from
// `units`. Any other unit not listed gives 0.
Q Company::factor(const std::string& item, const std::string& unit) const {
    const auto i = items.find(item);
    if (i == items.end()) return 0;
    if (unit.empty() || unit == i->second.stockUnit) return 1;
    const auto u = i->second.units.find(unit);
    return u == i->second.units.end() ? Q(0) : u->second;
}

const Price* Company::price(const std::string& currency, const std::string& item, const std::string& list) const {
    const auto p = prices.find({currency, item, list});
    return p == prices.end() ? nullptr : &p->second;
}

// The pointer is into the `items` map, and only the first flagged list in vector order is
// returned.
const ItemPriceList* Company::defaultList(const std::string& item) const {
    const auto i = items.find(item);
    if (i == items.end()) return nullptr;
    for (const ItemPriceList& l : i->second.priceLists)
        if (l.isDefault) return &l;
    return nullptr;
}

}  // namespace lcmodel
