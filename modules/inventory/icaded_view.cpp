// IC0110, inventory adjustment lines (table ICADED): per line an item and
// location, the adjustment type (1 quantity increase, 2 quantity decrease,
// 3 cost adjustment), the quantity, the amount (field 10) and the account
// that receives it (field 12).  A detail view with pending changes under
// IC0120: lines wait in the view's change set until the header's Insert or
// Update writes them.  RecordGenerate gives the next line number; Process
// checks the item and its location and fills the item's description and
// stocking unit into the line.
#include <iterator>
#include <string>

#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::line;
using kv::modules::currentOp;
using kv::modules::fieldSize;
using kv::modules::fieldText;
using kv::modules::textArg;

KvStatus defaults(Instance* inst) {
    KvStatus status = copyInheritedSegments(inst);
    if (currentOp(inst) != KV_OP_RECORD_GENERATE) return status;
    int64_t next = 0;
    KvStatus s = kv::modules::nextDetailNumber(inst, 1, LINENO, &next);
    if (s != 0) return inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
    decFromScaled(fieldPtr(inst, LINENO), fieldSize(inst, LINENO), next);
    return status;
}

// The item exists and is kept at the line's location.
bool checkItemAtLocation(Instance* inst) {
    if (!ic::checkItem(inst, ITEMNO)) return false;
    if (!ic::checkNotBlank(inst, LOCATION, ic::kMsgLocationBlank)) return false;
    const std::string item = fieldText(inst, ITEMNO), where = fieldText(inst, LOCATION);
    const KvStatus s = ic::locationExists(inst->link, item, where);
    if (s == 0) return true;
    if (s == KV_NOT_FOUND) raiseViewMessage(inst, ic::kMsgLocationMissing, textArg(item), textArg(where), 1140);
    else raiseDbError(inst, s);
    return false;
}

int recordCheck(Instance* inst) {
    int failed = checkItemAtLocation(inst) ? 0 : 1;
    if (fieldText(inst, GLACCT).empty()) {
        const std::string line = std::to_string(kv::modules::fieldScaled(inst, LINENO));
        raiseViewMessage(inst, ic::kMsgAccountBlank, textArg(line), 0, 1140);
        ++failed;
    }
    const int16_t type = kv::modules::fieldInt16(inst, TRANSTYPE);
    if (type != ic::kCostAdjustment && kv::modules::fieldSign(inst, QUANTITY) <= 0) {
        raiseViewMessage(inst, ic::kMsgQuantityNeeded, 0, 0, 1140);
        ++failed;
    }
    if (!ic::checkNotNegative(inst, {QUANTITY})) ++failed;
    return failed;
}

// Process: the line's item and location are checked, and the item's
// description and stocking unit are filled in.
KvStatus process(Instance* inst) {
    if (!checkItemAtLocation(inst)) return 1140;
    kv::modules::TableRecord item(inst->link, ic::item::kSchema);
    const KvStatus s = ic::findItem(fieldText(inst, ITEMNO), &item);
    if (s != 0) return raiseDbError(inst, s);
    kv::modules::setFieldText(inst, ITEMDESC, item.text(ic::item::DESC));
    kv::modules::setFieldText(inst, UNIT, item.text(ic::item::STOCKUNIT));
    return 0;
}

// The screen composes the lines with the header, six empty places and the
// line optional fields.
constexpr ComposeSlot kSlots[] = {{"IC0120", SlotKind::Parent, 0}, {"", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0},      {"", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0},      {"", SlotKind::Related, 0},
                                  {"", SlotKind::Related, 0},      {"IC0115", SlotKind::Child, 0}};

constexpr int kSlotCount = static_cast<int>(std::size(kSlots));
static_assert(kSlotCount <= kMaxSlots, "an instance keeps every composition place of the lines");

constexpr Hooks kHooks{.defaults = defaults, .process = process, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0110", false, Variant::Revisions, &kSchema, kOrders, 1, 60, 1650, kSlots, kSlotCount, 1, false,
    ic::kRights, 3, kHooks, "IC"};
