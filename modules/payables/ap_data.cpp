// Internal API of the payables module (see ap_data.h).
#include "ap_data.h"

#include <iterator>

#include "ap_tables.h"
#include "kestav/session.h"
#include "module_records.h"

namespace ap {

using kv::modules::TableRecord;

// Hands every schema of kAllTables, in the order listed there, to createMissingTables together
// with the array's length as the count.
KvStatus createTables(KvLink link, std::string* problem) {
    return kv::modules::createMissingTables(link, kAllTables, static_cast<int>(std::size(kAllTables)), problem);
}

KvStatus createVendor(KvLink link, const std::map<std::string, std::string>& values, std::string* problem) {
    // Each refusal below leaves the lambda with its status, so inTransaction sees the failure
    // before anything further is written.
    return kv::modules::inTransaction(link, [&]() -> KvStatus {
        TableRecord v(link, vendor::kSchema);
        if (v.status() != 0) {
            if (problem) *problem = v.lastError();
            return v.status();
        }
        // SWACTV is set to 1 before the caller's values are put, so an absent SWACTV leaves the
        // vendor active and a given "0" overrides it.
        v.setInt16(vendor::SWACTV, 1);
        if (!kv::modules::putValues(v, values, problem)) return KV_INVALID_ARGUMENT;
        // The required fields are checked after putValues, so a caller who sets them to blank text
        // is refused as well.
        if (v.text(vendor::VENDORID).empty() || v.text(vendor::VENDNAME).empty()) {
            if (problem) *problem = "A vendor needs a vendor number (VENDORID) and a name (VENDNAME).";
            return KV_INVALID_ARGUMENT;
        }
        const int16_t active = v.int16(vendor::SWACTV);
        if (active != 0 && active != 1) {
            if (problem) *problem = "SWACTV is 1 for an active vendor and 0 for an inactive one.";
            return KV_INVALID_ARGUMENT;
        }
        KvStatus s = v.insert();
        // A taken vendor number gets a message the user can act on; any other insert failure
        // passes the record's lastError through.
        if (s == KV_DUPLICATE_KEY && problem)
            *problem = "Vendor " + v.text(vendor::VENDORID) + " exists already. Choose another vendor number.";
        else if (s != 0 && problem)
            *problem = v.lastError();
        return s;
    });
}

}  // namespace ap
