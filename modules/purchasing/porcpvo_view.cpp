// PO0721, optional fields of a receipt vendor (table PORCPVO).  It follows its parent
// PO0718 by the first 2 key fields; a record is
// inserted only when its receipt vendor is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0718", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpv::kSchema, kNamePO0718>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0721", false, Variant::Cascade, &rcpvo::kSchema, rcpvo::kOrders, 1, 14000, 225, kSlots, 1, 2,
    false, po::kRights, 3, kHooks, "PO"};
