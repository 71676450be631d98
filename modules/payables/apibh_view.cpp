// AP0021, invoice headers (table APIBH): one invoice, debit note or credit
// note of a vendor in a batch, with its document number, dates, amount and
// the discount or withheld amount.  Composed under AP0020 (the batch number
// is inherited) and over AP0022, whose distribution lines stay pending until
// the header's Insert or Update writes them with the header, in one
// transaction.  Checks and hooks: apibh_checks.cpp.
#include "ap_tables.h"
#include "instance.h"

namespace apibh {
KvStatus defaults(kv::vt::Instance* inst);
KvStatus beforePut(kv::vt::Instance* inst, int32_t field, const void* value, int16_t size, int validate);
KvStatus afterPut(kv::vt::Instance* inst, int32_t field, const void* value, int16_t size);
int recordCheck(kv::vt::Instance* inst);
KvStatus beforeInsert(kv::vt::Instance* inst);
KvStatus beforeUpdate(kv::vt::Instance* inst);
KvStatus beforeDelete(kv::vt::Instance* inst);
}  // namespace apibh

namespace {
using namespace kv::vt;
using namespace ap::invoice;

constexpr ComposeSlot kSlots[] = {{"AP0020", SlotKind::Parent, 0},
                                  {"AP0022", SlotKind::Child, 0},
                                  {"AP0023", SlotKind::Related, 0},
                                  {"AP0402", SlotKind::Related, 0}};

constexpr Hooks kHooks{.defaults = apibh::defaults,
                       .afterPut = apibh::afterPut,
                       .beforePut = apibh::beforePut,
                       .beforeInsert = apibh::beforeInsert,
                       .beforeUpdate = apibh::beforeUpdate,
                       .beforeDelete = apibh::beforeDelete,
                       .recordCheck = apibh::recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0021", false, Variant::Cascade, &kSchema, kOrders, 2, 30, 1520, kSlots, 4, 1, true,
    ap::kRights, 3, kHooks, "AP"};
