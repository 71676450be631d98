// IC0125, adjustment optional fields (table ICADEO): named values kept with
// a stored adjustment.  Composed under IC0120 (sequence number inherited);
// written at once, so the adjustment must be stored first.
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::adjustmentOptional;

KvStatus beforeInsert(Instance* inst) {
    return kv::modules::requireParent(inst, ic::adjustment::kSchema, {SEQUENCENO}, ic::kMsgParentMissing);
}

int recordCheck(Instance* inst) { return ic::checkNotBlank(inst, OPTFIELD, ic::kMsgOptionalFieldBlank) ? 0 : 1; }

constexpr ComposeSlot kSlots[] = {{"IC0120", SlotKind::Parent, 0}};

// A new record takes the key of the composed adjustment.
constexpr Hooks kHooks{.defaults = copyInheritedSegments, .beforeInsert = beforeInsert, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0125", false, Variant::Cascade, &kSchema, kOrders, 1, 70, 1660, kSlots, 1, 1, false,
    ic::kRights, 3, kHooks, "IC"};
