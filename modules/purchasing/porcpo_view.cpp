// PO0705, optional fields of a receipt (table PORCPO).  It follows its parent
// PO0700 by the receipt key; a record is
// inserted only when its receipt is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0700", SlotKind::Parent, 0},
                                  {"PO0699", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcph::kSchema, kNamePO0700>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0705", false, Variant::Cascade, &rcpo::kSchema, rcpo::kOrders, 1, 9000, 145, kSlots, 2, 1,
    false, po::kRights, 3, kHooks, "PO"};
