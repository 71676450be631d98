// SQL spelling for PostgreSQL (the encodings are listed in pg_dialect.h).
#include "storage/postgres/pg_dialect.h"

#include "kestav/view.h"

namespace kv::storage {

// rtrim of bytea takes the bytes to remove as bytea: one blank.
std::string PgDialect::patternMatch(const std::string& column, const std::string& placeholder,
                                    bool negated) const {
    return "(rtrim(" + column + ", '\\x20'::bytea) " + (negated ? "NOT LIKE " : "LIKE ") +
           placeholder + ")";
}

// LIKE on bytea matches byte by byte, where the filter's `?` is one
// character of one to four bytes: a pattern with `?` is widened (`?` as `%`,
// see patternExact) and the filter tests the records the query answers.  A
// pattern without `?` matches the same UTF-8 text byte by byte as character
// by character.
bool PgDialect::patternExact(std::string_view p) const { return p.find('?') == std::string_view::npos; }

std::string PgDialect::patternValue(std::string_view p) const {
    std::string out;
    for (char c : p) {
        switch (c) {
        case '*': out += '%'; break;
        case '?': out += '%'; break;
        case '%':
        case '_':
        case '\\':
            out += '\\';
            out += c;
            break;
        default: out += c;
        }
    }
    return out;
}

std::string PgDialect::columnType(int16_t fieldType, int size, int decimals) const {
    switch (fieldType) {
    case KV_TYPE_CHAR: return "BYTEA NOT NULL";
    case KV_TYPE_UNSIGNED: return "BIGINT NOT NULL";
    case KV_TYPE_INT16:
    case KV_TYPE_BOOL: return "SMALLINT NOT NULL";
    case KV_TYPE_REAL: return "DOUBLE PRECISION";
    case KV_TYPE_DECIMAL:
        return "NUMERIC(" + std::to_string(2 * size - 1) + ", " + std::to_string(decimals) + ") NOT NULL";
    default: return "INTEGER NOT NULL";  // int32, date, time
    }
}

std::string PgDialect::begin(int level) const {
    return level == 1 ? "BEGIN ISOLATION LEVEL READ COMMITTED"
                      : "SAVEPOINT kv_level_" + std::to_string(level);
}
std::string PgDialect::commit(int level) const {
    return level == 1 ? "COMMIT" : "RELEASE SAVEPOINT kv_level_" + std::to_string(level);
}
std::string PgDialect::rollback(int level) const {
    return level == 1 ? "ROLLBACK" : "ROLLBACK TO SAVEPOINT kv_level_" + std::to_string(level);
}
// ROLLBACK TO keeps the savepoint; releasing it closes the level.
std::string PgDialect::afterRollback(int level) const {
    return level == 1 ? "" : "RELEASE SAVEPOINT kv_level_" + std::to_string(level);
}

std::string PgDialect::tableExistsQuery() const {
    return "SELECT 1 FROM pg_catalog.pg_tables WHERE schemaname = current_schema() AND "
           "upper(tablename) = upper($1)";
}

}  // namespace kv::storage
