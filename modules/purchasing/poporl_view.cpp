// PO0630, purchase order lines (table POPORL), under their order (PO0620)
// by the order key.  A line keeps what was ordered and received; the
// outstanding and stocking quantities and the extended cost are derived
// (deriveOrderLine) whenever a line is read or its figures change.  Field
// 30 is the quantity still to receive, field 158 the line's completion.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;
using namespace po::porl;

KvStatus recalc(Instance* inst) {
    deriveOrderLine(kSchema, inst->record);
    return 0;
}

KvStatus afterPut(Instance* inst, int32_t field, const void*, int16_t) {
    if (!inst->call.valueChanged) return 0;
    if (field == OQORDERED || field == OQRECEIVED || field == CONVERSION || field == UNITCOST) return recalc(inst);
    return 0;
}

KvStatus defaults(Instance* inst) {
    decFromText(fieldPtr(inst, CONVERSION), 10, 6, "1");
    return recalc(inst);
}

int recordCheck(Instance* inst) {
    if (textOf(inst, ITEMNO).empty()) return refuse(inst, kMsgItemBlank), 1;
    if (signOf(inst, CONVERSION) <= 0) return refuse(inst, kMsgConversion), 1;
    constexpr int kAmounts[] = {OQORDERED, OQRECEIVED, UNITCOST};
    return countNegatives(inst, kAmounts);
}

constexpr ComposeSlot kSlots[] = {{"PO0620", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.recalc = recalc;
    h.afterPut = afterPut;
    h.defaults = defaults;
    h.recordCheck = recordCheck;
    h.beforeInsert = parentMustExist<porh::kSchema, kNamePO0620>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0630", false, Variant::Cascade, &kSchema, kOrders, 1, 2000, 33, kSlots, 1, 1, false,
    po::kRights, 3, kHooks, "PO"};
