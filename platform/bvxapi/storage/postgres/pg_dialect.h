// SQL spelling for PostgreSQL.
//
// Column encodings (see storage/field_codec.h for the record side):
//   char              BYTEA: the field's bytes exactly (blanks, any byte);
//                     bytea compares byte by byte, the field order of char
//   unsigned          BIGINT (4-byte unsigned values need more than INTEGER)
//   int16, bool       SMALLINT;  int32  INTEGER
//   date, time        INTEGER yyyymmdd, hhmmsscc
//   real              DOUBLE PRECISION (NaN kept)
//   decimal           NUMERIC(2 * size - 1, decimals): every digit the packed
//                     field can hold, exact
// Parameters are $1, $2, ...; their types are taken from the columns they
// meet.  Pattern match: LIKE on the column without its trailing blanks, the
// filter's `*` as `%`, and `%`, `_`, `\` escaped; a `?` (one character, of
// one or more bytes) cannot be said in LIKE on bytes, see patternExact.
// Transactions: BEGIN ISOLATION LEVEL READ COMMITTED at level 1, savepoints
// below; row locks by SELECT ... FOR UPDATE.
#pragma once

#include "storage/quoted_dialect.h"

namespace kv::storage {

class PgDialect final : public QuotedDialect {
public:
    PgDialect() : QuotedDialect('$') {}
    std::string patternMatch(const std::string& column, const std::string& placeholder,
                             bool negated) const override;
    // The planner weighs the key order against the filter by its statistics;
    // nothing needs hiding.
    std::string columnNotIndexed(const std::string& name) const override { return column(name); }
    std::string columnType(int16_t fieldType, int size, int decimals) const override;
    std::string revisionType() const override { return "BIGINT NOT NULL"; }
    std::string patternValue(std::string_view filterPattern) const override;
    bool patternExact(std::string_view filterPattern) const override;
    std::string begin(int level) const override;
    std::string commit(int level) const override;
    std::string rollback(int level) const override;
    std::string afterRollback(int level) const override;
    std::string tableExistsQuery() const override;
    std::string backendName() const override { return "postgres"; }
    std::string blobType() const override { return "BYTEA"; }
    std::string rowLockClause() const override { return " FOR UPDATE"; }
    bool failureAbortsTransaction() const override { return true; }
};

}  // namespace kv::storage
