// The purchasing module's data routines for programs beside the views (the
// site tools and the demo builder): create the module's tables for a
// company and create purchase orders with their lines.  They work on a
// database link with the table routines of db.h; refusals raise a message
// of application "PO" on the link's session and answer a status.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/db.h"

namespace po {

// Create the module's tables that the company does not have yet, all or none.
KvStatus createPurchasingTables(KvLink link);

// Decimal values are given as text ("12.5") and kept exactly; a value with
// more decimals than its field is refused rather than rounded.
struct OrderHeaderValues {
    std::string number;           // order number, unique
    std::string vendor;           // vendor number
    std::string vendorName;
    std::string description;
    int32_t date = 0;             // yyyymmdd; 0 = the session date
    std::string type = "1";       // order type, one character
    bool onHold = false;
    std::string currency;         // empty = the company's home currency
    std::string rate = "1";       // exchange rate to the home currency
    int16_t rateOperation = 1;    // 1 multiply, 2 divide
};

struct OrderLineValues {
    std::string item;
    std::string location;
    std::string description;
    std::string vendorItem;
    std::string unit;             // order unit
    std::string conversion = "1"; // stocking units per order unit
    std::string quantity;         // ordered, in order units
    std::string unitCost;         // in the order's currency
};

// Insert an order and its lines (numbered 1, 2, ...) in one transaction and
// answer its order key.
KvStatus createOrder(KvLink link, const OrderHeaderValues& header, const std::vector<OrderLineValues>& lines,
                     int64_t* orderKey);

}  // namespace po
