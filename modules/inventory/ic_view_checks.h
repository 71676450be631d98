// Checks that several inventory views make on their current record, each
// raising its refusal on the view (application IC) when it fails.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "instance.h"
#include "view_fields.h"

namespace ic {

// The item named by the unformatted number in field exists; raises 1101 or 1100.
bool checkItem(kv::vt::Instance* inst, int field);

// The decimal fields are not negative; raises 1121 once.
bool checkNotNegative(kv::vt::Instance* inst, std::initializer_list<int> fields);

// The char field is not blank; raises message (with no argument) when it is
// (the same check as the payables views make).
using kv::modules::checkNotBlank;

}  // namespace ic
