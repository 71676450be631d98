// The storage backend interface: what the table, record, browse and
// transaction code needs from a database engine.  SQLite (sqlite/) and
// PostgreSQL (postgres/) implement it.
//
// SQL text is built by the storage code from the Dialect of the connection;
// every operation's dialect differences live in one Dialect member (type
// names, placeholders, identifier quoting, pattern matching, transaction
// control), so the callers never test which engine they talk to.
//
// Parameters and columns are numbered from 0.  Text and blob bindings do not
// copy: the bytes must stay valid until the statement is stepped or reset.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "filter/filter_sql.h"

namespace kv::storage {

// What kind of failure the engine reported, for choosing the status.
enum class Failure {
    None,
    Duplicate,  // a unique key constraint refused the write
    Busy,       // another connection holds the lock beyond the busy or lock timeout
    Other
};

struct BackendError {
    Failure kind = Failure::None;
    int32_t code = 0;     // the engine's own code (SQLite extended result code, SQLSTATE as base-36 number)
    std::string message;  // the engine's text
};

enum class Step { Row, Done, Error };

struct FieldDef;  // field_codec.h

class Statement {
public:
    virtual ~Statement() = default;
    virtual void bindNull(int index) = 0;
    virtual void bindInt(int index, int64_t value) = 0;
    virtual void bindReal(int index, double value) = 0;
    virtual void bindText(int index, const char* data, std::size_t size) = 0;
    virtual void bindBlob(int index, const void* data, std::size_t size) = 0;
    virtual Step step() = 0;
    // Ends the current execution (releases its read snapshot); bindings are rebound by callers.
    virtual void reset() = 0;
    virtual bool columnIsNull(int column) = 0;
    virtual int64_t columnInt(int column) = 0;
    virtual double columnReal(int column) = 0;
    virtual std::string_view columnText(int column) = 0;
    virtual std::string_view columnBlob(int column) = 0;

    // Decimals: an engine with an exact numeric type stores them as numbers
    // (exactDecimals); the others as the order-keeping blob of field_codec.h.
    virtual bool exactDecimals() const { return false; }
    // A decimal in plain text ("-12.5000"), for exactDecimals engines (copied).
    virtual void bindNumeric(int /*index*/, const char* /*text*/, std::size_t /*size*/) {}
    // The column's value times 10^decimals; false when it is no number or does not fit.
    virtual bool columnNumeric(int /*column*/, int /*decimals*/, __int128& /*scaled*/) { return false; }

