// LX0301, the purchase orders of a freight bill: one record per order with
// its date, vendor name and the sums of its lines, all filled by the entry
// screen.  Composed under LX0300 and over LX0302.
#include "../view_rights.h"
#include "view_def.h"

namespace {
using namespace kv::vt;

constexpr uint16_t C = KV_TYPE_CHAR, D = KV_TYPE_DATE, N = KV_TYPE_DECIMAL;

constexpr FieldSpec kFields[] = {
    {"FREIGHTNO",  C, 24, 0, 681},
    {"PONUMBER",   C, 22, 0, 682},
    {"POCOST",     N, 10, 3, 683},
    {"PODATE",     D,  5, 0, 684},
    {"POVOLUME",   N, 10, 4, 685},
    {"POWEIGHT",   N, 10, 4, 686},
    {"POVENDNAME", C, 60, 0, 687},
    {"POCHARGES",  N, 10, 3, 688},
    {"PODUTY",     N, 10, 3, 689},
    {"POINSUR",    N, 10, 3, 690},
    {"POEXCISE",   N, 10, 3, 691},
    {"POAMOUNT",   N, 10, 3, 692},
    {"POFREIGHT",  N, 10, 3, 693},
};

constexpr ViewKey kOrders[] = {{370, 2, {1, 2}}};
constexpr Schema kSchema = makeSchema("LXFBH", 2, kFields, kOrders, 1);
static_assert(kSchema.header.recordLength == 225 && kSchema.header.fieldCount == 17);

constexpr ComposeSlot kSlots[] = {{"LX0300", SlotKind::Parent, 0}, {"LX0302", SlotKind::Child, 0}};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0301", false, Variant::Cascade, &kSchema, kOrders, 1, 70, 2065, kSlots, 2, 1, true,
    kv::views::kFreightBillRights, 3, Hooks{}};
