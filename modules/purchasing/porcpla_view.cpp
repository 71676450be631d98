// PO0695, a receipt line's share of one of the receipt's additional costs (table PORCPLA).  It follows its parent
// PO0700 by the receipt key (PO0710 also names its leading key fields); a record is
// inserted only when its receipt line is stored.
#include "po_view_support.h"

namespace {
using namespace kv::vt;
using namespace po;

constexpr ComposeSlot kSlots[] = {{"PO0700", SlotKind::Parent, 0},
                                  {"PO0710", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.beforeInsert = parentMustExist<rcpl::kSchema, kNamePO0710>;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0695", false, Variant::Cascade, &rcpla::kSchema, rcpla::kOrders, 1, 6000, 98, kSlots, 2, 1,
    false, po::kRights, 3, kHooks, "PO"};
