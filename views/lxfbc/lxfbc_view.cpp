// LX0300, the freight bill header: one record per freight bill with its
// charges, the vendor of each charge, the distribution basis and the
// shipment's totals.  The view adds nothing to the template but its tables:
// the entry screen checks and computes; the view stores.
#include "../view_rights.h"
#include "view_def.h"

namespace {
using namespace kv::vt;

constexpr int16_t kNoYes[] = {0, 1};
constexpr uint16_t kPostedTexts[] = {5060, 5061};
// Distribution bases: 0 volume, 1 weight, 2 stock quantity, 3 extended cost.
constexpr int16_t kBases[] = {0, 1, 2, 3};
constexpr uint16_t kBasisTexts[] = {5062, 5063, 5065, 5066};
constexpr Presentation kPosted{'L', 2, kNoYes, kPostedTexts};
constexpr Presentation kBasis{'L', 4, kBases, kBasisTexts};
constexpr Presentation kFreightNoMask{'M', 1, nullptr, nullptr, nullptr, 5064};

constexpr uint16_t C = KV_TYPE_CHAR, D = KV_TYPE_DATE, N = KV_TYPE_DECIMAL, I = KV_TYPE_INT16;

constexpr FieldSpec kFields[] = {
    // name          type size dec descr
    {"FREIGHTNO",  C, 24, 0, 701, nullptr, &kFreightNoMask},
    {"POSTED",     I,  2, 0, 702, nullptr, &kPosted},
    {"DESC",       C, 60, 0, 703},
    {"FREIGHTDT",  D,  5, 0, 704},
    {"FRGHTVEND",  C, 12, 0, 705},
    {"DUTYVEND",   C, 12, 0, 706},
    {"INSURVEND",  C, 12, 0, 707},
    {"EXCISEVEND", C, 12, 0, 708},
    {"WARFVEND",   C, 12, 0, 709},
    {"DELIVEND",   C, 12, 0, 710},
    {"MISCVEND",   C, 12, 0, 711},
    {"FREIGHTAMT", N, 10, 3, 712},
    {"EXTRAAMT",   N, 10, 3, 713},
    {"DISTTYPE",   I,  2, 0, 714, nullptr, &kBasis},
    {"TOTWGT",     N, 10, 4, 715},
    {"TOTVOL",     N, 10, 4, 716},
    {"INSURANCE",  N, 10, 3, 717},
    {"EXCISE",     N, 10, 3, 718},
    {"DELIVAMT",   N, 10, 3, 719},
    {"TOTFRGHT",   N, 10, 3, 720},
    {"TOTCHRGS",   N, 10, 3, 721},
    {"TOTAMT",     N, 10, 3, 722},
    {"ALLPOCHGS",  N, 10, 3, 723},
    {"ALLPOFRGT",  N, 10, 3, 724},
    {"ALLPOAMT",   N, 10, 3, 725},
    {"ALLPOVOL",   N, 10, 4, 726},
    {"ALLPOWGT",   N, 10, 4, 727},
    {"WARFAMT",    N, 10, 3, 728},
};

constexpr ViewKey kOrders[] = {{360, 1, {1}}};
constexpr Schema kSchema = makeSchema("LXFBC", 1, kFields, kOrders, 1);
static_assert(kSchema.header.recordLength == 361 && kSchema.header.fieldCount == 32);

constexpr ComposeSlot kSlots[] = {{"LX0301", SlotKind::Child, 0}};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0300", false, Variant::Cascade, &kSchema, kOrders, 1, 60, 17, kSlots, 1, 0, false,
    kv::views::kFreightBillRights, 3, Hooks{}};
