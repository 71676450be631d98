// IC0115, adjustment line optional fields (table ICADDO): named values kept
// with a stored adjustment line.  Composed under IC0110 (sequence and line
// number inherited); written at once, so the line must be stored first
// (pending lines are stored by the adjustment header's Insert or Update).
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::lineOptional;

// A new record takes the key of the composed line.
KvStatus defaults(Instance* inst) { return copyInheritedSegments(inst); }

KvStatus beforeInsert(Instance* inst) {
    kv::modules::TableRecord line(inst->link, ic::line::kSchema);
    for (int f : {SEQUENCENO, LINENO}) std::memcpy(line.at(f), fieldPtr(inst, f), kv::modules::fieldSize(inst, f));
    const KvStatus s = line.exists(0);
    if (s == KV_NOT_FOUND) return raiseViewMessage(inst, ic::kMsgParentMissing, 0, 0, 1140);
    return s != 0 ? raiseDbError(inst, s) : 0;
}

int recordCheck(Instance* inst) { return ic::checkNotBlank(inst, OPTFIELD, ic::kMsgOptionalFieldBlank) ? 0 : 1; }

constexpr ComposeSlot kSlots[] = {{"IC0110", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = beforeInsert;
    h.recordCheck = recordCheck;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0115", false, Variant::Cascade, &kSchema, kOrders, 1, -1, 80, 1670, kSlots, 1, 2, false,
    nullptr, 0, kHooks, "IC"};
