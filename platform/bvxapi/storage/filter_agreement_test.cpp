// The same filter gives the same records whoever evaluates it: the database
// (SQLite's GLOB, PostgreSQL's LIKE, comparisons on stored columns) or the
// filter's own matcher on the records.  Random filters over random text in
// several scripts, with a fixed seed, so that a failure repeats.  The suite
// runs once per backend, each time against the matcher.
//
// Also here: the prepared statements of differently shaped filters stay
// bounded on the engine's side.
#include <libpq-fe.h>
#include <sqlite3.h>

#include <random>

#include "filter/filter_sql.h"
#include "kestav/filter.h"
#include "storage/backend.h"
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

const TableSpec& wordTable() {
    static const TableSpec t("KVWORDS",
                             {{"ID", KV_TYPE_INT32, 4},
                              {"NAME", KV_TYPE_CHAR, 12},
                              {"CODE", KV_TYPE_CHAR, 4},
                              {"QTY", KV_TYPE_DECIMAL, 6, 2}},
                             {{0}});
    return t;
}

// Characters of one to four bytes, and the pattern characters themselves.
const std::vector<std::string> kAlphabet = {"a", "b", "C", " ", "\xC3\xA9" /* é */, "\xC3\xBC" /* ü */,
                                            "\xE2\x82\xAC" /* € */, "\xE6\xBC\xA2" /* 漢 */,
                                            "\xF0\x9F\x93\xA6" /* 📦 */, "?", "*", "-"};

class FilterAgreementTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;
        f_ = create(wordTable());
    }
    // Text of whole characters, at most `bytes` long.
    std::string text(std::mt19937& rng, std::size_t bytes, bool pattern) {
        std::string out;
        const std::size_t n = rng() % 6;
        for (std::size_t i = 0; i < n; ++i) {
            std::string c = kAlphabet[rng() % kAlphabet.size()];
            if (pattern && rng() % 3 == 0) c = rng() % 2 ? "?" : "*";
            if (!pattern && (c == "?" || c == "*") && rng() % 2) c = "a";
            if (out.size() + c.size() > bytes) break;
            out += c;
        }
        return out;
    }
    static std::string quoted(const std::string& s) {
        std::string q = "\"";
        for (char c : s) {
            if (c == '"' || c == '\\') q += '\\';
            q += c;
        }
        return q + "\"";
    }
    std::string term(std::mt19937& rng) {
        static const char* ops[] = {"=", "!=", "<", "<=", ">", ">="};
        switch (rng() % 5) {
        case 0:
        case 1: {
            static const char* patterns[] = {"LIKE ", "LIKE ", "ILIKE ", "NOT LIKE ", "NOT ILIKE "};
            return std::string("NAME ") + patterns[rng() % 5] + quoted(text(rng, 12, true));
        }
        case 2: return std::string("CODE ") + ops[rng() % 6] + " " + quoted(text(rng, 4, false));
        case 3: return std::string("QTY ") + ops[rng() % 6] + " " + std::to_string(static_cast<int>(rng() % 200) - 100) + ".5";
        default: return std::string("ID ") + ops[rng() % 6] + " " + std::to_string(rng() % 120);
        }
    }
    std::string filter(std::mt19937& rng, int depth = 0) {
        const int terms = 1 + static_cast<int>(rng() % 3);
        std::string out;
        for (int i = 0; i < terms; ++i) {
            if (i) out += rng() % 2 ? " AND " : " OR ";
            out += depth < 1 && rng() % 4 == 0 ? "(" + filter(rng, depth + 1) + ")" : term(rng);
        }
        return out;
    }
    // The filter's own matcher over the records kept in memory.
    int32_t matcherCount(const std::string& text, std::string& why) {
        kv::TableFilterFields fields;
        fields.fields = wordTable().entries.data();
        fields.fieldCount = static_cast<int>(wordTable().entries.size());
        KvFilterFields cb = fields.callbacks();
        KvFilter* f = nullptr;
        if (filterCompile(text.c_str(), &cb, &f) != KV_OK) {
            why = filterLastError();
            return -1;
        }
        int32_t n = 0;
        for (Rec& r : rows_) {
            fields.record = r.bytes.data();
            if (filterMatch(f) == KV_OK) ++n;
        }
        filterRelease(f);
        return n;
    }
    int32_t databaseCount(const std::string& text) {
        int32_t n = -1;
        KvStatus s = dbFilterCount(link_, f_, text.c_str(), &n);
        return s == KV_OK ? n : -1000 - s;
    }
    void add(int id, const std::string& name, const std::string& code, const std::string& qty) {
        Rec r(wordTable());
        r.set("ID", std::to_string(id)).set("NAME", name).set("CODE", code).set("QTY", qty);
        ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK) << errorText();
        rows_.push_back(r);
    }
    KvFile f_ = 0;
    std::vector<Rec> rows_;
};

