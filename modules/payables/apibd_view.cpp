// AP0022, invoice distributions (table APIBD): the lines of an invoice, each
// charging an amount to an account.  A detail view with pending changes under
// AP0021: lines wait in the view's change set until the invoice header's
// Insert or Update writes them.  RecordGenerate gives the next line number of
// the invoice, counting the pending lines; a line needs its account.
#include "ap_rules.h"
#include "ap_tables.h"
#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"
#include "view_fields.h"

namespace {
using namespace kv::vt;
using namespace ap::detail;
using kv::modules::currentOp;
using kv::modules::fieldSize;
using kv::modules::fieldText;
using kv::modules::textArg;

KvStatus defaults(Instance* inst) {
    if (currentOp(inst) != KV_OP_RECORD_GENERATE) return 0;
    int64_t next = 0;
    KvStatus s = kv::modules::nextDetailNumber(inst, 2, CNTLINE, &next);
    if (s != 0) return inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
    decFromScaled(fieldPtr(inst, CNTLINE), fieldSize(inst, CNTLINE), next);
    return 0;
}

KvStatus refuseBlankAccount(Instance* inst) {
    const std::string line = ap::numberText(fieldPtr(inst, CNTLINE), fieldSize(inst, CNTLINE));
    return raiseViewMessage(inst, ap::kMsgAccountBlank, textArg(line), 0, 1140);
}

KvStatus beforePut(Instance* inst, int32_t field, const void* value, int16_t size, int validate) {
    if (field != IDGLACCT || !validate) return 0;
    const auto* c = static_cast<const unsigned char*>(value);
    for (int16_t i = 0; i < size; ++i)
        if (c[i] != ' ' && c[i] != 0) return 0;
    return refuseBlankAccount(inst);
}

int recordCheck(Instance* inst) {
    if (!fieldText(inst, IDGLACCT).empty()) return 0;
    refuseBlankAccount(inst);
    return 1;
}

constexpr ComposeSlot kSlots[] = {{"AP0021", SlotKind::Parent, 0},
                                  {"AP0020", SlotKind::Parent, 0},
                                  {"AP0401", SlotKind::Child, 0}};

constexpr Hooks kHooks{.defaults = defaults, .beforePut = beforePut, .recordCheck = recordCheck};
}  // namespace

extern const ViewDefinition kViewDefinition{
    "AP0022", false, Variant::Revisions, &kSchema, kOrders, 1, 40, 1530, kSlots, 3, 2, false,
    ap::kRights, 3, kHooks, "AP"};
