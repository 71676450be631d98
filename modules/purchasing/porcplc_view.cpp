// PO0717, comments of a receipt line (table PORCPLC).  It follows its parent
// PO0710 by the first 2 key fields; a record is
// inserted only when its receipt line is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0710", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpl::kSchema, kNamePO0710>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0717", false, Variant::Cascade, &rcplc::kSchema, rcplc::kOrders, 1, 11000, 177, kSlots, 1, 2,
    false, po::kRights, 3, kHooks, "PO"};
