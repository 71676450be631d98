// PO0718, the vendors who bill a receipt: its own vendor and those of its additional costs (table PORCPV).  It follows its parent
// PO0700 by the receipt key; a record is
// inserted only when its receipt is stored. Its child PO0714 is deleted with it.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0700", SlotKind::Parent, 0},
                                  {"PO0714", SlotKind::Child, 0},
                                  {"PO0699", SlotKind::Related, 0},
                                  {"PO0721", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcph::kSchema, kNamePO0700>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0718", false, Variant::Cascade, &rcpv::kSchema, rcpv::kOrders, 1, 12000, 193, kSlots, 4, 1,
    false, po::kRights, 3, kHooks, "PO"};
