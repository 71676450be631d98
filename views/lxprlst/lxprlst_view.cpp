// LX0303, the price lists of an item whose selling prices posting may
// update, with the item's default list and the lists to update.  A detail
// view with pending changes under LX0200.
#include "../view_rights.h"
#include "view_def.h"

namespace {
using namespace kv::vt;

constexpr int16_t kNoYes[] = {0, 1};
constexpr uint16_t kDefaultTexts[] = {5152, 5153};
constexpr uint16_t kUpdatedTexts[] = {5150, 5151};
constexpr Presentation kDefault{'L', 2, kNoYes, kDefaultTexts};
constexpr Presentation kUpdated{'L', 2, kNoYes, kUpdatedTexts};

constexpr uint16_t C = KV_TYPE_CHAR, I = KV_TYPE_INT16;

constexpr FieldSpec kFields[] = {
    {"ITEMNO",    C, 24, 0, 901},
    {"PRICELIST", C,  6, 0, 902},
    {"CURRENCY",  C,  3, 0, 903},
    {"PRICDESC",  C, 60, 0, 904},
    {"FMTITEMNO", C, 24, 0, 905},
    {"DEFPRLST",  I,  2, 0, 906, nullptr, &kDefault},
    {"UPDATED",   I,  2, 0, 907, nullptr, &kUpdated},
};

constexpr ViewKey kOrders[] = {{450, 3, {1, 2, 3}}};
constexpr Schema kSchema = makeSchema("LXPRLST", 3, kFields, kOrders, 1);
static_assert(kSchema.header.recordLength == 145 && kSchema.header.fieldCount == 11);

constexpr ComposeSlot kSlots[] = {{"LX0200", SlotKind::Parent, 0}};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0303", false, Variant::Revisions, &kSchema, kOrders, 1, 150, 306, kSlots, 1, 1, false,
    kv::views::kRatesRights, 2, Hooks{}};
