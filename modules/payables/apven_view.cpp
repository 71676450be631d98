// AP0015, vendors (table APVEN): one record per vendor with its name,
// address, contact and the active flag (field 4) that the payables invoices
// and the freight bill screen check.  Maintenance stamps and the inactive
// date follow every write; a vendor with invoices cannot be deleted.
#include <string>

#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::vendor;
using kv::modules::fieldInt16;
using kv::modules::fieldText;
using kv::modules::sessionDate;
using kv::modules::textArg;

int recordCheck(Instance* inst) {
    int failed = 0;
    if (fieldText(inst, VENDORID).empty()) {
        raiseViewMessage(inst, ap::kMsgVendorBlank, 0, 0, 1140);
        ++failed;
    }
    if (fieldText(inst, VENDNAME).empty()) {
        raiseViewMessage(inst, ap::kMsgVendorNameBlank, 0, 0, 1140);
        ++failed;
    }
    return failed;
}

// The date of the last change, and the day the vendor became inactive.
KvStatus stamp(Instance* inst) {
    const int32_t today = sessionDate(inst);
    dateFromNumber(today, fieldPtr(inst, DATELASTMN));
    if (fieldInt16(inst, SWACTV) == 1) dateFromNumber(0, fieldPtr(inst, DATEINAC));
    else if (dateToNumber(fieldPtr(inst, DATEINAC)) == 0) dateFromNumber(today, fieldPtr(inst, DATEINAC));
    return 0;
}

KvStatus defaults(Instance* inst) {
    dateFromNumber(sessionDate(inst), fieldPtr(inst, DATESTART));
    return 0;
}

// Invoices name their vendor: such a vendor stays, made inactive if need be.
KvStatus beforeDelete(Instance* inst) {
    kv::modules::TableRecord invoices(inst->link, ap::invoice::kSchema);
    if (invoices.status() != 0) return raiseDbError(inst, invoices.status());
    invoices.setText(ap::invoice::IDVEND, fieldText(inst, VENDORID));
    const KvStatus s = invoices.first(1, 1);
    if (s == KV_END_OF_RANGE || s == KV_NO_MORE_RECORDS) return 0;
    if (s != 0) return raiseDbError(inst, s);
    const std::string id = fieldText(inst, VENDORID);
    return raiseViewMessage(inst, ap::kMsgVendorHasInvoices, textArg(id), 0, 1140);
}

constexpr Hooks kHooks{.defaults = defaults,
                       .beforeInsert = stamp,
                       .beforeUpdate = stamp,
                       .beforeDelete = beforeDelete,
                       .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0015", false, Variant::Cascade, &kSchema, kOrders, 1, 10, 1500, nullptr, 0, 0, false,
    ap::kRights, 3, kHooks, "AP"};
