// Parsing filter text into the compiled tree (grammar in filter_parse.cpp).
// Internal to the filter component.
#pragma once

#include <string>
#include <string_view>

#include "filter_tree.h"

namespace kv::filter {

// Parse text, resolving field names and converting values through fields.
// Blank text sets empty and answers KV_OK.  On failure answers
// KV_FILTER_SYNTAX, KV_FILTER_FIELD or KV_FILTER_VALUE and sets error to
// "Filter error at position N: expected ....", N the 1-based character.
KvStatus parseFilter(std::string_view text, const KvFilterFields& fields, Node& root, bool& empty,
                     std::string& error);

}  // namespace kv::filter
