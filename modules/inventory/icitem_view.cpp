// IC0310, items (table ICITEM): the item number as users write it (field 1),
// its unformatted number (field 7, letters and digits only, derived on every
// write and the key of order 3 through which the other modules find items),
// description, category, stocking unit (field 11), weight and default price
// list.  Everybody reads items; the view refuses an item without a number or
// a stocking unit.
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ic::item;

KvStatus beforeWrite(Instance* inst) {
    kv::modules::setFieldText(inst, UNFMTITEM, ic::unformatted(kv::modules::fieldText(inst, ITEMNO)));
    if (kv::modules::fieldInt16(inst, INACTIVE) == 0) dateFromNumber(0, fieldPtr(inst, DATEINACT));
    else if (dateToNumber(fieldPtr(inst, DATEINACT)) == 0)
        dateFromNumber(kv::modules::sessionDate(inst), fieldPtr(inst, DATEINACT));
    return 0;
}

int recordCheck(Instance* inst) {
    int failed = 0;
    if (ic::unformatted(kv::modules::fieldText(inst, ITEMNO)).empty()) {
        raiseViewMessage(inst, ic::kMsgItemBlank, 0, 0, 1140);
        ++failed;
    }
    if (!ic::checkNotBlank(inst, STOCKUNIT, ic::kMsgStockUnitBlank)) ++failed;
    if (!ic::checkNotNegative(inst, {UNITWGT})) ++failed;
    return failed;
}

constexpr Hooks kHooks{.beforeInsert = beforeWrite, .beforeUpdate = beforeWrite, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0310", false, Variant::Cascade, &kSchema, kOrders, 4, 10, 1600, nullptr, 0, 0, false,
    ic::kRights, 3, kHooks, "IC"};
