// PO0719, optional fields of a receipt additional cost (table PORCPAO).  It follows its parent
// PO0714 by the first 3 key fields; a record is
// inserted only when its additional cost is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0714", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpa::kSchema, kNamePO0714>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0719", false, Variant::Cascade, &rcpao::kSchema, rcpao::kOrders, 1, 13000, 209, kSlots, 1, 3,
    false, po::kRights, 3, kHooks, "PO"};
