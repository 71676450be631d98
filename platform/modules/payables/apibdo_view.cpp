// AP0401, distribution optional fields (table APIBDO): named values kept with
// a stored distribution line.  Composed under AP0022 (batch, entry and line
// inherited); written at once, so the line must be stored first (pending
// lines are stored by the invoice header's Insert or Update).
#include <string>

#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::detailOptional;

// A new record takes the key of the composed parent's current record.
KvStatus defaults(Instance* inst) { return copyInheritedSegments(inst); }

KvStatus beforeInsert(Instance* inst) {
    kv::modules::TableRecord line(inst->link, ap::detail::kSchema);
    for (int f : {CNTBTCH, CNTITEM, CNTLINE})
        std::memcpy(line.at(f), fieldPtr(inst, f), kv::modules::fieldSize(inst, f));
    const KvStatus s = line.exists(0);
    if (s == KV_NOT_FOUND) {
        const std::string number = ap::numberText(fieldPtr(inst, CNTLINE), kv::modules::fieldSize(inst, CNTLINE));
        return raiseViewMessage(inst, ap::kMsgLineMissing, kv::modules::textArg(number), 0, 1140);
    }
    return s != 0 ? raiseDbError(inst, s) : 0;
}

int recordCheck(Instance* inst) {
    if (!kv::modules::fieldText(inst, OPTFIELD).empty()) return 0;
    raiseViewMessage(inst, ap::kMsgOptionalFieldBlank, 0, 0, 1140);
    return 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0022", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = beforeInsert;
    h.recordCheck = recordCheck;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0401", false, Variant::Cascade, &kSchema, kOrders, 1, -1, 60, 1550, kSlots, 1, 3, false,
    nullptr, 0, kHooks, "AP"};
