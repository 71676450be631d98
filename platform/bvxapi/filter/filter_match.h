// Evaluating a compiled filter on the record its fields callbacks read.
// Internal to the filter component.
#pragma once

#include <string_view>

#include "filter_tree.h"

namespace kv::filter {

// KV_OK when node holds on the current record, KV_FILTER_NO_MATCH when not,
// or the failing status of a field read.  Never allocates.
KvStatus evaluate(const KvFilterFields& fields, const Node& node);
KvStatus evaluateTerm(const KvFilterFields& fields, const Term& term);

// The pattern match of LIKE: '*' any run of characters, '?' exactly one,
// every other character itself; with foldCase the letters A to Z match a to z
// as well.  Trailing blanks of value are not significant.
bool patternMatches(std::string_view pattern, std::string_view value, bool foldCase = false);

}  // namespace kv::filter
