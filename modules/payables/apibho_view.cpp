// AP0402, invoice optional fields (table APIBHO): named values that a
// company keeps with a stored invoice (a project, a contract number).
// Composed under AP0021 (batch and entry inherited); written at once, so the
// invoice must be stored first.
#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::invoiceOptional;

KvStatus beforeInsert(Instance* inst) {
    return kv::modules::requireParent(inst, ap::invoice::kSchema, {CNTBTCH, CNTITEM}, ap::kMsgInvoiceMissing);
}

int recordCheck(Instance* inst) {
    return kv::modules::checkNotBlank(inst, OPTFIELD, ap::kMsgOptionalFieldBlank) ? 0 : 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0021", SlotKind::Parent, 0}};

// A new record takes the key of the composed parent's current record.
constexpr Hooks kHooks{.defaults = copyInheritedSegments, .beforeInsert = beforeInsert, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0402", false, Variant::Cascade, &kSchema, kOrders, 1, 70, 1560, kSlots, 1, 2, false,
    ap::kRights, 3, kHooks, "AP"};
