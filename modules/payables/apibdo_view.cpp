// AP0401, distribution optional fields (table APIBDO): named values kept with
// a stored distribution line.  Composed under AP0022 (batch, entry and line
// inherited); written at once, so the line must be stored first (pending
// lines are stored by the invoice header's Insert or Update).
#include <string>

#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::detailOptional;

KvStatus beforeInsert(Instance* inst) {
    const std::string number = ap::numberText(fieldPtr(inst, CNTLINE), kv::modules::fieldSize(inst, CNTLINE));
    return kv::modules::requireParent(inst, ap::detail::kSchema, {CNTBTCH, CNTITEM, CNTLINE}, ap::kMsgLineMissing,
                                      kv::modules::textArg(number));
}

int recordCheck(Instance* inst) {
    return kv::modules::checkNotBlank(inst, OPTFIELD, ap::kMsgOptionalFieldBlank) ? 0 : 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0022", SlotKind::Parent, 0}};

// A new record takes the key of the composed parent's current record.
constexpr Hooks kHooks{.defaults = copyInheritedSegments, .beforeInsert = beforeInsert, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0401", false, Variant::Cascade, &kSchema, kOrders, 1, 60, 1550, kSlots, 1, 3, false,
    ap::kRights, 3, kHooks, "AP"};
