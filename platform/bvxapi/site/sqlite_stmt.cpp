// The RAII layer over SQLite used by the site's system database.
#include "site/sqlite_stmt.h"

namespace kv::site {

SqliteDb::~SqliteDb() { close(); }

int SqliteDb::open(const std::string& path, bool create) {
    // Reopening first closes the current connection, so one SqliteDb holds at most one handle.
    close();
    // FULLMUTEX lets the connection be shared between threads, with SQLite serializing the calls.
    int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX | (create ? SQLITE_OPEN_CREATE : 0);
    int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
    if (rc != SQLITE_OK) return rc;
    // Several sessions and lxadmin may use one site at once: wait for a
    // writer instead of failing at once.
    sqlite3_busy_timeout(db_, 5000);
    // With extended codes, step answers SQLITE_CONSTRAINT_PRIMARYKEY, which Site::addUser tests to
    // report a duplicate user.
    sqlite3_extended_result_codes(db_, 1);
    return SQLITE_OK;
}

void SqliteDb::close() {
    // sqlite3_close_v2 defers the real close until the outstanding statements are finalized.
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
}

int SqliteDb::exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

std::string SqliteDb::errorText() const {
    return db_ ? sqlite3_errmsg(db_) : "the database is not open";
}

SqliteStmt::SqliteStmt(const SqliteDb& db, const char* sql) {
    // Without a handle, SQLITE_MISUSE is kept as the result; step answers the stored result later,
    // so callers only need to check what step answers.
    prepareResult_ = db.handle() ? sqlite3_prepare_v2(db.handle(), sql, -1, &stmt_, nullptr)
                                 : SQLITE_MISUSE;
    if (prepareResult_ != SQLITE_OK) {
        // On failure the statement pointer is null or unusable; finalize accepts null, and stmt_
        // is cleared so the binds do nothing.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

SqliteStmt::~SqliteStmt() { sqlite3_finalize(stmt_); }

SqliteStmt& SqliteStmt::bind(int index, const std::string& text) {
    if (stmt_)
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    return *this;
}

SqliteStmt& SqliteStmt::bind(int index, int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, index, value);
    return *this;
}

SqliteStmt& SqliteStmt::bindBlob(int index, const std::vector<unsigned char>& blob) {
    if (stmt_)
        sqlite3_bind_blob(stmt_, index, blob.data(), static_cast<int>(blob.size()),
                          SQLITE_TRANSIENT);
    return *this;
}

SqliteStmt& SqliteStmt::bindNull(int index) {
    if (stmt_) sqlite3_bind_null(stmt_, index);
    return *this;
}

int SqliteStmt::step() { return stmt_ ? sqlite3_step(stmt_) : prepareResult_; }

std::string SqliteStmt::text(int column) const {
    // The text is fetched before its byte count, as SQLite requires; a NULL column gives an empty
    // string.
    const unsigned char* p = sqlite3_column_text(stmt_, column);
    return p ? std::string(reinterpret_cast<const char*>(p),
                           static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
             : std::string();
}

int64_t SqliteStmt::integer(int column) const { return sqlite3_column_int64(stmt_, column); }

std::vector<unsigned char> SqliteStmt::blob(int column) const {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    // A zero-length blob may come back as a null pointer, which gives an empty vector like NULL
    // does.
    return p ? std::vector<unsigned char>(p, p + sqlite3_column_bytes(stmt_, column))
             : std::vector<unsigned char>();
}

bool SqliteStmt::isNull(int column) const {
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

SqliteTransaction::SqliteTransaction(SqliteDb& db) : db_(db) {
    // IMMEDIATE takes the write lock now, so a concurrent writer waits on the
    // busy timeout here instead of failing half way through.
    begun_ = db_.exec("BEGIN IMMEDIATE") == SQLITE_OK;
}

SqliteTransaction::~SqliteTransaction() {
    // Rolls back whenever the transaction began and no commit succeeded, including after a failed
    // commit.
    if (begun_ && !done_) db_.exec("ROLLBACK");
}

int SqliteTransaction::commit() {
    int rc = db_.exec("COMMIT");
    if (rc == SQLITE_OK) done_ = true;
    return rc;
}

}  // namespace kv::site
