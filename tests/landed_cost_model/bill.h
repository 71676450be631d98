// The landed-cost model of a freight bill: what the clerk did (the header,
// the orders loaded, the quantities and settings of the lines) and the
// figures the bill stores and posts, computed exactly from
// docs/landed-cost.md and docs/posting.md alone.
#pragma once

#include <array>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "company.h"

namespace lcmodel {

// A line's own settings of duty, insurance and excise (docs/landed-cost.md,
// "Duty, insurance and excise"): percentage or amount per stocking unit.
struct Settings {
    bool dutyPercent = false, insurPercent = false, excisePercent = false;
    Q duty = 0, dutyAmount = 0, insur = 0, insurAmount = 0, excise = 0, exciseAmount = 0;
};

struct BillLine {
    int lineNo = 0;  // the order line's number
    Q qty = 0;       // in the order unit
    bool complete = true;
    bool defaultListOnly = false;  // DEFPLIST
    Settings settings;
};

struct BillOrder {
    std::string number;
    std::vector<BillLine> lines;  // by line number
};

enum Charge { kFreight, kDuty, kInsurance, kExcise, kWharfage, kDelivery, kMisc };
inline constexpr std::array<const char*, 7> kChargeSuffix = {"-FRT", "-DTY", "-INS", "-EXC", "-WRF", "-DEL", "-MSC"};

struct Bill {
    std::string number, description;
    int date = 0;  // FREIGHTDT, yyyymmdd
    Q freight = 0, wharfage = 0, delivery = 0, misc = 0;
    int basis = 0;  // DISTTYPE: 0 volume, 1 weight, 2 stock quantity, 3 extended cost
    std::array<std::string, 7> vendors;  // by Charge
    std::vector<BillOrder> orders;       // by number

    // ---- what the clerk does
    // Copies the order's open lines with their settings from the items' rates.
    void loadOrder(const Company& c, const std::string& number);
    void removeOrder(const std::string& number);
    // A new quantity for a line; below what is outstanding clears Complete.
    void setQuantity(const Company& c, const std::string& order, int lineNo, const Q& qty);
    // Refresh: every line takes its settings from its item's rates again.
    void refresh(const Company& c);
};

// Every stored figure of a line (LX0302), exact and rounded to its field.
struct LineFigures {
    std::string order, item, location, stockUnit, orderUnit, priceList, listCurrency;
    int lineNo = 0;
    bool complete = true, defaultListOnly = false, known = false;  // known: the item exists
    Settings settings;
    Q qty = 0, factor = 1, sqty = 0, fgnCost = 0, cost = 0, extended = 0;
    Q volume = 0, weight = 0, totalVolume = 0, totalWeight = 0;
    Q markup = 0, oldPrice = 0, exchRate = 1;
    int rateOperation = 1;
    Q totalFreight = 0, totalCharges = 0, freight = 0, charges = 0;
    Q dutyPrice = 0, totalDuty = 0, dutyAmount = 0;
    Q totalInsur = 0, insurAmount = 0;
    Q excisePrice = 0, totalExcise = 0, exciseAmount = 0;
    Q newCost = 0, basePrice = 0;
    bool dutyByPrice = false;  // DUTYPRICE holds the duty's base price
    // (name, stored text) of every figure the model fixes, in field order.
    std::vector<std::pair<std::string, std::string>> stored() const;
};

struct OrderTotals {
    std::string number;
    Q volume = 0, weight = 0, freight = 0, charges = 0, duty = 0, insur = 0, excise = 0, amount = 0;
    std::vector<std::pair<std::string, std::string>> stored() const;
};

struct BillFigures {
    std::vector<LineFigures> lines;  // in the bill's order: orders by number, lines by number
    std::vector<OrderTotals> orders;
    Q totalVolume = 0, totalWeight = 0, allVolume = 0, allWeight = 0, allAmount = 0;
    std::vector<std::pair<std::string, std::string>> stored() const;  // the bill's own totals
};

BillFigures compute(const Company& c, const Bill& b);

// ---- posting
struct ReceiptLine {
    int lineNo = 0;  // the order line's number
    std::string item;
    Q received = 0, unitCost = 0;
    bool complete = false;
};
struct Receipt {
    std::string order;
    std::vector<ReceiptLine> lines;
};
struct AdjustmentLine {
    std::string item, location;
    Q amount = 0;  // home currency, its decimals
};
struct Adjustment {
    std::string order;
    std::vector<AdjustmentLine> lines;
};
struct Invoice {
    std::string vendor, document;
    Q amount = 0;
};
struct Posted {
    std::vector<Receipt> receipts;
    std::vector<Adjustment> adjustments;
    std::map<std::pair<std::string, int>, Q> recentCosts;  // RECENTCOST of each bill line (order, line)
    std::vector<Invoice> invoices;
    std::map<LocationKey, LocationCost> costs;  // the location records posting wrote
    std::map<PriceKey, Price> prices;           // the price records posting wrote
};

// Posts the bill into the company (received quantities, location costs,
// prices change) and answers what posting writes.
Posted post(Company& c, const Bill& b, const BillFigures& f);

}  // namespace lcmodel
