// AP0402, invoice optional fields (table APIBHO): named values that a
// company keeps with a stored invoice (a project, a contract number).
// Composed under AP0021 (batch and entry inherited); written at once, so the
// invoice must be stored first.
#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::invoiceOptional;

// A new record takes the key of the composed parent's current record.
KvStatus defaults(Instance* inst) { return copyInheritedSegments(inst); }

KvStatus beforeInsert(Instance* inst) {
    kv::modules::TableRecord invoice(inst->link, ap::invoice::kSchema);
    std::memcpy(invoice.at(ap::invoice::CNTBTCH), fieldPtr(inst, CNTBTCH), kv::modules::fieldSize(inst, CNTBTCH));
    std::memcpy(invoice.at(ap::invoice::CNTITEM), fieldPtr(inst, CNTITEM), kv::modules::fieldSize(inst, CNTITEM));
    const KvStatus s = invoice.exists(0);
    if (s == KV_NOT_FOUND) return raiseViewMessage(inst, ap::kMsgInvoiceMissing, 0, 0, 1140);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

int recordCheck(Instance* inst) {
    if (!kv::modules::fieldText(inst, OPTFIELD).empty()) return 0;
    raiseViewMessage(inst, ap::kMsgOptionalFieldBlank, 0, 0, 1140);
    return 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0021", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = beforeInsert;
    h.recordCheck = recordCheck;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0402", false, Variant::Cascade, &kSchema, kOrders, 1, -1, 70, 1560, kSlots, 1, 2, false,
    nullptr, 0, kHooks, "AP"};
