// The data set of `lxadmin demo`, as constant tables: one table per kind of
// record, rows of field name/value pairs where a record has many optional
// fields.  docs/demo.md shows the same tables; keep the two in step.
//
// Values are texts in the form the receiving routine or view takes (see
// view_client.h): decimals exact, dates YYYYMMDD.
#ifndef LXADMIN_DEMO_DATA_H
#define LXADMIN_DEMO_DATA_H

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace lxadmin::demo {

using Fields = std::vector<std::pair<const char*, const char*>>;

inline constexpr const char* kCompany = "DEMO";
inline constexpr const char* kCompanyName = "Demo Importers Inc.";
inline constexpr const char* kHomeCurrency = "USD";
inline constexpr const char* kLocation = "WH1";
inline constexpr const char* kUser = "CLERK";
inline constexpr const char* kGroup = "BUYERS";

struct CurrencyRow {
    const char* code;
    const char* description;
    int decimals;
};
struct RateRow {
    const char* type;
    const char* source;
    int date;           // effective from, yyyymmdd
    const char* rate;
    bool divide;
};
struct VendorRow {
    const char* id;
    const char* name;
    const char* role;   // what the vendor is in the demo
    const char* currency;
    bool active;
};
struct ItemRow {
    const char* item;   // letters and digits: formatted = unformatted number
    const char* description;
    const char* stockUnit;
    const char* unitWeight;  // kg of one stocking unit
    const char* category;
    const char* defaultPriceList;
};
struct UnitRow {
    const char* item;
    const char* unit;
    const char* factor;  // stocking units per unit
};
struct PriceRow {
    const char* currency;
    const char* item;
    const char* priceList;
    const char* cost;    // markup cost
    const char* markup;  // factor of the cost: 1.8 = cost + 80 %
    const char* price;
};
struct CostRow {
    const char* item;
    const char* onHand;
    const char* totalCost;
    const char* standard;
    const char* recent;
    const char* last;
    const char* replacement;
};
// An item's landed-cost rates (LX0200) and the price lists to update (LX0303).
struct PriceListRow {
    const char* priceList;
    const char* currency;
    const char* description;
    const char* isDefault;  // DEFPRLST
    const char* updated;    // UPDATED
};
struct ItemRateRow {
    const char* item;
    Fields rates;  // LX0200 fields beside FMTITEMNO, ITEMNO, DESC
    std::vector<PriceListRow> priceLists;
};
struct OrderLineRow {
    const char* item;
    const char* unit;
    const char* factor;
    const char* quantity;
    const char* unitCost;
};
enum class OrderState { Open, OnHold, Complete, WrongType };
struct OrderRow {
    const char* number;
    const char* type;      // "1" or "4" receivable by freight; others are not
    OrderState state;
    const char* vendor;
    const char* currency;
    const char* rate;
    int rateOperation;
    int date;
    const char* description;
    std::vector<OrderLineRow> lines;
};

const std::vector<CurrencyRow>& currencies();
const std::vector<RateRow>& rates();
const std::vector<VendorRow>& vendors();
// The options record (LX0150) by field name.
const Fields& options();
const std::vector<ItemRow>& items();
const std::vector<UnitRow>& units();
const std::vector<PriceRow>& prices();
const std::vector<CostRow>& locationCosts();
const std::vector<ItemRateRow>& itemRates();
const std::vector<OrderRow>& orders();
// The security resources of the demo user's group.
const std::vector<std::string>& groupResources();

// Freight bills entered through the freight bill screen's calculations,
// left unposted: every landed-cost figure of their lines is filled.
struct FreightBillRow {
    const char* number;
    const char* description;
    int date;                 // yyyymmdd
    const char* freight;      // FREIGHTAMT
    const char* wharfage;     // WARFAMT
    const char* delivery;     // DELIVAMT
    const char* misc;         // EXTRAAMT
    int basis;                // DISTTYPE: 0 by volume
    std::vector<const char*> orders;
};
const std::vector<FreightBillRow>& freightBills();

const char* stateName(OrderState state);

}  // namespace lxadmin::demo

#endif
