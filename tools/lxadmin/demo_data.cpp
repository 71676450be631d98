// The demo data set (see demo_data.h and docs/demo.md).
#include "demo_data.h"

namespace lxadmin::demo {

// Currencies beside the home currency USD (kHomeCurrency). Each table is a function-local static
// built on its first call and returned by const reference, so every caller reads the same rows.
const std::vector<CurrencyRow>& currencies() {
    static const std::vector<CurrencyRow> rows = {
        {"USD", "US dollar", 2},
        {"EUR", "Euro", 2},
    };
    return rows;
}

// Rates into the home currency USD. The SP rate for EUR changes on 20261101 from 1.0850000 to
// 1.1200000, so on 20261203, the date of PO1002, the 1.1200000 row is in force, as the demo test
// reads back. The AV row is the only one with divide set.
const std::vector<RateRow>& rates() {
    static const std::vector<RateRow> rows = {
        // type source  from      rate         divide
        {"SP", "EUR", 20260101, "1.0850000", false},
        {"SP", "EUR", 20261101, "1.1200000", false},
        {"AV", "EUR", 20260101, "0.9100000", true},
    };
    return rows;
}

// Nine rows, the "9 vendors" that the demo prints. Only OLD900 is inactive, which is the single
// match for SWACTV = 0 in the demo test. Each supplier's currency matches its orders: SUP010 EUR,
// SUP020 USD.
const std::vector<VendorRow>& vendors() {
    static const std::vector<VendorRow> rows = {
        {"FRT100", "Oceanic Freight Forwarders", "freight forwarder", "USD", true},
        {"CUS200", "Harbor Customs Brokerage", "customs broker (duty)", "USD", true},
        {"INS300", "Meridian Cargo Insurance", "insurer", "USD", true},
        {"EXC400", "State Excise Authority", "excise authority", "USD", true},
        {"PRT500", "Port of Eastbay Authority", "port (wharfage)", "USD", true},
        {"DLV600", "Swift Delivery Co.", "delivery firm (delivery, miscellaneous)", "USD", true},
        {"SUP010", "Nordic Housewares AB", "supplier, orders in EUR", "EUR", true},
        {"SUP020", "Pacific Trading Corp.", "supplier, orders in USD", "USD", true},
        {"OLD900", "Bygone Shipping Lines", "inactive vendor", "USD", false},
    };
    return rows;
}

// Every landed-cost kind names a vendor from the table above, and DELIVEND and MISCVEND share
// DLV600. DISTTYPE "0" is the same basis every freight bill uses (0 by volume). The demo test
// finds this record by ACCOUNT, FRGHTVEND and UPDRECENT.
const Fields& options() {
    static const Fields rows = {
        {"FRGHTVEND", "FRT100"}, {"DUTYVEND", "CUS200"},  {"INSURVEND", "INS300"},
        {"EXCISEVEND", "EXC400"}, {"WARFVEND", "PRT500"}, {"DELIVEND", "DLV600"},
        {"MISCVEND", "DLV600"},  {"DISTTYPE", "0"},       {"ACCOUNT", "5100-000"},
        {"ADJHEADER", "1"},      {"INVFRGHT", "1"},       {"INVDUTY", "1"},
        {"INVINSUR", "1"},       {"INVEXCISE", "1"},      {"INVWARF", "1"},
        {"INVDELIV", "1"},       {"INVMISC", "1"},        {"UPDSTDCOST", "0"},
        {"UPDRECENT", "1"},      {"UPDREPLCST", "0"},     {"UPDLASTCST", "1"},
        {"UPDAVGCST", "0"},      {"DUTYPRCSRC", "0"},     {"ETAXPRCSRC", "0"},
    };
    return rows;
}

// unitWeight repeats the UNITWGT given for the same item in itemRates (ESP100 12.5, WHI500 1.4).
// Stock units are EA, BOX or BTL, and orders may use the larger units of units().
const std::vector<ItemRow>& items() {
    static const std::vector<ItemRow> rows = {
        {"ESP100", "Espresso machine", "EA", "12.5000", "KITCH", "RETAIL"},
        {"MIX200", "Stand mixer", "EA", "8.2000", "KITCH", "RETAIL"},
        {"TIL300", "Ceramic floor tiles, box of 10", "BOX", "18.0000", "FLOOR", "RETAIL"},
        {"WIN400", "Red wine 75cl", "BTL", "1.3000", "DRINK", "RETAIL"},
        {"WHI500", "Single malt whisky 70cl", "BTL", "1.4000", "DRINK", "RETAIL"},
        {"KIT600", "Spare parts kit", "EA", "0.9000", "PARTS", "RETAIL"},
    };
    return rows;
}

// Fourteen rows: one KG and one M3 row for each of the six items, plus PAL and CASE. A factor
// converts an ordered quantity into stocking units: 3 pallets of MIX200 × 4 = 12 units.
const std::vector<UnitRow>& units() {
    // Every item measures weight in KG and volume in M3 (the units its rates
    // name, factor 1); wine is also ordered by the case of 12 bottles and
    // mixers by the pallet of 4.
    static const std::vector<UnitRow> rows = {
        {"ESP100", "KG", "1"}, {"ESP100", "M3", "1"}, {"MIX200", "KG", "1"}, {"MIX200", "M3", "1"},
        {"MIX200", "PAL", "4"},
        {"TIL300", "KG", "1"}, {"TIL300", "M3", "1"}, {"WIN400", "KG", "1"}, {"WIN400", "M3", "1"},
        {"WIN400", "CASE", "12"}, {"WHI500", "KG", "1"}, {"WHI500", "M3", "1"}, {"KIT600", "KG", "1"},
        {"KIT600", "M3", "1"},
    };
    return rows;
}

// price = cost × markup. ESP100 RETAIL is 250 × 1.8 = 450 and EUROPE is 250 × 1.6 = 400. Fifteen
// rows, three of them EUR, are the counts the demo test expects from the prices view and `show
// prices`.
const std::vector<PriceRow>& prices() {
    // Retail = cost + 80 %, wholesale = cost + 40 %, Europe (EUR) = cost + 60 %,
    // as markup factors.
    static const std::vector<PriceRow> rows = {
        {"USD", "ESP100", "RETAIL", "250.000000", "1.8", "450.000000"},
        {"USD", "ESP100", "WHOLE", "250.000000", "1.4", "350.000000"},
        {"EUR", "ESP100", "EUROPE", "250.000000", "1.6", "400.000000"},
        {"USD", "MIX200", "RETAIL", "120.000000", "1.8", "216.000000"},
        {"USD", "MIX200", "WHOLE", "120.000000", "1.4", "168.000000"},
        {"USD", "TIL300", "RETAIL", "22.000000", "1.8", "39.600000"},
        {"USD", "TIL300", "WHOLE", "22.000000", "1.4", "30.800000"},
        {"USD", "WIN400", "RETAIL", "8.000000", "1.8", "14.400000"},
        {"USD", "WIN400", "WHOLE", "8.000000", "1.4", "11.200000"},
        {"EUR", "WIN400", "EUROPE", "8.000000", "1.6", "12.800000"},
        {"USD", "WHI500", "RETAIL", "18.500000", "1.8", "33.300000"},
        {"USD", "WHI500", "WHOLE", "18.500000", "1.4", "25.900000"},
        {"EUR", "WHI500", "EUROPE", "18.500000", "1.6", "29.600000"},
        {"USD", "KIT600", "RETAIL", "40.000000", "1.8", "72.000000"},
        {"USD", "KIT600", "WHOLE", "40.000000", "1.4", "56.000000"},
    };
    return rows;
}

// totalCost = onHand × cost: ESP100 6 × 250 = 1500, WIN400 120 × 8 = 960. The replacement cost is
// the only column that may differ from the others (255 against 250).
const std::vector<CostRow>& locationCosts() {
    static const std::vector<CostRow> rows = {
        // item     on hand  total       standard  recent    last      replacement
        {"ESP100", "6", "1500.000", "250", "250", "250", "255"},
        {"MIX200", "10", "1200.000", "120", "120", "120", "122"},
        {"TIL300", "40", "880.000", "22", "22", "22", "23"},
        {"WIN400", "120", "960.000", "8", "8", "8", "8.25"},
        {"WHI500", "36", "666.000", "18.5", "18.5", "18.5", "19"},
        {"KIT600", "15", "600.000", "40", "40", "40", "40"},
    };
    return rows;
}

// Five items carry rates, so KIT600 gets none. WIN400 and WHI500 are the two excise items, and
// TIL300 and WHI500 the two with DUTYBASE 1. The price lists total 3+2+2+2+3 = 12 rows, and each
// item's RETAIL row is the default, giving 5 defaults: all counts the demo test checks.
const std::vector<ItemRateRow>& itemRates() {
    static const std::vector<ItemRateRow> rows = {
        // Duty 5 % of cost plus freight; insurance 0.5 % of cost and freight.
        {"ESP100",
         {{"APPLYVOL", "1"}, {"UNITWGT", "12.5"}, {"WGTUOM", "KG"}, {"VOLUME", "0.08"}, {"VOLUOM", "M3"},
          {"APPLYDUTY", "1"}, {"DUTY", "5"}, {"DUTYBASE", "0"}, {"DUTYBSFRT", "1"},
          {"APPLYINSUR", "1"}, {"INSUR", "0.5"}, {"INSURBSCST", "1"}, {"INSURBSFRT", "1"}},
         {{"RETAIL", "USD", "Retail", "1", "1"}, {"WHOLE", "USD", "Wholesale", "0", "1"},
          {"EUROPE", "EUR", "Europe", "0", "0"}}},
        // Duty 3.5 % of cost; insurance 0.5 % of cost.
        {"MIX200",
         {{"APPLYVOL", "1"}, {"UNITWGT", "8.2"}, {"WGTUOM", "KG"}, {"VOLUME", "0.045"}, {"VOLUOM", "M3"},
          {"APPLYDUTY", "1"}, {"DUTY", "3.5"}, {"DUTYBASE", "0"},
          {"APPLYINSUR", "1"}, {"INSUR", "0.5"}, {"INSURBSCST", "1"}},
         {{"RETAIL", "USD", "Retail", "1", "1"}, {"WHOLE", "USD", "Wholesale", "0", "1"}}},
        // Measured by weight; duty 8 % of the wholesale price list.
        {"TIL300",
         {{"APPLYVOL", "0"}, {"UNITWGT", "18"}, {"WGTUOM", "KG"}, {"VOLUME", "0.012"}, {"VOLUOM", "M3"},
          {"APPLYDUTY", "1"}, {"DUTY", "8"}, {"DUTYBASE", "1"}, {"DPRICLIST", "WHOLE"}},
         {{"RETAIL", "USD", "Retail", "1", "1"}, {"WHOLE", "USD", "Wholesale", "0", "1"}}},
        // Excisable: 10 % of the retail price; duty a fixed 0.250 a bottle.
        {"WIN400",
         {{"APPLYVOL", "1"}, {"UNITWGT", "1.3"}, {"WGTUOM", "KG"}, {"VOLUME", "0.0015"}, {"VOLUOM", "M3"},
          {"APPLYDUTY", "0"}, {"DUTYAMT", "0.25"}, {"DUTYUOM", "BTL"},
          {"EXCISEITEM", "1"}, {"APPLYETAX", "1"}, {"EXCISE", "10"}, {"EPRICLIST", "RETAIL"}},
         {{"RETAIL", "USD", "Retail", "1", "1"}, {"EUROPE", "EUR", "Europe", "0", "1"}}},
        // Excisable: a fixed 4.500 a bottle; duty 6 % of the retail price list;
        // insurance 0.75 % of cost.
        {"WHI500",
         {{"APPLYVOL", "1"}, {"UNITWGT", "1.4"}, {"WGTUOM", "KG"}, {"VOLUME", "0.0012"}, {"VOLUOM", "M3"},
          {"APPLYDUTY", "1"}, {"DUTY", "6"}, {"DUTYBASE", "1"}, {"DPRICLIST", "RETAIL"},
          {"EXCISEITEM", "1"}, {"APPLYETAX", "0"}, {"EXCISEAMT", "4.5"},
          {"APPLYINSUR", "1"}, {"INSUR", "0.75"}, {"INSURBSCST", "1"}},
         {{"RETAIL", "USD", "Retail", "1", "0"}, {"WHOLE", "USD", "Wholesale", "0", "1"},
          {"EUROPE", "EUR", "Europe", "0", "1"}}},
        // KIT600 has no rates: its lines carry no duty, insurance or excise.
    };
    return rows;
}

// One order in each state, with sixteen lines in all. Only the open orders of type 1 or 4 (PO1001,
// PO1002, PO1006) can go on a freight bill. A line's unitCost is per ordered unit: PO1006 MIX200
// costs 480 a pallet of 4, or 120 per stocking unit. PO1004 totals 2 × 250 + 10 × 40 = 900.
const std::vector<OrderRow>& orders() {
    static const std::vector<OrderRow> rows = {
        {"PO1001", "1", OrderState::Open, "SUP020", "USD", "1", 1, 20261201, "Kitchen appliances and tiles",
         {{"ESP100", "EA", "1", "10", "250.000"}, {"MIX200", "EA", "1", "20", "120.000"},
          {"TIL300", "BOX", "1", "60", "22.000"}, {"KIT600", "EA", "1", "5", "40.000"}}},
        {"PO1002", "4", OrderState::Open, "SUP010", "EUR", "1.1200000", 1, 20261203, "Wine, whisky and espresso machines",
         {{"WIN400", "CASE", "12", "5", "86.400"}, {"WHI500", "BTL", "1", "48", "16.500"},
          {"ESP100", "EA", "1", "4", "225.000"}}},
        {"PO1003", "1", OrderState::OnHold, "SUP020", "USD", "1", 1, 20261204, "Mixers and tiles, on hold",
         {{"MIX200", "EA", "1", "6", "120.000"}, {"TIL300", "BOX", "1", "30", "22.000"}}},
        {"PO1004", "1", OrderState::Complete, "SUP020", "USD", "1", 1, 20261105, "Received in full in November",
         {{"ESP100", "EA", "1", "2", "250.000"}, {"KIT600", "EA", "1", "10", "40.000"}}},
        {"PO1005", "2", OrderState::WrongType, "SUP010", "EUR", "1.1200000", 1, 20261206, "Standing order",
         {{"WHI500", "BTL", "1", "24", "16.500"}, {"WIN400", "CASE", "12", "2", "86.400"}}},
        {"PO1006", "1", OrderState::Open, "SUP020", "USD", "1", 1, 20261211, "Mixers by the pallet, wine by the case",
         {{"MIX200", "PAL", "4", "3", "480.000"}, {"WIN400", "CASE", "12", "4", "96.000"},
          {"ESP100", "EA", "1", "2", "250.000"}}},
    };
    return rows;
}

// Bill order rows are 1 + 2 + 1 = 4. Their lines come from the orders: 4 + (4 + 3) + 3 = 14. On
// FB5002, the five WIN400 cases of PO1002 count 5 × 12 = 60 bottles.
const std::vector<FreightBillRow>& freightBills() {
    // The second bill shares PO1001 with the first: post one of them.
    static const std::vector<FreightBillRow> rows = {
        {"FB5001", "Ocean freight, Pacific Trading", 20261208, "1200.000", "150.000", "90.000", "0.000", 0,
         {"PO1001"}},
        {"FB5002", "Mixed container, Pacific Trading and Nordic Housewares", 20261210, "2400.000", "220.000",
         "140.000", "35.000", 0, {"PO1001", "PO1002"}},
        // Ordered in pallets and cases, counted in units and bottles; the
        // espresso machines update two price lists.
        {"FB5003", "Consolidated pallets, Pacific Trading", 20261212, "600.000", "60.000", "45.000", "15.000", 0,
         {"PO1006"}},
    };
    return rows;
}

// LXFBC is the resource the demo test checks that the CLERK user holds.
const std::vector<std::string>& groupResources() {
    static const std::vector<std::string> rows = {"LXFBC", "LXMAINTAIN", "LXIMPORT", "LXEXPORT"};
    return rows;
}

// The switch names each of the four states. "?" is returned only for a value outside them.
const char* stateName(OrderState state) {
    switch (state) {
    case OrderState::Open: return "open";
    case OrderState::OnHold: return "on hold";
    case OrderState::Complete: return "complete";
    case OrderState::WrongType: return "wrong type";
    }
    return "?";
}

}  // namespace lxadmin::demo
