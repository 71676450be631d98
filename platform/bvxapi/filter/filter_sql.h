// Rendering a compiled filter's database part as SQL, for the storage backends.
//
// The filter module owns the filter tree; each backend supplies a dialect
// that names columns, numbers placeholders and spells the pattern match.
// Values never enter the SQL text: every value becomes a bound parameter,
// carried in the field's own storage format, which the backend then encodes
// exactly as it encodes that column.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "kestav/filter.h"
#include "kestav/view.h"

namespace kv {

struct SqlParam {
    int16_t type = 0;      // field type of the compared column
    int16_t size = 0;
    int16_t decimals = 0;
    std::string bytes;     // the value in the field's storage format (size bytes)
    bool pattern = false;  // a pattern text (the filter language's wildcards), not a field value
};

class SqlDialect {
public:
    virtual ~SqlDialect() = default;
    // A column reference for a stored field name (quoted as the dialect needs).
    virtual std::string column(const std::string& name) const = 0;
    // The placeholder of the index-th parameter (0-based).
    virtual std::string placeholder(std::size_t index) const = 0;
    // A pattern match of a column (trailing blanks not significant) against a
    // pattern placeholder; the pattern uses the filter language's wildcards.
    virtual std::string patternMatch(const std::string& column, const std::string& placeholder,
                                     bool negated) const = 0;
    // Whether patternMatch matches exactly this pattern.  When not, the
    // dialect's pattern selects more (never fewer) records than the pattern
    // does: a LIKE term is written widened, a NOT LIKE term as true, and the
    // filter then counts as not wholly expressed, so that its records are
    // tested with the filter itself as well.
    virtual bool patternExact(std::string_view /*pattern*/) const { return true; }
};

// The database part of filter as a SQL boolean expression; params receives its
// values in placeholder order.  Answers "" when the database can evaluate
// nothing of it.  When whole is given it is set to true when the SQL expresses
// the entire filter (no residual part).
// The values are appended to params and numbered from params.size(), so that a
// caller may bind parameters of its own before them.
std::string filterToSql(const KvFilter* filter, const SqlDialect& dialect,
                        std::vector<SqlParam>& params, bool* whole = nullptr);

// Callbacks that compile a filter against a table's stored fields (no view):
// names are table field names, values are read from *record, which the caller
// points at the record to test.
struct TableFilterFields {
    const KvFieldEntry* fields = nullptr;
    int fieldCount = 0;
    const unsigned char* record = nullptr;
    KvFilterFields callbacks() ;
};

}  // namespace kv
