// IC0120, inventory adjustment headers (table ICADEH): a numbered adjustment
// (internal sequence number, field 1, and adjustment number, field 3) with
// its date, description, reference, status and the count and amount of its
// lines.  Composed over IC0110, whose lines stay pending until the header's
// Insert or Update writes them with the header, in one transaction.
//
// Field 11 decides what Insert does: "1" posts the adjustment at once (its
// lines change the location costs, status 2 posted), "0" keeps it entered
// (status 1) until Process posts it.  Behaviour: icadeh_posting.cpp.
#include "ic_tables.h"
#include "instance.h"

namespace icadeh {
KvStatus defaults(kv::vt::Instance* inst);
int recordCheck(kv::vt::Instance* inst);
KvStatus beforeInsert(kv::vt::Instance* inst);
KvStatus beforeUpdate(kv::vt::Instance* inst);
KvStatus beforeDelete(kv::vt::Instance* inst);
KvStatus process(kv::vt::Instance* inst);
}  // namespace icadeh

namespace {
using namespace kv::vt;
using namespace ic::adjustment;

constexpr ComposeSlot kSlots[] = {{"IC0110", SlotKind::Child, 0}, {"IC0125", SlotKind::Related, 0}};

constexpr Hooks kHooks{.defaults = icadeh::defaults,
                       .beforeInsert = icadeh::beforeInsert,
                       .beforeUpdate = icadeh::beforeUpdate,
                       .beforeDelete = icadeh::beforeDelete,
                       .process = icadeh::process,
                       .recordCheck = icadeh::recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0120", false, Variant::Cascade, &kSchema, kOrders, 2, 50, 1640, kSlots, 2, 0, true,
    ic::kRights, 3, kHooks, "IC"};
