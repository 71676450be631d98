// Filter text built from data (bill, order and item numbers).
//
// A value taken from a record or typed by a user is always written as one
// quoted string of the filter language (docs/filters.md): inside the quotes
// `\"` stands for a quote and `\\` for a backslash.  So a number holding a
// quote, a blank or a keyword selects that number and nothing else; no caller
// splices a value into filter text by hand.
#pragma once

#include <QString>

namespace kv::ui::filter_text {

// `"value"` with every quote and backslash escaped.
QString quoted(const QString& value);

// `FIELD = "value"`: one equality term on a field name.
QString equals(const QString& field, const QString& value);

// Terms joined with " AND " (empty terms are left out).
QString allOf(std::initializer_list<QString> terms);

// `FIELD ILIKE "*text*"`: the field holds text anywhere, without regard to
// the case of A to Z; a `*` or `?` in text works as a wildcard.
QString containsNoCase(const QString& field, const QString& text);

// `(filter) AND term`: narrows a filter that may hold OR at its top level;
// either may be empty.
QString narrowed(const QString& filter, const QString& term);

}  // namespace kv::ui::filter_text
