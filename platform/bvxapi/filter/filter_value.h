// Converting a filter value (text as written) to the storage bytes of the
// field it is compared with.  Internal to the filter component.
#pragma once

#include <string>

#include "filter_tree.h"

namespace kv::filter {

// Fill term.value (and term.op) from term.literal, term.written and the
// field's type, size and decimals.  Answers KV_OK, or KV_FILTER_VALUE with
// what was expected in message (without the position).
KvStatus convertValue(Term& term, std::string& message);

}  // namespace kv::filter
