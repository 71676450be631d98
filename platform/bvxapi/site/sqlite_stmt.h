// A thin RAII layer over SQLite for the site's system database: one
// connection (SqliteDb) and its prepared statements (SqliteStmt).  Values are
// always bound as parameters; SQL text never carries a value.
#ifndef KV_SITE_SQLITE_STMT_H
#define KV_SITE_SQLITE_STMT_H

#include <sqlite3.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kv::site {

class SqliteDb {
public:
    SqliteDb() = default;
    ~SqliteDb();
    SqliteDb(const SqliteDb&) = delete;
    SqliteDb& operator=(const SqliteDb&) = delete;

    // Opens path; create = may create the file.  Answers SQLITE_OK or the
    // SQLite result; errorText() says why.
    int open(const std::string& path, bool create);
    void close();
    // Runs statements without parameters (schema, transaction control).
    int exec(const char* sql);
    sqlite3* handle() const { return db_; }
    std::string errorText() const;

private:
    sqlite3* db_ = nullptr;
};

class SqliteStmt {
public:
    SqliteStmt(const SqliteDb& db, const char* sql);
    ~SqliteStmt();
    SqliteStmt(const SqliteStmt&) = delete;
    SqliteStmt& operator=(const SqliteStmt&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Parameters are numbered from 1, as in SQLite.
    SqliteStmt& bind(int index, const std::string& text);
    SqliteStmt& bind(int index, int64_t value);
    SqliteStmt& bindBlob(int index, const std::vector<unsigned char>& blob);
    SqliteStmt& bindNull(int index);
    // SQLITE_ROW, SQLITE_DONE or an error result (also when preparing failed).
    int step();
    std::string text(int column) const;
    int64_t integer(int column) const;
    std::vector<unsigned char> blob(int column) const;
    bool isNull(int column) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
    int prepareResult_ = SQLITE_OK;
};

// Begins a transaction and rolls it back unless commit() succeeded, so that
// every failure path leaves the system database as it was.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDb& db);
    ~SqliteTransaction();
    SqliteTransaction(const SqliteTransaction&) = delete;
    SqliteTransaction& operator=(const SqliteTransaction&) = delete;
    bool begun() const { return begun_; }
    int commit();

private:
    SqliteDb& db_;
    bool begun_ = false;
    bool done_ = false;
};

}  // namespace kv::site

#endif
