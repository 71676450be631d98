// IC0125, adjustment optional fields (table ICADEO): named values kept with
// a stored adjustment.  Composed under IC0120 (sequence number inherited);
// written at once, so the adjustment must be stored first.
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::adjustmentOptional;

// A new record takes the key of the composed adjustment.
KvStatus defaults(Instance* inst) { return copyInheritedSegments(inst); }

KvStatus beforeInsert(Instance* inst) {
    kv::modules::TableRecord header(inst->link, ic::adjustment::kSchema);
    std::memcpy(header.at(ic::adjustment::SEQUENCENO), fieldPtr(inst, SEQUENCENO),
                kv::modules::fieldSize(inst, SEQUENCENO));
    const KvStatus s = header.exists(0);
    if (s == KV_NOT_FOUND) return raiseViewMessage(inst, ic::kMsgParentMissing, 0, 0, 1140);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

int recordCheck(Instance* inst) { return ic::checkNotBlank(inst, OPTFIELD, ic::kMsgOptionalFieldBlank) ? 0 : 1; }

constexpr ComposeSlot kSlots[] = {{"IC0120", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = beforeInsert;
    h.recordCheck = recordCheck;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0125", false, Variant::Cascade, &kSchema, kOrders, 1, -1, 70, 1660, kSlots, 1, 1, false,
    nullptr, 0, kHooks, "IC"};
