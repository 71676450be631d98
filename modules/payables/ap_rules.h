// The payables rules that several payables views share: what a vendor
// number stands for, a batch's state and its totals, and the message
// numbers the payables views raise (texts in resources/AP/ENG/messages.txt).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kestav/db.h"

namespace ap {

// Messages of application "AP" raised by the views; %1 is always the view's name.
enum Message : int32_t {
    kMsgVendorMissing = 1100,     // %2 vendor number
    kMsgVendorInactive = 1101,    // %2 vendor number
    kMsgVendorBlank = 1102,
    kMsgVendorNameBlank = 1103,
    kMsgVendorHasInvoices = 1104, // %2 vendor number
    kMsgBatchMissing = 1110,      // %2 batch number
    kMsgBatchPosted = 1111,       // %2 batch number
    kMsgBatchPostedDelete = 1112, // %2 batch number
    kMsgDocumentBlank = 1120,
    kMsgDocumentDuplicate = 1121, // %2 document number, %3 vendor number
    kMsgInvoiceNoLines = 1122,    // %2 document number
    kMsgInvoiceNoEntry = 1123,
    kMsgAmountNegative = 1124,
    kMsgAccountBlank = 1130,      // %2 line number
    kMsgInvoiceMissing = 1131,
    kMsgOptionalFieldBlank = 1132,
    kMsgLineMissing = 1133        // %2 line number
};

enum class VendorState { Active, Inactive, Missing, Blank };

// The state of a vendor number (blank padded or trimmed).
VendorState vendorState(KvLink link, std::string_view vendorId);

// The state of a batch: 0 with *status set, 119 when there is no such batch,
// or a database failure.  batchNumber is the packed N5 key.
KvStatus batchStatus(KvLink link, const void* batchNumber, int16_t* status);

// The number of invoices of a batch and their amount (N10.3; credit notes
// count negative), summed exactly from the stored invoice headers.
KvStatus batchTotals(KvLink link, const void* batchNumber, int64_t* count, void* amount);

// A packed whole number (N5 key fields) as text, for messages.
std::string numberText(const void* packed, int16_t size);

}  // namespace ap
