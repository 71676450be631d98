// PO0699, the receipt process view (no table): with the receipt header
// (PO0700, slot 0) and lines (PO0710, slot 2) composed, Process runs the
// step named by PROCESSCMD (porcpg_process.cpp).  It has no key, so it
// answers as a placeholder to the views composed with it: they hold no key
// relation to it.
#include "view_def.h"
#include "po_schemas.h"

KvStatus porcpgProcess(kv::vt::Instance* inst);

namespace {
using namespace kv::vt;

constexpr ComposeSlot kSlots[] = {
    {"PO0700", SlotKind::Related, 0}, {"PO0695", SlotKind::Related, 0}, {"PO0710", SlotKind::Related, 0},
    {"PO0714", SlotKind::Related, 0}, {"PO0718", SlotKind::Related, 0}, {"PO0705", SlotKind::Related, 0},
    {"PO0696", SlotKind::Related, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.process = porcpgProcess;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "PO0699", true, Variant::Process, &po::rcpg::kSchema, po::rcpg::kOrders, 0, 5000, 80, kSlots, 7, 0,
    false, po::kRights, 3, kHooks, "PO"};
