// Internal C++ API of the inventory module for tools that set up a company
// (the demo builder, the tests): create the module's tables, add items with
// their units, prices and location costs, straight through the database
// routines on a link, without a view library.
//
// Values are given by table field name as text, converted by the field's
// type: char as is, decimals as "-12.345", dates as yyyymmdd, int16 in
// decimal (docs/modules/inventory.md lists the fields).  Items are named by
// their unformatted number (letters and digits only) everywhere but in
// createItem's ITEMNO.  Each call writes in one transaction and leaves
// nothing behind when it fails; *problem then says why.
#pragma once

#include <map>
#include <string>

#include "kestav/db.h"

namespace ic {

using Values = std::map<std::string, std::string>;

// Creates the inventory tables that the company does not have yet.
KvStatus createTables(KvLink link, std::string* problem = nullptr);

// Adds an item (ITEMNO and STOCKUNIT required; UNFMTITEM is derived from
// ITEMNO) and its stocking unit with conversion factor 1.  104 when it exists.
KvStatus createItem(KvLink link, const Values& values, std::string* problem = nullptr);

// Adds or changes a unit of an item: factor converts one unit into stocking units.
KvStatus setUnit(KvLink link, const std::string& item, const std::string& unit, const std::string& factor,
                 std::string* problem = nullptr);

// Adds or changes the price of an item in a price list and currency
// (MARKUPCOST, MARKUP, UNITPRICE, PRICEUNIT, DESC).
KvStatus setPrice(KvLink link, const std::string& currency, const std::string& item, const std::string& priceList,
                  const Values& values, std::string* problem = nullptr);

// Adds or changes an item's cost record at a location (QTYONHAND, TOTALCOST,
// STDCOST, RECENTCOST, LASTCOST, AVGCOST, REPLCOST).  Without AVGCOST the
// average cost is TOTALCOST / QTYONHAND when something is on hand.
KvStatus setLocationCost(KvLink link, const std::string& item, const std::string& location, const Values& values,
                         std::string* problem = nullptr);

}  // namespace ic
