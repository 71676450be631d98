// PO0710, receipt lines (table PORCPL), under their receipt (PO0700) by the
// receipt key.  Lines are gathered as pending changes (the receipt process
// PO0699 loads them from the order) and written when their receipt is
// inserted or updated.  Writing them raises the order lines' received
// quantities in the same transaction: the view watches its own "before
// post" event (22) and hands the pending lines to receiveLines first, so
// that a refusal there stops the post and with it the receipt's insert.
#include "po_receiving.h"
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;
using namespace po::rcpl;

constexpr int32_t kEventBeforePost = 22;

int16_t beforePost(void* user, int32_t event, int32_t, intptr_t level, intptr_t, void*, void*) {
    auto* inst = static_cast<Instance*>(user);
    if (event != kEventBeforePost || level != 1 || !inst->revisions || !inst->changeSet) return 0;
    return receiveLines(inst->link, sessionOf(inst), inst->changeSet);
}

KvStatus open(Instance* inst) {
    KvCallBlock b{};
    b.number = 0;  // register
    b.data = reinterpret_cast<void*>(&beforePost);
    b.data2 = inst;
    return opNotify(inst, &b);
}

KvStatus recalc(Instance* inst) {
    deriveReceiptLine(kSchema, inst->record);
    return 0;
}

KvStatus afterPut(Instance* inst, int32_t field, const void*, int16_t) {
    if (!inst->call.valueChanged) return 0;
    if (field == RQRECEIVED || field == CONVERSION || field == UNITCOST) return recalc(inst);
    return 0;
}

KvStatus defaults(Instance* inst) {
    decFromText(fieldPtr(inst, CONVERSION), 10, 6, "1");
    return 0;
}

int recordCheck(Instance* inst) {
    if (textOf(inst, ITEMNO).empty()) return refuse(inst, kMsgItemBlank), 1;
    if (signOf(inst, CONVERSION) <= 0) return refuse(inst, kMsgConversion), 1;
    constexpr int kAmounts[] = {RQRECEIVED, UNITCOST, EXTADDCOST};
    return countNegatives(inst, kAmounts);
}

// Without pending changes (database-filter or no-change-set opens) a line
// would be written at once, before its receipt and without its effect on
// the order.
KvStatus beforeInsert(Instance* inst) {
    return inst->revisions ? 0 : refuse(inst, kMsgNoChangeSet);
}

constexpr ComposeSlot kSlots[] = {{"PO0700", SlotKind::Parent, 0},  {"PO0695", SlotKind::Related, 0},
                                  {"PO0699", SlotKind::Related, 0}, {"", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0},       {"PO0717", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.open = open;
    h.recalc = recalc;
    h.afterPut = afterPut;
    h.defaults = defaults;
    h.recordCheck = recordCheck;
    h.beforeInsert = beforeInsert;
    h.beforeUpdate = beforeInsert;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0710", false, Variant::Revisions, &kSchema, kOrders, 1, 4000, 65, kSlots, 6, 1, false,
    po::kRights, 3, kHooks, "PO"};
