// What a company holds that a freight bill reads and posting writes, as the
// landed-cost model sees it (docs/landed-cost.md, docs/posting.md,
// docs/modules/*.md, docs/options.md, docs/company-services.md).  Plain data:
// the differential test writes the same records into a site through the
// platform's views.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "exact.h"

namespace lcmodel {

struct ExchangeRate {
    std::string source;  // currency converted into the home currency
    int from = 0;        // in force from, yyyymmdd
    Q rate = 1;          // 7 decimals
    int operation = 1;   // 1: home = source x rate; 2: home = source / rate
};

// An item's landed-cost rates (LX0200).  Per stocking unit where a unit is
// meant, except a fixed duty: per dutyUnit (DUTYUOM).
struct Rates {
    std::string homeCurrency = "USD";
    bool byVolume = true;  // APPLYVOL
    Q unitWeight = 0;      // UNITWGT per WGTUOM
    std::string weightUnit;
    Q volume = 0;  // VOLUME per VOLUOM
    std::string volumeUnit;
    bool dutyPercent = false;  // APPLYDUTY
    Q duty = 0, dutyAmount = 0;  // dutyAmount per dutyUnit
    std::string dutyUnit;        // DUTYUOM; blank: the stocking unit
    int dutyBase = 0;  // 0 cost, 1 price
    bool dutyFreight = false, dutyWharfage = false, dutyDelivery = false, dutyMisc = false;
    std::string dutyPriceList;
    bool exciseItem = false, excisePercent = false;
    Q excise = 0, exciseAmount = 0;
    std::string excisePriceList;
    bool insurPercent = false;  // APPLYINSUR
    Q insur = 0, insurAmount = 0;
    bool insurDuty = false, insurFreight = false, insurWharfage = false, insurDelivery = false, insurMisc = false,
         insurCost = false;
};

// A record of LX0303: a price list the item's lines may update.
struct ItemPriceList {
    std::string list, currency;
    bool isDefault = false;  // DEFPRLST
    bool updated = false;    // UPDATED
};

struct Item {
    std::string number;  // letters and digits: formatted = unformatted
    std::string description;
    std::string stockUnit;
    std::map<std::string, Q> units;  // IC0750: unit -> stocking units in it (the stocking unit 1)
    std::optional<Rates> rates;
    std::vector<ItemPriceList> priceLists;  // in the view's key order: list, currency
};

struct Price {  // IC0480
    Q markupCost = 0;  // field 14
    Q markup = 0;      // field 30, a factor
    Q unitPrice = 0;   // field 60, per priceUnit, in the currency
    std::string priceUnit;  // blank: the stocking unit
};
using PriceKey = std::tuple<std::string, std::string, std::string>;  // currency, item, list

struct LocationCost {  // IC0290
    Q onHand = 0, totalCost = 0, standard = 0, recent = 0, last = 0, average = 0, replacement = 0;
};
using LocationKey = std::pair<std::string, std::string>;  // item, location

struct OrderLine {
    int lineNo = 0;
    std::string item, location, unit;
    Q factor = 1;    // stocking units per order unit
    Q ordered = 0;   // in the order unit
    Q received = 0;
    Q unitCost = 0;  // per order unit, in the order's currency
    bool complete = false;
    Q outstanding() const { return ordered > received ? Q(ordered - received) : Q(0); }
};

struct Order {
    std::string number, vendor, currency = "USD";
    Q rate = 1;
    int operation = 1;
    std::vector<OrderLine> lines;  // by line number
};

struct Options {  // LX0150
    std::string account = "5100-000";
    bool adjustmentEntered = true;  // ADJHEADER 1: adjustments kept entered (not posted)
    bool updStandard = false, updRecent = true, updReplacement = false, updLast = true, updAverage = false;
    bool dutyFromDefaultList = false;    // DUTYPRCSRC 1
    bool exciseFromDefaultList = false;  // ETAXPRCSRC 1
    bool exactSpread = false;            // EXACTSPRD 1
};

struct Company {
    std::string home = "USD";
    int homeDecimals = 2;
    std::vector<ExchangeRate> rates;
    Options options;
    std::map<std::string, Item> items;
    std::map<PriceKey, Price> prices;
    std::map<LocationKey, LocationCost> costs;
    std::map<std::string, Order> orders;

    // The rate of a currency in force on a date (rate 1, operation 1 for the
    // home currency and for a currency without a rate).
    ExchangeRate rateOn(const std::string& currency, int yyyymmdd) const;
    // Stocking units in a unit of an item (a blank unit is the stocking unit; 0 when unknown).
    Q factor(const std::string& item, const std::string& unit) const;
    const Price* price(const std::string& currency, const std::string& item, const std::string& list) const;
    // The item's default price list: the first LX0303 record with DEFPRLST 1.
    const ItemPriceList* defaultList(const std::string& item) const;
};

}  // namespace lcmodel
