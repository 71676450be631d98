// The PostgreSQL backend through libpq: connection setup, prepared statements
// and the mapping of SQLSTATEs onto the storage failures.
//
// Wire formats: results come in binary (integers big-endian of 2, 4 or 8
// bytes, float8 big-endian, bytea and text as their bytes, numeric as
// ndigits, weight, sign, dscale and base-10000 digits, each a big-endian
// 16-bit word).  Parameters go as text for numbers (the server reads them
// into the column's type, so one binding serves smallint, integer, bigint
// and numeric columns alike) and as binary for bytes and text.
//
// A failed statement aborts a PostgreSQL transaction, where SQLite only
// fails the statement.  Statements that fail for ordinary reasons inside a
// transaction (UPDATE, DELETE and locking reads: lock timeouts, duplicates
// of a secondary key) therefore run under a statement savepoint, so that a
// failure leaves the transaction as it was before the statement.  INSERT
// reports duplicates without failing (ON CONFLICT DO NOTHING).  Any other
// statement that fails inside a transaction rolls the whole transaction
// back, which the link reports as a transaction the engine ended.
#include "storage/postgres/pg_connection.h"

#include <libpq-fe.h>

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "storage/links.h"
#include "storage/postgres/pg_dialect.h"

namespace kv::storage {

namespace {

// SQLSTATE "55P03" as one number for KvDbError::code: its five characters
// read as base-36 digits.
int32_t sqlstateCode(const char* state) {
    int32_t code = 0;
    for (int i = 0; state && i < 5 && state[i]; ++i) {
        const char c = state[i];
        code = code * 36 + (c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0);
    }
    return code;
}

// libpq's text on one line: its line breaks and tabs as single blanks.
std::string trimmed(const char* text) {
    std::string s;
    for (const char* p = text ? text : ""; *p; ++p) {
        const bool blank = *p == '\n' || *p == '\t' || *p == ' ';
        if (!blank) s += *p;
        else if (!s.empty() && s.back() != ' ') s += ' ';
    }
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

void fillError(PGconn* conn, const PGresult* res, BackendError& error) {
    const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
    error.code = sqlstateCode(state);
    const char* primary = res ? PQresultErrorField(res, PG_DIAG_MESSAGE_PRIMARY) : nullptr;
    error.message = trimmed(primary ? primary : PQerrorMessage(conn));
    const std::string s = state ? state : "";
    if (s == "23505")
        error.kind = Failure::Duplicate;
    else if (s == "55P03" || s == "40P01" || s == "40001")  // lock timeout, deadlock, serialization
        error.kind = Failure::Busy;
    else
        error.kind = Failure::Other;
}

bool inTransaction(PGconn* conn) {
    const PGTransactionStatusType t = PQtransactionStatus(conn);
    return t == PQTRANS_INTRANS || t == PQTRANS_INERROR;
}

// Runs sql without parameters; true when it succeeded.
bool run(PGconn* conn, const char* sql) {
    PGresult* r = PQexec(conn, sql);
    const ExecStatusType s = PQresultStatus(r);
    PQclear(r);
    return s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
}

uint16_t be16(const char* p) {
    return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) << 8 | static_cast<unsigned char>(p[1]));
}

uint64_t beN(const char* p, int n) {
    uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

constexpr int kParamRoom = 32;  // a number's text: 19 digits, sign, point, exponent

class PgStatement final : public Statement {
public:
    PgStatement(PGconn* conn, std::string name, int params, bool guarded, BackendError& error,
                std::vector<std::string>& retired)
        : conn_(conn), name_(std::move(name)), guarded_(guarded), error_(error), retired_(retired),
          values_(static_cast<std::size_t>(params), nullptr), lengths_(values_.size(), 0),
          formats_(values_.size(), 0), room_(values_.size()) {}
    // The server keeps a prepared statement until it is deallocated: the
    // connection does that for the retired ones before it prepares the next.
    // Names are never reused, so a dropped table's statements are simply not
    // used again.
    ~PgStatement() override {
        PQclear(result_);
        retired_.push_back(name_);
    }

    void bindNull(int i) override { set(i, nullptr, 0, 0); }
    void bindInt(int i, int64_t v) override {
        char* p = room(i);
        auto r = std::to_chars(p, p + kParamRoom - 1, v);
        *r.ptr = '\0';
        set(i, p, static_cast<int>(r.ptr - p), 0);
    }
    void bindReal(int i, double v) override {
        char* p = room(i);
        if (std::isnan(v)) {
            std::strcpy(p, "NaN");
        } else if (std::isinf(v)) {
            std::strcpy(p, v > 0 ? "Infinity" : "-Infinity");
        } else {
            // The shortest text that reads back as the same double.
            auto r = std::to_chars(p, p + kParamRoom - 1, v);
            *r.ptr = '\0';
        }
        set(i, p, static_cast<int>(std::strlen(p)), 0);
    }
    void bindText(int i, const char* data, std::size_t size) override {
        set(i, data ? data : "", static_cast<int>(size), 1);
    }
    void bindBlob(int i, const void* data, std::size_t size) override {
        set(i, data ? static_cast<const char*>(data) : "", static_cast<int>(size), 1);
    }
    bool exactDecimals() const override { return true; }
    void bindNumeric(int i, const char* text, std::size_t size) override {
        char* p = room(i);
        const std::size_t n = size < kParamRoom - 1 ? size : kParamRoom - 1;
        std::memcpy(p, text, n);
        p[n] = '\0';
        set(i, p, static_cast<int>(n), 0);
    }

    Step step() override {
        if (!result_) {
            if (!execute()) return Step::Error;
            rows_ = PQntuples(result_);
            row_ = 0;
        } else {
            ++row_;
        }
        return row_ < rows_ ? Step::Row : Step::Done;
    }
    void reset() override {
        PQclear(result_);
        result_ = nullptr;
        rows_ = row_ = 0;
        std::fill(values_.begin(), values_.end(), nullptr);
    }

    bool columnIsNull(int c) override { return PQgetisnull(result_, row_, c) != 0; }
    int64_t columnInt(int c) override {
        if (PQgetisnull(result_, row_, c)) return 0;
        const char* p = PQgetvalue(result_, row_, c);
        switch (PQgetlength(result_, row_, c)) {
        case 2: return static_cast<int16_t>(be16(p));
        case 4: return static_cast<int32_t>(beN(p, 4));
        case 8: return static_cast<int64_t>(beN(p, 8));
        default: return 0;
        }
    }
    double columnReal(int c) override {
        if (PQgetisnull(result_, row_, c) || PQgetlength(result_, row_, c) != 8) return 0;
        const uint64_t bits = beN(PQgetvalue(result_, row_, c), 8);
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }
    std::string_view columnText(int c) override {
        return std::string_view(PQgetvalue(result_, row_, c),
                                static_cast<std::size_t>(PQgetlength(result_, row_, c)));
    }
    std::string_view columnBlob(int c) override { return columnText(c); }
    bool columnNumeric(int c, int decimals, __int128& scaled) override {
        if (PQgetisnull(result_, row_, c) || PQgetlength(result_, row_, c) < 8) return false;
        const char* p = PQgetvalue(result_, row_, c);
        const int ndigits = static_cast<int16_t>(be16(p));
        const int weight = static_cast<int16_t>(be16(p + 2));
        const uint16_t sign = be16(p + 4);
        if ((sign != 0x0000 && sign != 0x4000) || ndigits < 0 || ndigits > 8 ||
            PQgetlength(result_, row_, c) != 8 + 2 * ndigits)
            return false;  // NaN, infinities, or more digits than a packed decimal holds
        // value = digits as one integer * 10000^(weight - ndigits + 1)
        __int128 v = 0;
        for (int i = 0; i < ndigits; ++i) v = v * 10000 + be16(p + 8 + 2 * i);
        int exponent = 4 * (weight - ndigits + 1) + decimals;
        for (; exponent > 0; --exponent) {
            v *= 10;
            if (v > static_cast<__int128>(9999999999999999999ULL)) return false;
        }
        for (; exponent < 0; ++exponent) {
            if (v % 10 != 0) return false;  // finer than the field: never so for its own column
            v /= 10;
        }
        if (v > static_cast<__int128>(9999999999999999999ULL)) return false;
        scaled = sign == 0x4000 ? -v : v;
        return true;
    }

private:
    char* room(int i) { return room_[static_cast<std::size_t>(i)].data(); }
    void set(int i, const char* value, int length, int format) {
        const auto k = static_cast<std::size_t>(i);
        values_[k] = value;
        lengths_[k] = length;
        formats_[k] = format;
    }

    bool execute() {
        const bool protect = guarded_ && PQtransactionStatus(conn_) == PQTRANS_INTRANS;
        if (protect && !run(conn_, "SAVEPOINT kv_statement")) {
            fillError(conn_, nullptr, error_);
            return false;
        }
        result_ = PQexecPrepared(conn_, name_.c_str(), static_cast<int>(values_.size()), values_.data(),
                                 lengths_.data(), formats_.data(), 1);
        const ExecStatusType s = PQresultStatus(result_);
        if (s == PGRES_TUPLES_OK || s == PGRES_COMMAND_OK) {
            if (protect && !run(conn_, "RELEASE SAVEPOINT kv_statement")) {
                fillError(conn_, nullptr, error_);
                return false;
            }
            return true;
        }
        fillError(conn_, result_, error_);
        PQclear(result_);
        result_ = nullptr;
        if (protect)
            run(conn_, "ROLLBACK TO SAVEPOINT kv_statement; RELEASE SAVEPOINT kv_statement");
        else if (PQtransactionStatus(conn_) == PQTRANS_INERROR)
            run(conn_, "ROLLBACK");  // the transaction is lost; end it (see the top of this file)
        return false;
    }

    PGconn* conn_;
    std::string name_;
    bool guarded_;
    BackendError& error_;
    std::vector<std::string>& retired_;
    std::vector<const char*> values_;
    std::vector<int> lengths_, formats_;
    std::vector<std::array<char, kParamRoom>> room_;
    PGresult* result_ = nullptr;
    int rows_ = 0, row_ = 0;
};

// Statements whose failure is an ordinary answer (see the top of this file).
bool needsGuard(const std::string& sql) {
    return sql.rfind("UPDATE", 0) == 0 || sql.rfind("DELETE", 0) == 0 ||
           sql.find(" FOR UPDATE") != std::string::npos;
}

void quietNotices(void*, const char*) {}

class PgConnection final : public Connection {
public:
    explicit PgConnection(PGconn* conn) : conn_(conn) {}
    ~PgConnection() override {
        finalizeAll();
        PQfinish(conn_);
    }

    const Dialect& dialect() const override { return dialect_; }

    bool execute(const std::string& sql) override {
        PGresult* r = PQexec(conn_, sql.c_str());
        const ExecStatusType s = PQresultStatus(r);
        bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
        if (!ok) {
            fillError(conn_, r, error_);
        } else if (sql == "COMMIT" && std::strcmp(PQcmdStatus(r), "ROLLBACK") == 0) {
            // COMMIT of a transaction a failure aborted rolls it back instead.
            error_ = BackendError{Failure::Other, 0, "the transaction was rolled back after a failure in it"};
            ok = false;
        }
        PQclear(r);
        return ok;
    }
    const BackendError& lastError() const override { return error_; }
    bool inTransaction() const override { return kv::storage::inTransaction(conn_); }
    void* native() override { return conn_; }
    // A second connection to the same database (and schema), opened when the
    // link first claims a number; its statements commit at once.
    Connection* numbering() override {
        if (!numbering_) {
            numbering_ = openPostgresConnection(conninfo_, error_);
            if (!numbering_) return nullptr;
        }
        return numbering_.get();
    }
    std::string conninfo_;

protected:
    std::unique_ptr<Statement> prepare(const std::string& sql) override {
        releaseRetired();
        const std::string name = "kv_" + std::to_string(++counter_);
        PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), 0, nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            fillError(conn_, r, error_);
            PQclear(r);
            if (PQtransactionStatus(conn_) == PQTRANS_INERROR) run(conn_, "ROLLBACK");
            return nullptr;
        }
        PQclear(r);
        r = PQdescribePrepared(conn_, name.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
            fillError(conn_, r, error_);
            PQclear(r);
            return nullptr;
        }
        const int params = PQnparams(r);
        PQclear(r);
        return std::make_unique<PgStatement>(conn_, name, params, needsGuard(sql), error_, retired_);
    }

private:
    // Statements the cache let go of, released on the server.  Not inside a
    // failed transaction (the server would refuse): then at the next prepare.
    void releaseRetired() {
        if (retired_.empty() || PQtransactionStatus(conn_) == PQTRANS_INERROR) return;
        std::string sql;
        for (const std::string& name : retired_) sql += "DEALLOCATE " + name + ";";
        retired_.clear();
        if (PQtransactionStatus(conn_) != PQTRANS_INTRANS) {
            run(conn_, sql.c_str());
        } else if (!run(conn_, ("SAVEPOINT kv_release;" + sql + "RELEASE SAVEPOINT kv_release").c_str())) {
            // Inside the caller's transaction a failure must not end it.
            run(conn_, "ROLLBACK TO SAVEPOINT kv_release; RELEASE SAVEPOINT kv_release");
        }
    }

