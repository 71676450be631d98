// SQL spelling for SQLite.
//
// Column encodings (see storage/field_codec.h for the byte formats):
//   char              TEXT COLLATE BINARY (byte order)
//   unsigned, int16, int32, bool, date, time   INTEGER
//   real              REAL
//   decimal           BLOB (9 bytes, byte order = numeric order)
// Pattern match: GLOB (case sensitive, `*` and `?`), with the column's
// trailing blanks removed; `[` and `]` are bracketed to stand for themselves.
// Transactions: BEGIN IMMEDIATE at level 1 (a writer takes the write lock at
// once, so two links never deadlock upgrading read locks), savepoints below.
#pragma once

#include "storage/quoted_dialect.h"

namespace kv::storage {

class SqliteDialect final : public QuotedDialect {
public:
    SqliteDialect() : QuotedDialect('?') {}
    std::string patternMatch(const std::string& column, const std::string& placeholder,
                             bool negated) const override;
    std::string columnNotIndexed(const std::string& name) const override;
    std::string columnType(int16_t fieldType, int size, int decimals) const override;
    std::string revisionType() const override { return "INTEGER NOT NULL"; }
    std::string patternValue(std::string_view filterPattern) const override;
    std::string begin(int level) const override;
    // A deferred transaction takes no write lock until it writes.
    std::string beginReading() const override { return "BEGIN DEFERRED"; }
    std::string commit(int level) const override;
    std::string rollback(int level) const override;
    std::string afterRollback(int level) const override;
    std::string tableExistsQuery() const override;
    std::string backendName() const override { return "sqlite"; }
    std::string blobType() const override { return "BLOB"; }
    // The database has one write lock, no row locks: a transaction (BEGIN
    // IMMEDIATE) holds the whole file, which is what a record lock asks for.
    std::string rowLockClause() const override { return ""; }
    bool failureAbortsTransaction() const override { return false; }
};

}  // namespace kv::storage
