// Message numbers of the purchasing module (application "PO"; texts in
// resources/PO/<language>/messages.txt) and the view name strings that the
// direct table routines pass as the messages' first argument.
#pragma once

#include <cstdint>

namespace po {

inline constexpr const char* kApp = "PO";

// Status of a refused value or request (the platform's "invalid value").
inline constexpr int16_t kInvalid = 1140;

enum Message : int32_t {
    kMsgOrderNumberBlank = 4001,      // %1 view
    kMsgOrderMissing = 4002,          // %2 order number
    kMsgOrderOnHold = 4003,           // %2 order number
    kMsgOrderComplete = 4004,         // %2 order number
    kMsgNoOpenLines = 4005,           // %2 order number
    kMsgNotComposed = 4006,           // %1 view
    kMsgUnknownProcess = 4007,        // %2 process code
    kMsgUnknownFunction = 4008,       // %2 function
    kMsgReceiptNotStored = 4009,      // %2 receipt key
    kMsgReceiptWithoutLines = 4010,
    kMsgVendorMismatch = 4011,        // %2 receipt vendor, %3 order vendor
    kMsgReceiptDelete = 4012,         // %2 order number
    kMsgStoredLineChange = 4013,      // %2 receipt line
    kMsgLinesWithoutHeader = 4014,
    kMsgOrderLineMissing = 4015,      // %2 line, %3 order
    kMsgOrderLineComplete = 4016,     // %2 line, %3 order
    kMsgNegative = 4017,              // %2 field description
    kMsgVendorBlank = 4018,
    kMsgParentMissing = 4019,         // %2 the parent view's name
    kMsgItemBlank = 4020,
    kMsgConversion = 4021,
    kMsgRate = 4022,
    kMsgOrderExists = 4023,           // %2 order number
    kMsgOrderWithoutLines = 4024,     // %2 order number
    kMsgBadNumber = 4025,             // %2 what, %3 the text given
    kMsgNoChangeSet = 4026,
};

// Name strings (description + 1) of the views, first argument of the messages.
enum ViewName : uint16_t {
    kNamePO0620 = 1001, kNamePO0630 = 2001, kNamePO0700 = 3001, kNamePO0710 = 4001,
    kNamePO0699 = 5001, kNamePO0695 = 6001, kNamePO0696 = 7001, kNamePO0703 = 8001,
    kNamePO0705 = 9001, kNamePO0714 = 10001, kNamePO0717 = 11001, kNamePO0718 = 12001,
    kNamePO0719 = 13001, kNamePO0721 = 14001
};

}  // namespace po