    PGconn* conn_;
    PgDialect dialect_;
    BackendError error_;
    uint64_t counter_ = 0;
    std::vector<std::string> retired_;
    std::unique_ptr<Connection> numbering_;
};

}  // namespace

std::unique_ptr<Connection> openPostgresConnection(const std::string& conninfo, BackendError& error) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (!conn || PQstatus(conn) != CONNECTION_OK) {
        error = BackendError{Failure::Other, 0, trimmed(conn ? PQerrorMessage(conn) : "out of memory")};
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, quietNotices, nullptr);
    auto pg = std::make_unique<PgConnection>(conn);
    pg->conninfo_ = conninfo;
    const std::string setup[] = {
        "SET lock_timeout = " + std::to_string(kPgLockTimeoutMs),
        "SET client_min_messages = warning",
        "SET standard_conforming_strings = on",  // the dialect's literals are written so
        // Every ordered query of the storage code follows the index of a key.
        // Without statistics (a table just filled) the planner would rather
        // sort the rows of a bitmap scan, rescanning the rest of the table
        // for each block of a browse; without sorting it walks the index.
        "SET enable_sort = off",
    };
    for (const std::string& sql : setup) {
        if (!pg->execute(sql)) {
            error = pg->lastError();
            return nullptr;
        }
    }
    return pg;
}

