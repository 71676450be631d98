// The inventory rules that several inventory views and the internal API
// share: the unformatted item number, item and location look-ups, the effect
// of an adjustment on the location costs, and the message numbers the
// inventory views raise (texts in resources/IC/ENG/messages.txt).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestav/db.h"

namespace kv::modules {
class TableRecord;
}

namespace ic {

// Messages of application "IC" raised by the views; %1 is always the view's name.
enum Message : int32_t {
    kMsgItemMissing = 1100,          // %2 item number
    kMsgItemBlank = 1101,
    kMsgStockUnitBlank = 1102,
    kMsgUnitBlank = 1110,
    kMsgConversion = 1111,           // %2 unit
    kMsgStockingConversion = 1112,   // %2 unit
    kMsgPriceKeyBlank = 1120,
    kMsgNegative = 1121,
    kMsgPriceUnit = 1122,            // %2 unit, %3 item number
    kMsgLocationBlank = 1130,
    kMsgLocationMissing = 1131,      // %2 item number, %3 location
    kMsgQuantityShort = 1132,        // %2 item number, %3 location
    kMsgQuantityNeeded = 1133,
    kMsgAccountBlank = 1134,         // %2 line number
    kMsgNoLines = 1135,              // %2 adjustment number
    kMsgPosted = 1136,               // %2 adjustment number
    kMsgNoNumber = 1137,
    kMsgParentMissing = 1138,
    kMsgOptionalFieldBlank = 1139,
    kMsgDocumentDuplicate = 1140,    // %2 adjustment number
    kMsgCostOverflow = 1141,         // %2 item number, %3 location
    kMsgNotStored = 1142
};

// The item number without separators: only its letters and digits.
std::string unformatted(std::string_view itemNumber);

// Reads the item with the unformatted number into *item, a record of
// ICITEM, through order 3: 0 or 119.
KvStatus findItem(std::string_view unformattedNumber, kv::modules::TableRecord* item);

// 0 when the item has a cost record at the location, 119 when not.
KvStatus locationExists(KvLink link, std::string_view item, std::string_view location);

// Why an adjustment could not be applied: the message and its arguments.
struct ApplyProblem {
    int32_t message = 0;
    std::string item, location;
};

// The number of lines of an adjustment and the sum of their amounts (N10.3),
// and, when apply is set, their effect on the location costs: each line's
// quantity goes into or out of the location's quantity on hand (types 1 and
// 2), its amount into or out of the total cost, and the average cost becomes
// total cost / quantity on hand.  A decrease without an amount takes out the
// average cost of its quantity.  Callers run it in a transaction.
KvStatus applyAdjustment(KvLink link, const void* sequenceNumber, bool apply, int32_t date, int64_t* lines,
                         void* total, ApplyProblem* problem);

}  // namespace ic
