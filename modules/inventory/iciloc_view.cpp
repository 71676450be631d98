// IC0290, item location costs (table ICILOC): per item and location the
// quantity on hand, the total cost and the standard (20), most recent (28),
// last (29), average (30) and replacement (31) costs.  Insert, Update and
// Delete are held as pending changes of the instance; Post writes them in
// one transaction (and a Read sees the instance's own pending changes).
// Adjustments (IC0120) change the quantity, total and average cost directly.
#include "ic_rules.h"
#include "ic_tables.h"
#include "ic_view_checks.h"
#include "instance.h"

namespace {
using namespace kv::vt;
using namespace ic::location;

int recordCheck(Instance* inst) {
    int failed = 0;
    if (!ic::checkItem(inst, ITEMNO)) ++failed;
    if (!ic::checkNotBlank(inst, LOCATION, ic::kMsgLocationBlank)) ++failed;
    if (!ic::checkNotNegative(inst, {TOTALCOST, STDCOST, RECENTCOST, LASTCOST, AVGCOST, REPLCOST})) ++failed;
    return failed;
}

constexpr Hooks kHooks{.recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "IC0290", false, Variant::Revisions, &kSchema, kOrders, 1, 40, 1630, nullptr, 0, 0, false,
    ic::kRights, 3, kHooks, "IC"};
