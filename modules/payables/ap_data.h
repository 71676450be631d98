// Internal C++ API of the payables module for tools that set up a company
// (the demo builder, the tests): create the module's tables and add vendors,
// straight through the database routines on a link, without a view library.
//
// Values are given by table field name as text, converted by the field's
// type: char as is, decimals as "-12.345", dates as yyyymmdd, int16 in
// decimal (see docs/modules/payables.md for the fields).  Each call writes in
// one transaction and leaves nothing behind when it fails; *problem then says
// why in words a user can act on.
#pragma once

#include <map>
#include <string>

#include "kestav/db.h"

namespace ap {

// Creates the payables tables that the company does not have yet.
KvStatus createTables(KvLink link, std::string* problem = nullptr);

// Adds a vendor: VENDORID and VENDNAME are required; the vendor is active
// unless SWACTV is "0".  104 when the vendor number exists.
KvStatus createVendor(KvLink link, const std::map<std::string, std::string>& values,
                      std::string* problem = nullptr);

}  // namespace ap
