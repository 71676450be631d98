// Checks shared by the inventory views (see ic_view_checks.h).
#include "ic_view_checks.h"

#include <string>

#include "ic_rules.h"
#include "ic_tables.h"
#include "module_records.h"
#include "view_fields.h"

namespace ic {

using kv::modules::fieldText;
using kv::vt::raiseViewMessage;

// Returns true only when the field is non-blank and findItem answers 0; a blank field never
// reaches the lookup.
bool checkItem(kv::vt::Instance* inst, int field) {
    const std::string number = fieldText(inst, field);
    if (number.empty()) {
        raiseViewMessage(inst, kMsgItemBlank, 0, 0, 1140);
        return false;
    }
    kv::modules::TableRecord found(inst->link, item::kSchema);
    const KvStatus s = findItem(number, &found);
    if (s == 0) return true;
    // Only a not-found status names the number in the message; any other failing status goes to
    // raiseDbError instead.
    if (s == KV_NOT_FOUND) raiseViewMessage(inst, kMsgItemMissing, kv::modules::textArg(number), 0, 1140);
    else kv::vt::raiseDbError(inst, s);
    return false;
}

bool checkNotNegative(kv::vt::Instance* inst, std::initializer_list<int> fields) {
    for (int f : fields) {
        // Zero passes; the loop stops at the first negative field, and an empty list returns true.
        if (kv::modules::fieldSign(inst, f) >= 0) continue;
        raiseViewMessage(inst, kMsgNegative, 0, 0, 1140);
        return false;
    }
    return true;
}

}  // namespace ic
