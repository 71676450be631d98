// Test support shared by the storage and view suites: which backend a test
// run uses, and a throwaway PostgreSQL schema per test.
//
// KESTAV_TEST_BACKEND=postgres runs a suite on the PostgreSQL server whose
// connection string KESTAV_TEST_PG gives (CTest registers the suites a second
// time with it, prefixed "pg."); without a server those tests are skipped.
// Any other value, or none, runs on SQLite.  Each test gets a schema of its
// own (search_path set through the connection string), dropped at its end.
#pragma once

#include <libpq-fe.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace kv::storage::test {

enum class TestBackend { Sqlite, Postgres, NoServer };

inline TestBackend testBackend() {
    const char* backend = std::getenv("KESTAV_TEST_BACKEND");
    if (!backend || std::string(backend) != "postgres") return TestBackend::Sqlite;
    const char* conninfo = std::getenv("KESTAV_TEST_PG");
    return conninfo && *conninfo ? TestBackend::Postgres : TestBackend::NoServer;
}

inline const char* kNoServerReason =
    "no PostgreSQL server for this run: set KESTAV_TEST_PG to a connection string";

class PgTestSchema {
public:
    // Creates the schema; conninfo() is empty (and error() tells why) when that failed.
    PgTestSchema() {
        static std::atomic<int> counter{0};
        name_ = "kvt_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
        base_ = std::getenv("KESTAV_TEST_PG");
        if (run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE; CREATE SCHEMA " + name_))
            conninfo_ = base_ + " options='-c search_path=" + name_ + "'";
    }
    ~PgTestSchema() {
        if (!conninfo_.empty()) run("DROP SCHEMA IF EXISTS " + name_ + " CASCADE");
    }
    PgTestSchema(const PgTestSchema&) = delete;
    PgTestSchema& operator=(const PgTestSchema&) = delete;

    const std::string& conninfo() const { return conninfo_; }
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

    // Runs sql on a connection of its own; false with error() set on failure.
    bool run(const std::string& sql) {
        PGconn* c = PQconnectdb(base_.c_str());
        bool ok = PQstatus(c) == CONNECTION_OK;
        if (ok) {
            PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);
            PGresult* r = PQexec(c, sql.c_str());
            ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
            PQclear(r);
        }
        if (!ok) error_ = PQerrorMessage(c);
        PQfinish(c);
        return ok;
    }

private:
    std::string name_, base_, conninfo_, error_;
};

}  // namespace kv::storage::test
