// SQL spelling for SQLite (the encodings are listed in sqlite_dialect.h).
#include "storage/sqlite/sqlite_dialect.h"

#include "kestav/view.h"

namespace kv::storage {

// The unary plus keeps the value and its collation but hides the column from
// the index choice.
std::string SqliteDialect::columnNotIndexed(const std::string& name) const {
    std::string out(1, '+');
    out += quoted(name);
    return out;
}

std::string SqliteDialect::patternMatch(const std::string& column, const std::string& placeholder,
                                        bool negated) const {
    return "(rtrim(" + column + ", ' ') " + (negated ? "NOT GLOB " : "GLOB ") + placeholder + ")";
}

// `*` and `?` keep their meaning; `[` and `]` would open character classes
// in GLOB and are bracketed to stand for themselves.  Like the filter's own
// matcher, only the column's trailing blanks are dropped, not the pattern's.
// GLOB's `?` is one UTF-8 character, as the filter's own matcher reads one.
std::string SqliteDialect::patternValue(std::string_view p) const {
    std::string out;
    for (char c : p) {
        if (c == '[' || c == ']')
            out += std::string("[") + c + "]";
        else
            out += c;
    }
    return out;
}

std::string SqliteDialect::columnType(int16_t fieldType, int /*size*/, int /*decimals*/) const {
    switch (fieldType) {
    case KV_TYPE_CHAR: return "TEXT COLLATE BINARY NOT NULL";
    case KV_TYPE_REAL: return "REAL";  // NaN has no REAL value in SQLite and is stored as NULL
    case KV_TYPE_DECIMAL: return "BLOB NOT NULL";
    default: return "INTEGER NOT NULL";
    }
}

std::string SqliteDialect::begin(int level) const {
    return level == 1 ? "BEGIN IMMEDIATE" : "SAVEPOINT kv_level_" + std::to_string(level);
}
std::string SqliteDialect::commit(int level) const {
    return level == 1 ? "COMMIT" : "RELEASE kv_level_" + std::to_string(level);
}
std::string SqliteDialect::rollback(int level) const {
    return level == 1 ? "ROLLBACK" : "ROLLBACK TO kv_level_" + std::to_string(level);
}
// ROLLBACK TO leaves the savepoint on the stack; releasing it closes the level.
std::string SqliteDialect::afterRollback(int level) const {
    return level == 1 ? "" : "RELEASE kv_level_" + std::to_string(level);
}

std::string SqliteDialect::tableExistsQuery() const {
    return "SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1 COLLATE NOCASE";
}

}  // namespace kv::storage
