// Storage speed against the plain engine interfaces, on the freight bill line
// table (548-byte records, 56 fields): inserts in one transaction through
// dbInsert beside a prepared INSERT that binds every column, and a full
// filtered browse (FREIGHTNO = "B1" matches every record, pushed down) beside
// a SELECT of all columns that reads each one (in storage order, the goal's
// baseline, and on SQLite also with the browse's WHERE and ORDER BY, which
// tells the engine's own cost of key order apart from the platform's).  Both
// sides of a pair run on the same table of the same database in the same run.
//
// SQLite: 100,000 records in a file.  PostgreSQL: 20,000 records in a schema
// of their own on the server that KESTAV_TEST_PG names (over loopback in CI);
// skipped when it is not set.  The plain libpq loop sends and reads the
// column formats the backend uses (bytea, numeric as text in, binary out).
//
// Goals: SQLite browse at most 1.3 times, insert at most 1.5 times the plain
// loop; PostgreSQL insert at most 1.3 times, browse at most the plain loop.
// Measure in a Release build, and compare medians of one run:
//   storage_bench --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "filter/filter_sql.h"
#include "kestav/db.h"
#include "kestav/decimal.h"
#include "kestav/filter.h"
#include "storage/field_codec.h"
#include "storage/links.h"

namespace {

constexpr int kRecords = 100000;

// One column of the line table: its name, a numeric type code that is later compared against the
// KV_TYPE_* constants, its byte size in the record, and its decimal places.
struct Field {
    const char* name;
    uint16_t type, size, decimals;
};

// The freight bill line table, in record order.
constexpr Field kLineFields[] = {
    {"FREIGHTNO", 1, 24, 0}, {"PONUMBER", 1, 22, 0},  {"LINENO", 6, 5, 0},     {"AUDTDATE", 3, 5, 0},
    {"AUDTTIME", 4, 5, 0},   {"AUDTUSER", 1, 8, 0},   {"AUDTORG", 1, 6, 0},    {"ITEMNO", 1, 24, 0},
    {"ITEMDESC", 1, 60, 0},  {"VENDITEMNO", 1, 24, 0}, {"LOCATION", 1, 6, 0},  {"COMPLETION", 7, 2, 0},
    {"QTY", 6, 10, 4},       {"SQTY", 6, 10, 4},      {"STOCKUNIT", 1, 10, 0}, {"FACTOR", 6, 10, 6},
    {"ORDERUNIT", 1, 10, 0}, {"COST", 6, 10, 3},      {"EXTENDED", 6, 10, 3},  {"RATE", 6, 8, 7},
    {"RATEOPER", 7, 2, 0},   {"FGNCOST", 6, 10, 3},   {"WEIGHT", 6, 10, 4},    {"TOTALWGT", 6, 10, 4},
    {"VOLUME", 6, 10, 4},    {"TOTALVOL", 6, 10, 4},  {"APPLYDUTY", 7, 2, 0},  {"DUTY", 6, 8, 5},
    {"USEDPLIST", 7, 2, 0},  {"DUTYPLIST", 1, 6, 0},  {"DUTYPRICE", 6, 10, 3}, {"DUTYAMT", 6, 10, 3},
    {"TOTALDUTY", 6, 10, 3}, {"APPLYETAX", 7, 2, 0},  {"EXCISE", 6, 8, 5},     {"USEEPLIST", 7, 2, 0},
    {"ETAXPLIST", 1, 6, 0},  {"ETAXPRICE", 6, 10, 3}, {"EXCISEAMT", 6, 10, 3}, {"TOTALETAX", 6, 10, 3},
    {"FREIGHT", 6, 10, 3},   {"TOTALFRGHT", 6, 10, 3}, {"ADDEXTNCST", 6, 10, 3}, {"ADDCST", 6, 10, 3},
    {"NEWCOST", 6, 10, 3},   {"EXCHRATE", 6, 8, 7},   {"RECENTCOST", 6, 10, 6}, {"PRICELIST", 1, 6, 0},
    {"OLDSPRICE", 6, 10, 6}, {"MARKUP", 6, 5, 5},     {"DEFPLIST", 7, 2, 0},   {"BASEPRICE", 6, 10, 3},
    {"APPLYINSUR", 7, 2, 0}, {"INSUR", 6, 8, 5},      {"INSURAMT", 6, 10, 3},  {"TOTALINSUR", 6, 10, 3},
};
// Taken from the array itself. The static_assert keeps it at 56, so a row added to or removed from
// kLineFields fails the build instead of changing how many parameters the plain loops bind.
constexpr int kFieldCount = sizeof kLineFields / sizeof kLineFields[0];
static_assert(kFieldCount == 56, "the line table has 56 fields");

// One database with the line table, shared by all benchmarks of the run.
struct Bench {
    // The temporary directory that holds the database file. The destructor removes it with
    // everything in it.
    std::string dir;
    KvLink link = 0;
    KvFile file = 0;
    // The native SQLite handle behind link. The plain loops run on this same connection, so both
    // sides of a pair see the same table and the same transaction state.
    sqlite3* db = nullptr;
    KvTableHeader header{};
    // The entries in record order with running offsets, so entry i is kLineFields[i] and SQL
    // column i + 1 in insertSql and selectSql.
    std::vector<KvFieldEntry> fields;
    // Shared by every benchmark, which each copy it before writing key fields, so the template
    // itself never changes after construction.
    std::vector<unsigned char> record;  // a filled line; key fields varied per insert
    std::string insertSql, selectSql;

