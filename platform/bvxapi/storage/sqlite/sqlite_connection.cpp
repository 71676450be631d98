// The SQLite backend: connection setup, prepared statements and the mapping
// of SQLite result codes onto the storage failures.
#include "storage/sqlite/sqlite_connection.h"

#include <sqlite3.h>

#include "storage/field_codec.h"
#include "storage/sqlite/sqlite_dialect.h"

namespace kv::storage {

namespace {

// How long a second connection waits for another one's write lock.  Writes
// of the platform are short; a user waits this long at most before being told.
constexpr int kBusyTimeoutMs = 3000;

void fillError(sqlite3* db, int rc, BackendError& error) {
    int ext = db ? sqlite3_extended_errcode(db) : rc;
    error.code = ext;
    error.message = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    switch (ext & 0xff) {
    case SQLITE_CONSTRAINT:
        error.kind = (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
                         ? Failure::Duplicate
                         : Failure::Other;
        break;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: error.kind = Failure::Busy; break;
    default: error.kind = Failure::Other; break;
    }
}

class SqliteStatement final : public Statement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, BackendError& error)
        : db_(db), stmt_(stmt), error_(error) {}
    ~SqliteStatement() override { sqlite3_finalize(stmt_); }

    void bindNull(int i) override { sqlite3_bind_null(stmt_, i + 1); }
    void bindInt(int i, int64_t v) override { sqlite3_bind_int64(stmt_, i + 1, v); }
    void bindReal(int i, double v) override { sqlite3_bind_double(stmt_, i + 1, v); }
    void bindText(int i, const char* data, std::size_t size) override {
        sqlite3_bind_text64(stmt_, i + 1, data, size, SQLITE_STATIC, SQLITE_UTF8);
    }
    void bindBlob(int i, const void* data, std::size_t size) override {
        sqlite3_bind_blob64(stmt_, i + 1, data, size, SQLITE_STATIC);
    }
    Step step() override {
        int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return Step::Row;
        if (rc == SQLITE_DONE) return Step::Done;
        fillError(db_, rc, error_);
        return Step::Error;
    }
    void reset() override {
        sqlite3_reset(stmt_);
        // Static bindings may point at buffers that are about to go away.
        sqlite3_clear_bindings(stmt_);
    }
    bool columnIsNull(int c) override { return sqlite3_column_type(stmt_, c) == SQLITE_NULL; }
    int64_t columnInt(int c) override { return sqlite3_column_int64(stmt_, c); }
    double columnReal(int c) override { return sqlite3_column_double(stmt_, c); }
    // Bytes and length are read from the column's value, which costs one
    // column call instead of two (a browse reads some 50 columns a row).  The
    // value is unprotected: safe because a connection is used by one thread
    // at a time (NOMUTEX below), and it is read before the next step.
    std::string_view columnText(int c) override {
        sqlite3_value* v = sqlite3_column_value(stmt_, c);
        const unsigned char* p = sqlite3_value_text(v);
        const int n = sqlite3_value_bytes(v);
        return p ? std::string_view(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string_view();
    }
    std::string_view columnBlob(int c) override {
        sqlite3_value* v = sqlite3_column_value(stmt_, c);
        const void* p = sqlite3_value_blob(v);
        const int n = sqlite3_value_bytes(v);
        return p ? std::string_view(static_cast<const char*>(p), static_cast<std::size_t>(n))
                 : std::string_view();
    }
    // The class is final: the column calls below are made directly.
    void readFields(const FieldDef* fields, std::size_t count, unsigned char* record) override {
        readFieldsFrom(*this, fields, count, record);
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_;
    BackendError& error_;
};

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(sqlite3* db) : db_(db) {}
    ~SqliteConnection() override {
        finalizeAll();
        sqlite3_close_v2(db_);
    }

    const Dialect& dialect() const override { return dialect_; }

    bool execute(const std::string& sql) override {
        int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) return true;
        fillError(db_, rc, error_);
        return false;
    }
    const BackendError& lastError() const override { return error_; }
    bool inTransaction() const override { return sqlite3_get_autocommit(db_) == 0; }
    void* native() override { return db_; }
    bool configure() override {
        // WAL lets readers and one writer proceed together; FULL makes every
        // commit durable (synced) before it answers.
        static const char* const kSetup[] = {
            "PRAGMA journal_mode = WAL",
            "PRAGMA synchronous = FULL",
            "PRAGMA cache_size = -16384",  // 16 MB of page cache per link
        };
        for (const char* sql : kSetup)
            if (!execute(sql)) return false;
        return true;
    }

protected:
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        sqlite3_stmt* stmt = nullptr;
        int rc = sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size() + 1),
                                    SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) {
            fillError(db_, rc, error_);
            sqlite3_finalize(stmt);
            return nullptr;
        }
        return std::make_unique<SqliteStatement>(db_, stmt, error_);
    }

private:
    sqlite3* db_;
    SqliteDialect dialect_;
    BackendError error_;
};

}  // namespace

std::unique_ptr<Connection> openSqliteConnection(const std::string& path, bool create, BackendError& error) {
    sqlite3* db = nullptr;
    // NOMUTEX: a link is used by one thread at a time; links do not share connections.
    int rc = sqlite3_open_v2(path.c_str(), &db,
                             SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0) | SQLITE_OPEN_NOMUTEX |
                                 SQLITE_OPEN_EXRESCODE,
                             nullptr);
    if (rc != SQLITE_OK) {
        fillError(db, rc, error);
        sqlite3_close_v2(db);
        return nullptr;
    }
    sqlite3_busy_timeout(db, kBusyTimeoutMs);
    return std::make_unique<SqliteConnection>(db);
}

}  // namespace kv::storage