    // Columns 0..count-1 of the current row into their fields of record, as
    // readFieldFrom (field_codec.h) reads each.  An engine may read the row with
    // its own calls: a browse reads every column of every row through here.
    virtual void readFields(const FieldDef* fields, std::size_t count, unsigned char* record);
};

// Resets a statement when the scope that uses it ends, so that no execution
// keeps a read snapshot open between platform calls.
class StatementUse {
public:
    explicit StatementUse(Statement* s) : s_(s) {}
    ~StatementUse() {
        if (s_) s_->reset();
    }
    StatementUse(const StatementUse&) = delete;
    StatementUse& operator=(const StatementUse&) = delete;
    Statement* operator->() const { return s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    Statement* s_;
};

// SQL spelling of one engine.  The filter part (column, placeholder,
// patternMatch) is what filterToSql renders with.
class Dialect : public kv::SqlDialect {
public:
    virtual std::string table(const std::string& name) const = 0;
    // A column reference that the engine must not choose an index by: filter
    // terms of a key-bounded browse query, where the key bound has to drive
    // the index (else each block would rescan the range from its start).
    virtual std::string columnNotIndexed(const std::string& name) const = 0;
    // Column type of a field (KvFieldType, size, decimals), with its collation for text.
    virtual std::string columnType(int16_t fieldType, int size, int decimals) const = 0;
    // The type of the hidden revision column.
    virtual std::string revisionType() const = 0;
    // A pattern text of the filter language as the engine's pattern operand.
    virtual std::string patternValue(std::string_view filterPattern) const = 0;
    // Transaction control for nesting level `level` (1 = outermost).
    virtual std::string begin(int level) const = 0;
    // The outermost level for a session that may not change data: it must
    // not hold a lock that blocks other sessions' writers.
    virtual std::string beginReading() const { return begin(1); }
    virtual std::string commit(int level) const = 0;
    virtual std::string rollback(int level) const = 0;
    // Ends level after a rollback when the engine needs it ("" when not).
    virtual std::string afterRollback(int level) const = 0;
    // Whether a table of this name exists in the database (one row when it does).
    virtual std::string tableExistsQuery() const = 0;
    virtual std::string backendName() const = 0;
    // The column type of raw bytes (the definition catalog).
    virtual std::string blobType() const = 0;
    // What a SELECT ends with to lock the rows it reads until the transaction
    // ends ("" when the engine has no row locks).
    virtual std::string rowLockClause() const = 0;
    // Whether a failing statement ends the open transaction, so that a write
    // that may meet a duplicate key must not fail (it inserts nothing instead).
    virtual bool failureAbortsTransaction() const = 0;
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual const Dialect& dialect() const = 0;
    // Run SQL without parameters or result rows (definitions, transaction control).
    virtual bool execute(const std::string& sql) = 0;
    virtual const BackendError& lastError() const = 0;
    // True while the engine holds an open transaction (the engine may end one on its own after I/O failures).
    virtual bool inTransaction() const = 0;
    virtual void* native() = 0;
    // Session settings that may write to the database (SQLite's journal
    // mode), applied once the database is known to be the one asked for, so
    // that a refused file is left as it was.
    virtual bool configure() { return true; }
    // Where document numbers are claimed (numbers.cpp): a connection whose
    // statements commit at once, beside this one's transaction, on an engine
    // where several sessions write at the same time (PostgreSQL), so that a
    // claim is seen by every other session at once; this connection itself
    // where one session at a time holds the write lock (SQLite), which orders
    // the claims already.  Null (lastError tells why) when it cannot be opened.
    virtual Connection* numbering() { return this; }

    // The prepared statement for sql, prepared once per connection and reused;
    // null when it cannot be prepared (lastError tells why).  The cache keeps
    // the kStatementCacheSize most recently used statements: every filter of
    // another shape is a statement of its own, and the engines keep each one
    // until it is released.  A statement stays valid while fewer than that
    // many others are asked for, which holds for the few that one operation
    // uses at a time.
    static constexpr std::size_t kStatementCacheSize = 256;
    Statement* statement(const std::string& sql) {
        // The statement used last asked for again (a loop of inserts or
        // updates): compared, not hashed, which costs less on long SQL.
        if (!lru_.empty() && *lru_.front() == sql) return front_;
        auto it = cache_.find(sql);
        if (it != cache_.end()) {
            lru_.splice(lru_.begin(), lru_, it->second.use);
            return front_ = it->second.statement.get();
        }
        std::unique_ptr<Statement> s = prepare(sql);
        if (!s) return nullptr;
        while (cache_.size() >= kStatementCacheSize && !lru_.empty()) {
            const std::string victim = *lru_.back();
            lru_.pop_back();
            cache_.erase(victim);
        }
        Statement* raw = s.get();
        auto placed = cache_.emplace(sql, Cached{std::move(s), {}}).first;
        lru_.push_front(&placed->first);
        placed->second.use = lru_.begin();
        return front_ = raw;
    }
    std::size_t cachedStatements() const { return cache_.size(); }
    // Forget the prepared statements (after definitions changed).
    void clearStatements() {
        lru_.clear();
        cache_.clear();
        front_ = nullptr;
    }

protected:
    virtual std::unique_ptr<Statement> prepare(const std::string& sql) = 0;
    // Statements are finalized before the engine connection closes.
    void finalizeAll() { clearStatements(); }

private:
    struct Cached {
        std::unique_ptr<Statement> statement;
        std::list<const std::string*>::iterator use;  // its place in lru_
    };
    std::unordered_map<std::string, Cached> cache_;
    std::list<const std::string*> lru_;  // keys of cache_, most recently used first
    Statement* front_ = nullptr;         // the statement of lru_.front()
};

}  // namespace kv::storage
