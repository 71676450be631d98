// PO0714, the additional costs that a receipt vendor bills (table PORCPA).  It follows its parent
// PO0718 by the first 2 key fields (PO0700 also names its leading key fields); a record is
// inserted only when its receipt vendor is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

// Slots past the fourth are listed for the callers' compositions only.
constexpr ComposeSlot kSlots[] = {{"PO0718", SlotKind::Parent, 0},
                                  {"PO0699", SlotKind::Related, 0},
                                  {"PO0700", SlotKind::Parent, 0},
                                  {"", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0},
                                  {"PO0719", SlotKind::Related, 0},
                                  {"PO0696", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpv::kSchema, kNamePO0718>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0714", false, Variant::Cascade, &rcpa::kSchema, rcpa::kOrders, 1, 10000, 161, kSlots, 7, 2,
    false, po::kRights, 3, kHooks, "PO"};
