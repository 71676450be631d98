// PO0703, comments of a receipt (table PORCPC).  It follows its parent
// PO0700 by the receipt key; a record is
// inserted only when its receipt is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0700", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcph::kSchema, kNamePO0700>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0703", false, Variant::Cascade, &rcpc::kSchema, rcpc::kOrders, 1, 8000, 129, kSlots, 1, 1,
    false, po::kRights, 3, kHooks, "PO"};