TEST_F(FilterAgreementTest, AQuestionMarkIsOneCharacter) {
    add(1, "Caf\xC3\xA9", "X", "1");       // Café
    add(2, "Caf\xE2\x82\xAC", "X", "1");   // Caf€
    add(3, "Cafe", "X", "1");
    const struct {
        const char* filter;
        int32_t expected;
    } cases[] = {{"NAME LIKE \"Caf?\"", 3}, {"NAME LIKE \"Caf??\"", 0}, {"NAME NOT LIKE \"Caf??\"", 3},
                 {"NAME LIKE \"?af\xC3\xA9\"", 1}, {"NAME LIKE \"*\xC3\xA9\"", 1}, {"NAME LIKE \"C*?\"", 3}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(c.expected, databaseCount(c.filter)) << c.filter;
        EXPECT_EQ(c.expected, matcherCount(c.filter, why)) << c.filter << why;
    }
}

// ILIKE takes A to Z as a to z and no other letter (É stays É).
TEST_F(FilterAgreementTest, ILikeFoldsTheLettersAToZ) {
    add(1, "Caf\xC3\xA9", "X", "1");  // Café
    add(2, "CAFE", "X", "1");
    add(3, "cafe", "X", "1");
    const struct {
        const char* filter;
        int32_t expected;
    } cases[] = {{"NAME ILIKE \"cafe\"", 2}, {"NAME ILIKE \"CAF?\"", 3}, {"NAME ILIKE \"caf\xC3\x89\"", 0},
                 {"NAME NOT ILIKE \"*F*\"", 0}, {"NAME ILIKE \"*e\" AND NAME LIKE \"c*\"", 1}};
    for (const auto& c : cases) {
        std::string why;
        EXPECT_EQ(c.expected, databaseCount(c.filter)) << c.filter;
        EXPECT_EQ(c.expected, matcherCount(c.filter, why)) << c.filter << why;
    }
}

TEST_F(FilterAgreementTest, RandomFiltersCountAlikeInTheDatabaseAndTheMatcher) {
    std::mt19937 rng(20261213);
    for (int id = 0; id < 120; ++id) {
        add(id, text(rng, 12, false), text(rng, 4, false),
            std::to_string(static_cast<int>(rng() % 200) - 100) + "." + std::to_string(rng() % 100));
        if (HasFatalFailure()) return;
    }
    int compared = 0;
    for (int i = 0; i < 1500; ++i) {
        const std::string f = filter(rng);
        std::string why;
        const int32_t expected = matcherCount(f, why);
        if (expected < 0) continue;  // a value that does not fit its field: refused alike
        ++compared;
        ASSERT_EQ(expected, databaseCount(f)) << f;
    }
    EXPECT_GT(compared, 1000);
}

// How many prepared statements the engine holds for the link.
int64_t engineStatements(KvLink link, bool postgres) {
    KvSession* session = nullptr;
    void* native = nullptr;
    if (dbLinkHandles(link, &session, &native) != KV_OK || !native) return -1;
    if (postgres) {
        PGresult* r = PQexec(static_cast<PGconn*>(native), "SELECT count(*) FROM pg_prepared_statements");
        const int64_t n = PQresultStatus(r) == PGRES_TUPLES_OK ? std::atoll(PQgetvalue(r, 0, 0)) : -1;
        PQclear(r);
        return n;
    }
    int64_t n = 0;
    for (sqlite3_stmt* s = sqlite3_next_stmt(static_cast<sqlite3*>(native), nullptr); s;
         s = sqlite3_next_stmt(static_cast<sqlite3*>(native), s))
        ++n;
    return n;
}

TEST_F(FilterAgreementTest, DifferentlyShapedFiltersKeepTheEngineBounded) {
    add(1, "a", "X", "1");
    std::string f = "ID >= 0";
    for (std::size_t i = 0; i < Connection::kStatementCacheSize + 150; ++i) {
        ASSERT_EQ(1, databaseCount(f)) << i;
        f += i % 2 ? " AND ID >= 0" : " OR ID < 0";
    }
    const int64_t held = engineStatements(link_, onPostgres());
    EXPECT_GT(held, 0);
    EXPECT_LE(held, static_cast<int64_t>(Connection::kStatementCacheSize) + 1);
    // The statements in use still work after the others were let go.
    EXPECT_EQ(1, databaseCount("ID >= 0"));
    EXPECT_EQ(0, databaseCount("ID < 0"));
}

}  // namespace
}  // namespace kv::storage::test