bool postgresConninfoStorable(const std::string& conninfo, std::string& why) {
    char* err = nullptr;
    PQconninfoOption* options = PQconninfoParse(conninfo.c_str(), &err);
    if (!options) {
        // libpq's reason quotes pieces of the text, which may be a password.
        const bool mayHoldSecret = conninfo.find("pass") != std::string::npos ||
                                   conninfo.find('@') != std::string::npos ||
                                   conninfo.find('%') != std::string::npos;
        why = "The connection string is not valid" +
              (mayHoldSecret ? std::string() : ": " + trimmed(err ? err : "out of memory")) +
              ". Write it as libpq keywords (host=... dbname=...) or a postgresql:// URI.";
        PQfreemem(err);
        return false;
    }
    // libpq parses both syntaxes (keywords and postgresql:// URIs with their
    // user:password@ part and query parameters) and marks every secret
    // keyword (password, sslpassword, ...) with the display character '*'.
    std::string secret;
    for (PQconninfoOption* o = options; o->keyword; ++o)
        if (o->val && *o->val && o->dispchar && std::strchr(o->dispchar, '*') && secret.empty())
            secret = o->keyword;
    PQconninfoFree(options);
    if (!secret.empty())
        why = "The connection string holds a password (" + secret +
              "), which the site would keep in the clear. Leave it out and give it in the user's "
              "pgpass file (~/.pgpass), a service file (pg_service.conf) or PGPASSWORD.";
    return secret.empty();
}

}  // namespace kv::storage