    // Builds the layout, creates and opens the table, fills the sample record and writes the two
    // SQL texts. Any failure aborts, because no benchmark can run without the table.
    Bench() {
        // mkdtemp rewrites the six X's in place, so the template must be a writable array and not
        // a string literal.
        char tmpl[] = "/tmp/kv-bench-XXXXXX";
        dir = mkdtemp(tmpl);
        // The table name is eight space-padded bytes; no terminator is copied.
        std::memcpy(header.name, "LXFBD   ", 8);
        // Offsets accumulate from 0. FREIGHTNO covers 0 to 23, PONUMBER starts at 24 and LINENO at
        // 46 (24 + 22), which are the positions key() writes to.
        uint16_t offset = 0;
        for (const Field& f : kLineFields) {
            KvFieldEntry e{};
            // Names are space-padded to the full width, and strlen bytes are copied over the
            // padding.
            std::memset(e.name, ' ', sizeof e.name);
            std::memcpy(e.name, f.name, std::strlen(f.name));
            e.offset = offset;
            e.size = f.size;
            e.type = f.type;
            e.decimals = f.decimals;
            fields.push_back(e);
            offset = static_cast<uint16_t>(offset + f.size);
        }
        // The sizes must add up to the 548-byte record. An edit to kLineFields that changes the
        // total stops the run here.
        if (offset != 548) std::abort();
        header.recordLength = offset;
        header.fieldCount = kFieldCount;
        // One key of three segments, as the ORDER BY of the ordered plain select names them:
        // FREIGHTNO, PONUMBER, LINENO.
        header.keyCount = 1;
        header.kind = 1;
        header.segmentCount = 3;
        // Passed to dbCreateTable as it stands. PgBench passes the same array, so both engines get
        // the same key definition.
        const uint16_t keys[] = {0, 3, 0, 1, 2};
        kv::storage::LinkOwner owner{"ADMIN", "SAMLTD", "USD", nullptr};
        // The || chain stops at the first call that fails, so a table is created only on an open
        // link and opened only once it is created.
        if (kv::storage::openSqliteLink(dir + "/SAMLTD.db", owner, &link) != KV_OK ||
            dbCreateTable(link, &header, fields.data(), keys) != KV_OK ||
            dbOpenTable(link, &header, 0, &file) != KV_OK)
            std::abort();
        void* native = nullptr;
        // The second out parameter returns the engine's own handle; on this link it is a sqlite3*.
        dbLinkHandles(link, nullptr, &native);
        db = static_cast<sqlite3*>(native);

        // Every byte starts as a space, and each field is then overwritten according to its type.
        record.assign(offset, ' ');
        for (const KvFieldEntry& e : fields) {
            unsigned char* p = record.data() + e.offset;
            if (e.type == KV_TYPE_CHAR) {
                std::memset(p, ' ', e.size);
                // At most ten bytes are copied, so a 6-byte field holds "TEXT V" and a 24-byte
                // field holds the text plus 14 spaces.
                std::memcpy(p, "TEXT VALUE", std::min<std::size_t>(10, e.size));
            } else if (e.type == KV_TYPE_INT16) {
                // Two bytes: the first is 1 and the second is 0.
                std::memset(p, 0, 2);
                p[0] = 1;
            } else {
                // All other types are parsed from text at the field's size and decimals: dates
                // from "20240115", times from "12000000", everything else from "12.5".
                decFromText(p, static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals),
                            e.type == KV_TYPE_DATE ? "20240115" : e.type == KV_TYPE_TIME ? "12000000" : "12.5");
            }
        }
        // Clears all 24 bytes of FREIGHTNO before writing "B1". This way every line matches the
        // filter FREIGHTNO = "B1", and the ordered select compares against 'B1' followed by 22
        // spaces.
        std::memset(record.data(), ' ', 24);
        std::memcpy(record.data(), "B1", 2);  // FREIGHTNO of every line
        std::string cols, marks;
        for (int i = 0; i < kFieldCount; ++i) {
            cols += std::string(i ? ", " : "") + "\"" + kLineFields[i].name + "\"";
            // Placeholders are numbered ?1 to ?56, not bare ?. That lets the libpq loop turn each
            // one into $n by its number.
            marks += std::string(i ? ", " : "") + "?" + std::to_string(i + 1);
        }
        // kv_revision is written as the literal 1, so the plain insert fills the same extra column
        // the table has, while only the 56 fields are bound.
        insertSql = "INSERT INTO \"LXFBD\" (" + cols + ", kv_revision) VALUES (" + marks + ", 1)";
        selectSql = "SELECT " + cols + ", kv_revision FROM \"LXFBD\"";
    }
    // Closes the link before deleting the directory that holds its database file.
    ~Bench() {
        kv::storage::closeLink(link);
        std::filesystem::remove_all(dir);
    }
    // Key fields of the n-th line: PONUMBER "PO<n / 1000>", LINENO n % 1000.
    void key(unsigned char* r, int n) {
        // For n = 12345 this gives "PO00012", seven bytes. Only those bytes are overwritten, and
        // the rest of PONUMBER keeps the template's bytes, which are the same on every line.
        char po[16];
        std::snprintf(po, sizeof po, "PO%05d", n / 1000);
        std::memcpy(r + 24, po, std::strlen(po));
        // LINENO at offset 46, five bytes: n = 12345 stores 345.
        decFromScaled(r + 46, 5, n % 1000);
    }
    // The status of dbEmptyTable is dropped.
    void empty() { dbEmptyTable(link, file); }
    // Leaves exactly kRecords lines, whatever the insert benchmarks left behind. The browse and
    // select benchmarks call it before their timed loop, and no status is checked.
    void fill() {
        empty();
        // txBegin reports a nesting level, and txCommit must receive that same level.
        int32_t level = 0;
        txBegin(link, &level);
        // A copy, so that key() never changes the shared template.
        std::vector<unsigned char> r = record;
        for (int n = 0; n < kRecords; ++n) {
            key(r.data(), n);
            dbInsert(link, file, r.data());
        }
        txCommit(link, level);
    }
};

