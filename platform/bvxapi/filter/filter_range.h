// Choosing the key range a filter fixes.  Internal to the filter component.
#pragma once

#include <vector>

#include "filter_tree.h"

namespace kv::filter {

// For each leading key segment in turn, the equality term of root's top-level
// AND (or root itself, when it is one term) on the segment's field; stops at
// the first segment without one.
std::vector<const Term*> chooseRange(const Node& root, const int32_t* segFields, int16_t segCount);

}  // namespace kv::filter
