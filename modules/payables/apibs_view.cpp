// AP0023, invoice payment schedules (table APIBS): the installments of a
// stored invoice, each with its due date and amount and an optional early
// payment discount.  Composed under AP0021 (batch and entry inherited);
// written at once, so the invoice must be stored first.
#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::schedule;

// A new installment takes the composed invoice's key and is due today.
KvStatus defaults(Instance* inst) {
    const KvStatus s = copyInheritedSegments(inst);
    dateFromNumber(kv::modules::sessionDate(inst), fieldPtr(inst, DATEDUE));
    return s;
}

KvStatus beforeInsert(Instance* inst) {
    return kv::modules::requireParent(inst, ap::invoice::kSchema, {CNTBTCH, CNTITEM}, ap::kMsgInvoiceMissing);
}

int recordCheck(Instance* inst) {
    if (kv::modules::fieldSign(inst, AMTDUE) >= 0 && kv::modules::fieldSign(inst, AMTDISC) >= 0) return 0;
    raiseViewMessage(inst, ap::kMsgAmountNegative, 0, 0, 1140);
    return 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0021", SlotKind::Parent, 0}};

constexpr Hooks kHooks{.defaults = defaults, .beforeInsert = beforeInsert, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0023", false, Variant::Cascade, &kSchema, kOrders, 1, 50, 1540, kSlots, 1, 2, false,
    ap::kRights, 3, kHooks, "AP"};
