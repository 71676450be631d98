// IC0115, adjustment line optional fields (table ICADDO): named values kept
// with a stored adjustment line.  Composed under IC0110 (sequence and line
// number inherited); written at once, so the line must be stored first
// (pending lines are stored by the adjustment header's Insert or Update).
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::lineOptional;

KvStatus beforeInsert(Instance* inst) {
    return kv::modules::requireParent(inst, ic::line::kSchema, {SEQUENCENO, LINENO}, ic::kMsgParentMissing);
}

int recordCheck(Instance* inst) { return ic::checkNotBlank(inst, OPTFIELD, ic::kMsgOptionalFieldBlank) ? 0 : 1; }

constexpr ComposeSlot kSlots[] = {{"IC0110", SlotKind::Parent, 0}};

// A new record takes the key of the composed line.
constexpr Hooks kHooks{.defaults = copyInheritedSegments, .beforeInsert = beforeInsert, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0115", false, Variant::Cascade, &kSchema, kOrders, 1, 80, 1670, kSlots, 1, 2, false,
    ic::kRights, 3, kHooks, "IC"};
