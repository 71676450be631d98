// IC0750, item units (table ICUNIT): the units an item is bought and sold
// in, each with the factor that converts one unit into stocking units
// (field 3).  A unit needs an existing item and a factor above zero; the
// stocking unit's factor is 1.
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
using namespace ic::unit;
using kv::modules::fieldText;
using kv::modules::textArg;

int recordCheck(Instance* inst) {
    int failed = 0;
    if (!ic::checkItem(inst, ITEMNO)) ++failed;
    if (!ic::checkNotBlank(inst, UNIT, ic::kMsgUnitBlank)) ++failed;
    const std::string unitName = fieldText(inst, UNIT);
    if (kv::modules::fieldSign(inst, CONVERSION) <= 0) {
        raiseViewMessage(inst, ic::kMsgConversion, textArg(unitName), 0, 1140);
        return failed + 1;
    }
    if (failed) return failed;
    kv::modules::TableRecord item(inst->link, ic::item::kSchema);
    if (ic::findItem(fieldText(inst, ITEMNO), &item) == 0 && item.text(ic::item::STOCKUNIT) == unitName &&
        kv::modules::fieldScaled(inst, CONVERSION) != 1000000) {  // 1 with 6 decimals
        raiseViewMessage(inst, ic::kMsgStockingConversion, textArg(unitName), 0, 1140);
        ++failed;
    }
    return failed;
}

constexpr Hooks kHooks{.recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0750", false, Variant::Cascade, &kSchema, kOrders, 1, 20, 1610, nullptr, 0, 0, false,
    ic::kRights, 3, kHooks, "IC"};
