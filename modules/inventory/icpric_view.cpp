// IC0480, item prices (table ICPRIC): an item's price in a price list and
// currency: the cost base (field 14), the markup (30), the selling price
// (60) and the unit the price is given for (61).  Prices cannot be negative
// and the price unit must be one of the item's units; the date of the last
// change follows every write.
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
using namespace ic::price;
using kv::modules::fieldText;

int recordCheck(Instance* inst) {
    int failed = 0;
    if (fieldText(inst, CURRENCY).empty() || fieldText(inst, PRICELIST).empty()) {
        raiseViewMessage(inst, ic::kMsgPriceKeyBlank, 0, 0, 1140);
        ++failed;
    }
    if (!ic::checkItem(inst, ITEMNO)) ++failed;
    if (!ic::checkNotNegative(inst, {MARKUPCOST, MARKUP, UNITPRICE})) ++failed;
    const std::string unitName = fieldText(inst, PRICEUNIT);
    if (!unitName.empty() && failed == 0) {
        kv::modules::TableRecord u(inst->link, ic::unit::kSchema);
        u.setText(ic::unit::ITEMNO, fieldText(inst, ITEMNO));
        u.setText(ic::unit::UNIT, unitName);
        if (u.exists(0) != 0) {
            const std::string itemNumber = fieldText(inst, ITEMNO);
            raiseViewMessage(inst, ic::kMsgPriceUnit, kv::modules::textArg(unitName), kv::modules::textArg(itemNumber),
                             1140);
            ++failed;
        }
    }
    return failed;
}

KvStatus stamp(Instance* inst) {
    dateFromNumber(kv::modules::sessionDate(inst), fieldPtr(inst, DATELASTMN));
    return 0;
}

constexpr Hooks kHooks{.beforeInsert = stamp, .beforeUpdate = stamp, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0480", false, Variant::Cascade, &kSchema, kOrders, 1, 30, 1620, nullptr, 0, 0, false,
    ic::kRights, 3, kHooks, "IC"};
