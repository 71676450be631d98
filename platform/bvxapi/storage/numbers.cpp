// Document numbers (dbNextNumber, dbClaimNumber): the last number claimed
// per series, one row each in table kv_numbers, claimed on the connection
// Connection::numbering() names and read on the link's own.  A document takes its number before it is
// stored (its lines carry it), so the number is read first and claimed when
// the document is stored; a claim that another session beat is refused, and
// the caller takes the next number.  The table is made when a link that may
// change data opens (ensureCatalog).
#include <cstring>

#include "kestav/db.h"
#include "storage/api.h"

namespace kv::storage {
namespace {

KvStatus numberingFailure(Link& link, const Connection& c, const std::string& doing) {
    return link.fail(KV_DB_ERROR, kStorage, c.lastError().code, doing + " failed: " + c.lastError().message + ".");
}

Connection* numberingConnection(Link& link, const std::string& doing) {
    Connection* c = link.conn().numbering();
    if (!c) numberingFailure(link, link.conn(), doing);
    return c;
}

// The link may rely on the table once it exists outside a transaction: one
// made or first seen inside one may go with its rollback (SQLite's claims
// belong to the link's transaction).
void knowNumbersTable(Link& link, const Connection& c) {
    if (!c.inTransaction()) link.setNumbersTable(true);
}

// The last number claimed in series (0 for none).
KvStatus lastClaimed(Link& link, Connection& c, const std::string& series, int64_t* last) {
    *last = 0;
    const Dialect& d = c.dialect();
    const std::string doing = "Reading the last number of " + series;
    if (!link.numbersTable()) {
        // A read-only link on an older database: until the first claim the
        // table may not exist, and asking for it must not fail (a failed
        // statement would end a PostgreSQL transaction).
        bool exists = false;
        if (tableExists(link, kNumbersTable, &exists) != KV_OK) return numberingFailure(link, c, doing);
        if (!exists) return KV_OK;
        knowNumbersTable(link, c);
    }
    StatementUse st(c.statement("SELECT last_number FROM " + d.table(kNumbersTable) + " WHERE series = " +
                                d.placeholder(0)));
    if (!st) return numberingFailure(link, c, doing);
    st->bindText(0, series.data(), series.size());
    const Step r = st->step();
    if (r == Step::Error) return numberingFailure(link, c, doing);
    if (r == Step::Row) *last = st->columnInt(0);
    return KV_OK;
}

KvStatus checkSeries(Link& link, const char* series) {
    if (series && *series && std::strlen(series) <= 64) return KV_OK;
    return link.fail(KV_INVALID_ARGUMENT, kStorage, 0, "A document number needs the name of its series (1 to 64 characters).");
}

}  // namespace

bool ensureNumbersTable(Link& link, Connection& c) {
    // Two sessions creating the table at once may clash; the second try
    // finds it made.
    const std::string create = "CREATE TABLE IF NOT EXISTS " + c.dialect().table(kNumbersTable) +
                               " (series TEXT PRIMARY KEY, last_number BIGINT NOT NULL)";
    if (!c.execute(create) && !c.execute(create)) return false;
    knowNumbersTable(link, c);
    return true;
}

}  // namespace kv::storage

using namespace kv::storage;

extern "C" KvStatus dbNextNumber(KvLink handle, const char* series, int64_t floor, int64_t* number) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (!number) return link.fail(KV_INVALID_ARGUMENT, kStorage, 0, "No place was given for the number.");
        if (KvStatus s = checkSeries(link, series); s != KV_OK) return s;
        // The link's own connection sees every claim once it is made (they
        // commit at once, or belong to this link's transaction).
        int64_t last = 0;
        if (KvStatus s = lastClaimed(link, link.conn(), series, &last); s != KV_OK) return s;
        *number = (last > floor ? last : floor) + 1;
        return KvStatus{KV_OK};
    });
}

extern "C" KvStatus dbClaimNumber(KvLink handle, const char* series, int64_t number) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (KvStatus s = checkSeries(link, series); s != KV_OK) return s;
        const std::string name = series, doing = "Claiming number " + std::to_string(number) + " of " + name;
        Connection* c = numberingConnection(link, doing);
        if (!c) return KV_DB_ERROR;
        const Dialect& d = c->dialect();
        const std::string table = d.table(kNumbersTable);
        // Made on open unless the link may not change data.
        if (!link.numbersTable() && !ensureNumbersTable(link, *c)) return numberingFailure(link, *c, doing);
        // One statement, atomic on either engine: a new series starts at the
        // number; a known one takes it only when it is above its last.
        StatementUse st(c->statement("INSERT INTO " + table + " (series, last_number) VALUES (" + d.placeholder(0) +
                                     ", " + d.placeholder(1) + ") ON CONFLICT (series) DO UPDATE SET last_number = " +
                                     "excluded.last_number WHERE " + table + ".last_number < excluded.last_number " +
                                     "RETURNING last_number"));
        if (!st) return numberingFailure(link, *c, doing);
        st->bindText(0, name.data(), name.size());
        st->bindInt(1, number);
        const Step r = st->step();
        if (r == Step::Error) return numberingFailure(link, *c, doing);
        if (r == Step::Row) return KvStatus{KV_OK};
        return link.fail(KV_DUPLICATE_KEY, kConstraint, 0,
                         "Document number " + std::to_string(number) + " (" + name +
                             ") was taken by another session meanwhile; store the document again with the next "
                             "number.");
    });
}

extern "C" KvStatus dbTakeNumber(KvLink handle, const char* series, int64_t floor, int64_t* number) {
    KvStatus s = KV_DUPLICATE_KEY;
    for (int tries = 0; tries < 16 && s == KV_DUPLICATE_KEY; ++tries) {
        s = dbNextNumber(handle, series, floor, number);
        if (s == KV_OK) s = dbClaimNumber(handle, series, *number);
    }
    return s;
}