// A function-local static, built on the first call from a benchmark body outside its timed loop
// and destroyed at exit. PgBench::layout also comes from here, so the SQLite database exists even
// when only the PostgreSQL benchmarks run.
Bench& bench() {
    static Bench b;
    return b;
}

// Each iteration empties the table with the timer paused, then times kRecords dbInsert calls in
// one transaction. A failed insert marks the run but does not stop the loop.
void BM_InsertThroughPlatform(benchmark::State& state) {
    Bench& b = bench();
    std::vector<unsigned char> r = b.record;
    for (auto _ : state) {
        state.PauseTiming();
        b.empty();
        state.ResumeTiming();
        int32_t level = 0;
        txBegin(b.link, &level);
        for (int n = 0; n < kRecords; ++n) {
            b.key(r.data(), n);
            if (dbInsert(b.link, b.file, r.data()) != KV_OK) state.SkipWithError("insert failed");
        }
        txCommit(b.link, level);
    }
    // Counting records rather than iterations makes the reported rate per line, so it compares
    // directly with the plain loop.
    state.SetItemsProcessed(state.iterations() * kRecords);
}

void BM_InsertPlainSqlite(benchmark::State& state) {
    Bench& b = bench();
    sqlite3_stmt* st = nullptr;
    // Prepared once, outside the timed loop, and reused for every row through reset.
    sqlite3_prepare_v2(b.db, b.insertSql.c_str(), -1, &st, nullptr);
    // Column values as the table stores them, made once: the plain loop only binds.
    std::vector<std::string> blobs(kFieldCount);
    // Only the decimal slots get a blob of kDecimalBlobSize bytes, each 0x01. The other slots stay
    // empty and are never bound.
    for (int i = 0; i < kFieldCount; ++i)
        if (kLineFields[i].type == KV_TYPE_DECIMAL) blobs[i] = std::string(kv::storage::kDecimalBlobSize, '\x01');
    std::vector<unsigned char> r = b.record;
    for (auto _ : state) {
        state.PauseTiming();
        b.empty();
        state.ResumeTiming();
        // IMMEDIATE takes the write lock at the start, giving one write transaction around the
        // batch as on the platform side.
        sqlite3_exec(b.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int n = 0; n < kRecords; ++n) {
            b.key(r.data(), n);
            for (int i = 0; i < kFieldCount; ++i) {
                const KvFieldEntry& e = b.fields[static_cast<std::size_t>(i)];
                const unsigned char* p = r.data() + e.offset;
                switch (e.type) {
                case KV_TYPE_CHAR:
                    // Binds the full padded width. SQLITE_STATIC is valid because r outlives the
                    // step that reads it.
                    sqlite3_bind_text(st, i + 1, reinterpret_cast<const char*>(p), e.size, SQLITE_STATIC);
                    break;
                case KV_TYPE_DECIMAL: {
                    std::string& blob = blobs[static_cast<std::size_t>(i)];
                    if (i == 2) {  // LINENO, a key segment: unique per line
                        // Writes the line number into bytes 9 and 10 of the blob, high byte then
                        // low: n = 12345 gives 345, stored as 1 and 89. Without it, lines under
                        // the same PONUMBER would share a key.
                        blob[9] = static_cast<char>(n % 1000 / 256);
                        blob[10] = static_cast<char>(n % 1000 % 256);
                    }
                    sqlite3_bind_blob(st, i + 1, blob.data(), static_cast<int>(blob.size()), SQLITE_STATIC);
                    break;
                }
                // Every other type gets the same integer, whatever its field holds.
                default: sqlite3_bind_int(st, i + 1, 20240115); break;
                }
            }
            if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError("plain insert failed");
            // Reset makes the statement reusable. Bindings survive a reset and are all rebound for
            // the next row.
            sqlite3_reset(st);
        }
        sqlite3_exec(b.db, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Finalized only after every iteration, so preparing is never timed.
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// Filling happens before the timed loop, and the filter is compiled once and reused for every
// browse.
void BM_FilteredBrowseThroughPlatform(benchmark::State& state) {
    Bench& b = bench();
    b.fill();
    kv::TableFilterFields tff;
    tff.fields = b.fields.data();
    tff.fieldCount = kFieldCount;
    // The callbacks let the filter compiler resolve field names against this table's entries.
    KvFilterFields callbacks = tff.callbacks();
    KvFilter* filter = nullptr;
    filterCompile("FREIGHTNO = \"B1\"", &callbacks, &filter);
    std::vector<unsigned char> r = b.record;
    for (auto _ : state) {
        int count = 0;
        // Starts from the first record with the compiled filter and counts each KV_OK until
        // dbBrowseStart or dbBrowseNext returns anything else. Each call writes the current record
        // into r.
        for (KvStatus s = dbBrowseStart(b.link, b.file, 0, r.data(), 0, KV_BROWSE_FIRST, filter);
             s == KV_OK; s = dbBrowseNext(b.link, b.file, r.data()))
            ++count;
        // Every line holds FREIGHTNO B1, so a full pass must return all kRecords.
        if (count != kRecords) state.SkipWithError("browse missed records");
        // Keeps the writes into r from being optimised away.
        benchmark::DoNotOptimize(r.data());
    }
    filterRelease(filter);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// The plain loop reads the table in its storage order; ordered (range 1), it
// asks for what the browse asks for: the filter's rows in key order, which
// SQLite reads through the key's index and then the row.
void BM_SelectPlainSqlite(benchmark::State& state) {
    Bench& b = bench();
    b.fill();
    sqlite3_stmt* st = nullptr;
    // The literal is padded to all 24 bytes because CHAR columns are stored at full width: 'B1'
    // plus 22 spaces.
    const std::string sql = state.range(0) ? b.selectSql + " WHERE \"FREIGHTNO\" = 'B1" + std::string(22, ' ') +
                                                 "' ORDER BY \"FREIGHTNO\", \"PONUMBER\", \"LINENO\""
                                           : b.selectSql;
    sqlite3_prepare_v2(b.db, sql.c_str(), -1, &st, nullptr);
    std::vector<unsigned char> r = b.record;
    for (auto _ : state) {
        int count = 0;
        // Each row's 56 columns are copied back into the record buffer, so the plain side pays for
        // reading every field as the browse does.
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int i = 0; i < kFieldCount; ++i) {
                const KvFieldEntry& e = b.fields[static_cast<std::size_t>(i)];
                unsigned char* p = r.data() + e.offset;
                switch (e.type) {
                case KV_TYPE_CHAR:
                    // Copies exactly e.size bytes, the stored width of a padded CHAR column.
                    std::memcpy(p, sqlite3_column_text(st, i), e.size);
                    break;
                case KV_TYPE_DECIMAL:
                    std::memcpy(p, sqlite3_column_blob(st, i), e.size);
                    break;
                default: {
                    // Copies the integer's own bytes, at most four, so a 5-byte field keeps its
                    // fifth byte from the template.
                    int v = sqlite3_column_int(st, i);
                    std::memcpy(p, &v, e.size < 4 ? e.size : 4);
                }
                }
            }
            ++count;
        }
        // Rewinds the statement so the next iteration reads the table again from the start.
        sqlite3_reset(st);
        if (count != kRecords) state.SkipWithError("select missed records");
        benchmark::DoNotOptimize(r.data());
    }
    sqlite3_finalize(st);
    state.SetItemsProcessed(state.iterations() * kRecords);
}

// ---- PostgreSQL -------------------------------------------------------------------

constexpr int kPgRecords = 20000;

// The line table in a schema of its own on the configured server.
struct PgBench {
    KvLink link = 0;
    KvFile file = 0;
    PGconn* conn = nullptr;  // the link's own connection, for the plain loops
    // why holds the skip message when conn stays null. schema stays empty unless a server is
    // configured, and the destructor drops nothing when it is empty.
    std::string schema, why;
    Bench& layout = bench();  // the same definition and record as the SQLite side

    // Without KESTAV_TEST_PG, or with it empty, only why is set, and each PostgreSQL benchmark
    // then skips with that message.
    PgBench() {
        const char* server = std::getenv("KESTAV_TEST_PG");
        if (!server || !*server) {
            why = "no PostgreSQL server configured (set KESTAV_TEST_PG to a connection string)";
            return;
        }
        // The process id keeps runs that share one server in different schemas.
        schema = "kv_bench_" + std::to_string(getpid());
        // Runs on a connection of its own; the result is not checked.
        admin(server, "CREATE SCHEMA " + schema);
        // search_path makes the unqualified "LXFBD" in insertSql and selectSql resolve to this
        // run's schema.
        const std::string conninfo = std::string(server) + " options='-c search_path=" + schema + "'";
        const uint16_t keys[] = {0, 3, 0, 1, 2};
        kv::storage::LinkOwner owner{"ADMIN", "SAMLTD", "USD", nullptr};
        if (kv::storage::openPostgresLink(conninfo, owner, &link) != KV_OK ||
            dbCreateTable(link, &layout.header, layout.fields.data(), keys) != KV_OK ||
            dbOpenTable(link, &layout.header, 0, &file) != KV_OK) {
            // conn stays null here even if the link opened, and the destructor still closes a
            // nonzero link.
            why = "the PostgreSQL benchmark table cannot be made: " + kv::storage::lastOpenError();
            return;
        }
        void* native = nullptr;
        dbLinkHandles(link, nullptr, &native);
        // On this link the native handle is the libpq connection.
        conn = static_cast<PGconn*>(native);
    }
    // Drops the schema with CASCADE, over a fresh connection, after the link is closed.
    ~PgBench() {
        if (link) kv::storage::closeLink(link);
        if (const char* server = std::getenv("KESTAV_TEST_PG"); server && !schema.empty())
            admin(server, "DROP SCHEMA " + schema + " CASCADE");
    }
    // Connect, execute and close. Neither the connection nor the result status is checked.
    static void admin(const char* server, const std::string& sql) {
        PGconn* c = PQconnectdb(server);
        PQclear(PQexec(c, sql.c_str()));
        PQfinish(c);
    }
    // Same steps as Bench::fill, with kPgRecords lines and the keys from the shared layout.
    void fill() {
        dbEmptyTable(link, file);
        int32_t level = 0;
        txBegin(link, &level);
        std::vector<unsigned char> r = layout.record;
        for (int n = 0; n < kPgRecords; ++n) {
            layout.key(r.data(), n);
            dbInsert(link, file, r.data());
        }
        txCommit(link, level);
    }
};

PgBench& pgBench() {
    static PgBench b;
    return b;
}

// Same steps as the SQLite platform insert, on kPgRecords lines; it skips at once when there is no
// connection.
void BM_PgInsertThroughPlatform(benchmark::State& state) {
    PgBench& b = pgBench();
    if (!b.conn) return state.SkipWithError(b.why.c_str());
    std::vector<unsigned char> r = b.layout.record;
    for (auto _ : state) {
        state.PauseTiming();
        dbEmptyTable(b.link, b.file);
        state.ResumeTiming();
        int32_t level = 0;
        txBegin(b.link, &level);
        for (int n = 0; n < kPgRecords; ++n) {
            b.layout.key(r.data(), n);
            if (dbInsert(b.link, b.file, r.data()) != KV_OK) state.SkipWithError("insert failed");
        }
        txCommit(b.link, level);
    }
    state.SetItemsProcessed(state.iterations() * kPgRecords);
}

void BM_PgInsertPlainLibpq(benchmark::State& state) {
    PgBench& b = pgBench();
    if (!b.conn) return state.SkipWithError(b.why.c_str());
    std::string sql = b.layout.insertSql;
    // Works from ?56 down to ?1. That way, when ?5 is searched, ?50 to ?56 are already $50 to $56
    // and cannot match first. Only the '?' is replaced; the digits stay.
    for (int i = kFieldCount; i >= 1; --i) {  // ?n placeholders as $n
        std::string mark(1, '?');
        mark += std::to_string(i);
        const std::size_t at = sql.find(mark);
        sql[at] = '$';
    }
    // Prepared once on the link's connection; the status is dropped. The DEALLOCATE at the end
    // frees the name, so a later call can prepare it again.
    PQclear(PQprepare(b.conn, "plain_insert", sql.c_str(), 0, nullptr));
    // Numbers as the text the server reads, made once: the plain loop only sends.
    std::vector<std::string> text(kFieldCount);
    // values, lengths and formats are parallel arrays indexed by column, passed as they stand to
    // PQexecPrepared.
    std::vector<const char*> values(kFieldCount);
    std::vector<int> lengths(kFieldCount), formats(kFieldCount);
    std::vector<unsigned char> r = b.layout.record;
    for (auto _ : state) {
        state.PauseTiming();
        dbEmptyTable(b.link, b.file);
        state.ResumeTiming();
        PQclear(PQexec(b.conn, "BEGIN"));
        for (int n = 0; n < kPgRecords; ++n) {
            b.layout.key(r.data(), n);
            for (int i = 0; i < kFieldCount; ++i) {
                const KvFieldEntry& e = b.layout.fields[static_cast<std::size_t>(i)];
                const auto k = static_cast<std::size_t>(i);
                if (e.type == KV_TYPE_CHAR) {
                    // CHAR columns go as binary (format 1) straight from r at full width, without
                    // a copy.
                    values[k] = reinterpret_cast<const char*>(r.data() + e.offset);
                    lengths[k] = e.size;
                    formats[k] = 1;
                    continue;
                }
                // Rebuilt for every row: n = 12345 sends "345".
                if (i == 2) text[k] = std::to_string(n % 1000);  // LINENO, a key segment
                else if (text[k].empty())
                    text[k] = e.type == KV_TYPE_DECIMAL ? "12.5" : e.type == KV_TYPE_DATE ? "20240115"
                                                                 : e.type == KV_TYPE_TIME ? "12000000" : "1";
                values[k] = text[k].c_str();
                lengths[k] = static_cast<int>(text[k].size());
                formats[k] = 0;
            }
            // The last argument asks for binary results.
            PGresult* res = PQexecPrepared(b.conn, "plain_insert", kFieldCount, values.data(), lengths.data(),
                                           formats.data(), 1);
            // The first failure records the server's message and leaves the row loop; COMMIT is
            // still sent below.
            if (PQresultStatus(res) != PGRES_COMMAND_OK) {
                state.SkipWithError(PQresultErrorMessage(res));
                PQclear(res);
                break;
            }
            PQclear(res);
        }
        PQclear(PQexec(b.conn, "COMMIT"));
    }
    PQclear(PQexec(b.conn, "DEALLOCATE plain_insert"));
    state.SetItemsProcessed(state.iterations() * kPgRecords);
}

void BM_PgFilteredBrowseThroughPlatform(benchmark::State& state) {
    PgBench& b = pgBench();
    if (!b.conn) return state.SkipWithError(b.why.c_str());
    b.fill();
    kv::TableFilterFields tff;
    tff.fields = b.layout.fields.data();
    tff.fieldCount = kFieldCount;
    KvFilterFields callbacks = tff.callbacks();
    KvFilter* filter = nullptr;
    filterCompile("FREIGHTNO = \"B1\"", &callbacks, &filter);
    std::vector<unsigned char> r = b.layout.record;
    for (auto _ : state) {
        int count = 0;
        for (KvStatus s = dbBrowseStart(b.link, b.file, 0, r.data(), 0, KV_BROWSE_FIRST, filter); s == KV_OK;
             s = dbBrowseNext(b.link, b.file, r.data()))
            ++count;
        if (count != kPgRecords) state.SkipWithError("browse missed records");
        benchmark::DoNotOptimize(r.data());
    }
    filterRelease(filter);
    state.SetItemsProcessed(state.iterations() * kPgRecords);
}

// Prepared once. Each iteration fetches every row into one result in binary format and copies
// every field into r.
void BM_PgSelectPlainLibpq(benchmark::State& state) {
    PgBench& b = pgBench();
    if (!b.conn) return state.SkipWithError(b.why.c_str());
    b.fill();
    PQclear(PQprepare(b.conn, "plain_select", b.layout.selectSql.c_str(), 0, nullptr));
    std::vector<unsigned char> r = b.layout.record;
    for (auto _ : state) {
        PGresult* res = PQexecPrepared(b.conn, "plain_select", 0, nullptr, nullptr, nullptr, 1);
        const int rows = PQntuples(res);
        for (int row = 0; row < rows; ++row) {
            for (int i = 0; i < kFieldCount; ++i) {
                const KvFieldEntry& e = b.layout.fields[static_cast<std::size_t>(i)];
                const int n = PQgetlength(res, row, i);
                // The copy is capped at the field size, so a value longer than its field is cut
                // short rather than written into the next field.
                std::memcpy(r.data() + e.offset, PQgetvalue(res, row, i), std::min<int>(n, e.size));
            }
        }
        PQclear(res);
        if (rows != kPgRecords) state.SkipWithError("select missed records");
        benchmark::DoNotOptimize(r.data());
    }
    PQclear(PQexec(b.conn, "DEALLOCATE plain_select"));
    state.SetItemsProcessed(state.iterations() * kPgRecords);
}

// The fixed iteration counts give every run the same number of passes. Arg(0) and Arg(1) run the
// plain SQLite select twice: in storage order, and with the browse's WHERE and ORDER BY.
BENCHMARK(BM_InsertThroughPlatform)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_InsertPlainSqlite)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_FilteredBrowseThroughPlatform)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_SelectPlainSqlite)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PgInsertThroughPlatform)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PgInsertPlainLibpq)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PgFilteredBrowseThroughPlatform)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PgSelectPlainLibpq)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

// Defines main, which reads flags such as --benchmark_repetitions.
BENCHMARK_MAIN();
