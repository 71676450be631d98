// The payables rules shared by the payables views (see ap_rules.h).
#include "ap_rules.h"

#include <cstring>

#include "ap_tables.h"
#include "kestav/decimal.h"
#include "module_records.h"

namespace ap {

using kv::modules::TableRecord;

VendorState vendorState(KvLink link, std::string_view vendorId) {
    while (!vendorId.empty() && vendorId.back() == ' ') vendorId.remove_suffix(1);
    if (vendorId.empty()) return VendorState::Blank;
    TableRecord v(link, vendor::kSchema);
    v.setText(vendor::VENDORID, vendorId);
    // Any failed read, not only a missing key, is reported as Missing.
    if (v.read(0) != 0) return VendorState::Missing;
    // Only SWACTV 1 counts as active; 0 or any other stored value is Inactive.
    return v.int16(vendor::SWACTV) == 1 ? VendorState::Active : VendorState::Inactive;
}

KvStatus batchStatus(KvLink link, const void* batchNumber, int16_t* status) {
    TableRecord b(link, batch::kSchema);
    std::memcpy(b.at(batch::CNTBTCH), batchNumber, b.entry(batch::CNTBTCH).size);
    KvStatus s = b.read(0);
    // *status is written only when the read succeeds; on any failure it keeps its old value.
    if (s == 0) *status = b.int16(batch::BTCHSTTS);
    return s;
}

KvStatus batchTotals(KvLink link, const void* batchNumber, int64_t* count, void* amount) {
    TableRecord h(link, invoice::kSchema);
    const int16_t size = static_cast<int16_t>(h.entry(invoice::AMTGROSDOC).size);
    // The outputs are zeroed before the status check, so a caller still gets zero totals when the
    // table cannot be opened.
    decZero(amount, size);
    *count = 0;
    if (h.status() != 0) return h.status();
    std::memcpy(h.at(invoice::CNTBTCH), batchNumber, h.entry(invoice::CNTBTCH).size);
    // Walks order 0 (batch, entry) from the batch key until the range ends; any other nonzero
    // status returns with the sums so far.
    for (KvStatus s = h.first(0, 1); s != KV_END_OF_RANGE && s != KV_NO_MORE_RECORDS; s = h.next()) {
        if (s != 0) return s;
        unsigned char value[KV_DEC_MAX_SIZE];
        std::memcpy(value, h.at(invoice::AMTGROSDOC), static_cast<size_t>(size));
        // The value is negated in a local copy, not in the record: an invoice of 250.000 plus a
        // credit note of 100.000 gives count 2 and amount 150.000.
        if (h.int16(invoice::TEXTTRX) == kCreditNote) kv::modules::decNegate(value, size);
        KvStatus a = decAdd(amount, value, size);
        if (a != 0) return a;
        ++*count;
    }
    return 0;
}

std::string numberText(const void* packed, int16_t size) {
    char text[32];
    // Converts with scale 0, and returns "?" when decToText fails.
    if (decToText(packed, size, 0, text, sizeof text) != 0) return "?";
    return text;
}

}  // namespace ap
