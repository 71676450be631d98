// Writing a compiled filter back as filter text, whole or split into the part
// the database evaluates and the residual part.  Internal to the filter component.
#pragma once

#include <string>
#include <vector>

#include "filter_tree.h"

namespace kv::filter {

// The stored column of a field, "" when the database may not evaluate terms on it.
std::string columnOf(const KvFilterFields& fields, int32_t field);

// True when every term under node is on a field the database may evaluate.
bool databaseCan(const KvFilterFields& fields, const Node& node);

// The top-level conjuncts of root divided between the database and the residual.
struct Split {
    std::vector<const Node*> database;
    std::vector<const Node*> residual;
};
Split splitFilter(const KvFilterFields& fields, const Node& root);

// Normalised text of node: upper-case names, one blank around operators and
// keywords, values quoted as written, parentheses only where a nested list needs them.
std::string renderText(const Node& node);

// The conjunction of nodes as text (empty for none).
std::string renderConjunction(const std::vector<const Node*>& nodes);

}  // namespace kv::filter
