// PO0696, the taxes of a receipt additional cost (table PORCPAT).  It follows its parent
// PO0714 by the first 3 key fields (PO0718, PO0700 also name its leading key fields); a record is
// inserted only when its additional cost is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

// Slots past the fourth are listed for the callers' compositions only.
constexpr ComposeSlot kSlots[] = {{"PO0714", SlotKind::Parent, 0},
                                  {"PO0718", SlotKind::Parent, 0},
                                  {"PO0700", SlotKind::Parent, 0},
                                  {"PO0699", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpa::kSchema, kNamePO0714>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0696", false, Variant::Cascade, &rcpat::kSchema, rcpat::kOrders, 1, 7000, 113, kSlots, 5, 3,
    false, po::kRights, 3, kHooks, "PO"};
