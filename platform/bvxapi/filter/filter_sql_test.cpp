// Splitting a filter into its database and residual parts, rendering the
// database part as SQL with bound parameters, and filters over a table's
// field entries (no view).
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "filter_sql.h"
#include "filter_test_view.h"

namespace kv::filter::test {
namespace {

// Spells everything distinctly so that the tests see which hook made what.
class TestDialect : public SqlDialect {
public:
    // Columns are wrapped in double quotes.
    std::string column(const std::string& name) const override { return "\"" + name + "\""; }
    // Placeholders are written ?1, ?2, … from the 0-based index.
    std::string placeholder(std::size_t index) const override { return "?" + std::to_string(index + 1); }
    // This dialect does not override patternExact, so it counts every pattern as exact and no LIKE
    // is widened.
    std::string patternMatch(const std::string& column, const std::string& placeholder,
                             bool negated) const override {
        return std::string(negated ? "NOT " : "") + "MATCH(" + column + ", " + placeholder + ")";
    }
};

// The two texts filterSplit gives back: the database part and the residual part.
struct Parts {
    std::string database, residual;
};

// Both parts are freed with std::free once copied. A null part is recorded as "<null>", so it
// fails the comparison instead of being read.
Parts split(const KvFilter* f) {
    char* db = nullptr;
    char* residual = nullptr;
    EXPECT_EQ(filterSplit(f, &db, &residual), KV_OK);
    Parts parts{db ? db : "<null>", residual ? residual : "<null>"};
    std::free(db);
    std::free(residual);
    return parts;
}

// A filter and what it should split into, both as filter text and as SQL.
struct SplitCase {
    const char* text;
    const char* database;  // database part as filter text
    const char* residual;
    const char* sql;       // the database part through TestDialect
};

// DESCR is a field with no column, so any term on it stays residual, and so does any OR that
// contains one. FMTITEMNO is stored as column ITEMFMT. A top-level OR is never divided: "QTY = 1
// OR QTY = 2 AND DESCR = d" goes wholly to the residual and gives no SQL. On the two-decimal
// AMOUNT, "= 1.005" can never hold and becomes "1 = 0", while "!= 1.005" always holds and becomes
// "1 = 1". "> 1.005" becomes ">= ?" and "< -1.005" becomes "<= ?".
const SplitCase kSplits[] = {
    {"FREIGHTNO = FB1001", "FREIGHTNO = FB1001", "", "\"FREIGHTNO\" = ?1"},
    {"FREIGHTNO = FB1 AND DESCR LIKE \"*pipe\"", "FREIGHTNO = FB1", "DESCR LIKE \"*pipe\"", "\"FREIGHTNO\" = ?1"},
    {"(BTCHSTTS = 1 OR DESCR = x) AND QTY > 3", "QTY > 3", "BTCHSTTS = 1 OR DESCR = x", "\"QTY\" > ?1"},
    {"((BTCHSTTS = 1) OR (BTCHSTTS = 7))", "BTCHSTTS = 1 OR BTCHSTTS = 7", "",
     "\"BTCHSTTS\" = ?1 OR \"BTCHSTTS\" = ?2"},
    {"FMTITEMNO = A-1 AND DESCR = d AND ONHOLD = 0 AND (PORTYPE = 1 OR PORTYPE <> 4)",
     "FMTITEMNO = A-1 AND ONHOLD = 0 AND (PORTYPE = 1 OR PORTYPE != 4)", "DESCR = d",
     "\"ITEMFMT\" = ?1 AND \"ONHOLD\" = ?2 AND (\"PORTYPE\" = ?3 OR \"PORTYPE\" <> ?4)"},
    {"QTY = 1 OR QTY = 2 AND DESCR = d", "", "QTY = 1 OR (QTY = 2 AND DESCR = d)", ""},
    {"DESCR = x", "", "DESCR = x", ""},
    {"DESCR = x AND (QTY = 1 OR DESCR = y)", "", "DESCR = x AND (QTY = 1 OR DESCR = y)", ""},
    {"FREIGHTNO LIKE \"FB*\" AND FREIGHTNO NOT LIKE *9", "FREIGHTNO LIKE \"FB*\" AND FREIGHTNO NOT LIKE *9", "",
     "MATCH(\"FREIGHTNO\", ?1) AND NOT MATCH(\"FREIGHTNO\", ?2)"},
    {"AMOUNT = 1.005 OR AMOUNT != 1.005", "AMOUNT = 1.005 OR AMOUNT != 1.005", "", "1 = 0 OR 1 = 1"},
    {"AMOUNT > 1.005 AND AMOUNT < -1.005", "AMOUNT > 1.005 AND AMOUNT < -1.005", "",
     "\"AMOUNT\" >= ?1 AND \"AMOUNT\" <= ?2"},
    {"ITEMNO = \"X\\\" OR 1=1 --\"", "ITEMNO = \"X\\\" OR 1=1 --\"", "", "\"ITEMNO\" = ?1"},
    {"", "", "", ""},
};

// Each row checks the split texts and the SQL. It also checks that whole is true exactly when the
// residual is empty.
TEST(FilterSplit, DatabasePartResidualAndSql) {
    for (const SplitCase& c : kSplits) {
        SCOPED_TRACE(c.text);
        FakeView view;
        FilterPtr f = compile(view, c.text);
        ASSERT_TRUE(f);
        Parts parts = split(f.get());
        EXPECT_EQ(parts.database, c.database);
        EXPECT_EQ(parts.residual, c.residual);
        std::vector<SqlParam> params;
        bool whole = false;
        EXPECT_EQ(filterToSql(f.get(), TestDialect(), params, &whole), c.sql);
        EXPECT_EQ(whole, parts.residual.empty());
    }
}

// The filter holds exactly when both parts hold, record by record.
TEST(FilterSplit, PartsTogetherEqualTheFilter) {
    // The texts whose parts are tested against the whole filter.
    const char* texts[] = {
        "FREIGHTNO = FB1 AND DESCR LIKE \"*pipe\"",
        "(BTCHSTTS = 1 OR DESCR = x) AND QTY > 3",
        "FMTITEMNO = A-1 AND DESCR = d AND ONHOLD = 0 AND (PORTYPE = 1 OR PORTYPE <> 4)",
        "QTY = 1 OR QTY = 2 AND DESCR = d",
    };
    struct Record {
        const char* freightNo;
        const char* descr;
        int16_t status;
        int32_t qty;
        const char* item;
    };
    // Each record is written into the view before every match.
    const Record records[] = {
        {"FB1", "steel pipe", 1, 5, "A-1"}, {"FB1", "tube", 1, 5, "A-1"}, {"FB2", "x", 2, 4, "B"},
        {"FB1", "x", 3, 2, "A-1"},          {"FB1", "d", 0, 2, "A-1"},    {"FB9", "d", 1, 1, "A-1"},
    };
    for (const char* text : texts) {
        FakeView view;
        FilterPtr whole = compile(view, text);
        ASSERT_TRUE(whole);
        Parts parts = split(whole.get());
        // A blank part compiles to no condition, which matches every record.
        FilterPtr db = compile(view, parts.database);
        FilterPtr residual = compile(view, parts.residual);
        ASSERT_TRUE(db && residual);
        for (const Record& r : records) {
            SCOPED_TRACE(std::string(text) + " on " + r.freightNo + "/" + r.descr);
            view.setChar("FREIGHTNO", r.freightNo);
            view.setChar("DESCR", r.descr);
            view.setInt<int16_t>("BTCHSTTS", r.status);
            view.setInt<int32_t>("QTY", r.qty);
            view.setChar("FMTITEMNO", r.item);
            const bool expected = filterMatch(whole.get()) == KV_OK;
            // The database part and the residual together must accept exactly the records the
            // whole filter accepts.
            EXPECT_EQ(filterMatch(db.get()) == KV_OK && filterMatch(residual.get()) == KV_OK, expected);
        }
    }
}

// ILIKE belongs to the database part but is tested on the records the query
// answers: its SQL holds for every record, and the filter is not whole.
TEST(FilterSql, CaseFoldedPatternsAreLeftToTheFilter) {
    // The SQL has "1 = 1" in place of the ILIKE term, and only the FREIGHTNO value becomes a
    // parameter. whole is cleared, so the caller still tests each record with the filter.
    FakeView view;
    FilterPtr f = compile(view, "FREIGHTNO = FB1 AND ITEMNO ILIKE \"*PIPE*\"");
    ASSERT_TRUE(f);
    std::vector<SqlParam> params;
    bool whole = true;
    EXPECT_EQ(filterToSql(f.get(), TestDialect(), params, &whole), "\"FREIGHTNO\" = ?1 AND 1 = 1");
    EXPECT_FALSE(whole);
    EXPECT_EQ(params.size(), 1u);
}

// The caller's own parameter takes index 0, so this filter's placeholders start at ?2. The char
// value is padded with blanks to the field's 10 bytes. The int16 value 1 is carried as its two
// storage bytes. The pattern "F* " loses its trailing blank.
TEST(FilterSql, ParametersCarryStorageBytes) {
    FakeView view;
    FilterPtr f = compile(view, "FREIGHTNO = FB1 AND BTCHSTTS = 1 AND AMOUNT > 1.005 AND FREIGHTNO LIKE \"F* \"");
    ASSERT_TRUE(f);
    std::vector<SqlParam> params(1);  // a parameter of the caller's own comes first
    const std::string sql = filterToSql(f.get(), TestDialect(), params);
    EXPECT_EQ(sql, "\"FREIGHTNO\" = ?2 AND \"BTCHSTTS\" = ?3 AND \"AMOUNT\" >= ?4 AND MATCH(\"FREIGHTNO\", ?5)");
    ASSERT_EQ(params.size(), 5u);
    EXPECT_EQ(params[1].type, KV_TYPE_CHAR);
    EXPECT_EQ(params[1].size, 10);
    EXPECT_EQ(params[1].bytes, "FB1       ");
    EXPECT_FALSE(params[1].pattern);
    EXPECT_EQ(params[2].type, KV_TYPE_INT16);
    EXPECT_EQ(params[2].bytes, std::string("\x01\x00", 2));
    // 1.005 lies between 1.00 and 1.01 of a two-decimal field: "> 1.005" is ">= 1.01".
    EXPECT_EQ(params[3].type, KV_TYPE_DECIMAL);
    EXPECT_EQ(params[3].size, 6);
    EXPECT_EQ(params[3].decimals, 2);
    EXPECT_EQ(params[3].bytes, std::string("\x00\x00\x00\x00\x10\x1C", 6));
    EXPECT_TRUE(params[4].pattern);
    EXPECT_EQ(params[4].bytes, "F*");
}

// The quote, the OR and the comment marker all stay inside one parameter, unescaped, and the SQL
// holds only the placeholder.
TEST(FilterSql, InjectionTextIsOneParameter) {
    FakeView view;
    FilterPtr f = compile(view, "ITEMNO = \"X\\\" OR 1=1 --\"");
    ASSERT_TRUE(f);
    std::vector<SqlParam> params;
    bool whole = false;
    EXPECT_EQ(filterToSql(f.get(), TestDialect(), params, &whole), "\"ITEMNO\" = ?1");
    EXPECT_TRUE(whole);
    ASSERT_EQ(params.size(), 1u);
    EXPECT_EQ(params[0].bytes, "X\" OR 1=1 --");
}

// No filter gives empty SQL, adds no parameters and counts as wholly expressed.
TEST(FilterSql, NoFilterIsNoSql) {
    std::vector<SqlParam> params;
    bool whole = false;
    EXPECT_EQ(filterToSql(nullptr, TestDialect(), params, &whole), "");
    EXPECT_TRUE(whole);
    EXPECT_TRUE(params.empty());
}

// A table of FREIGHTNO (char 10), QTY (int32), AMOUNT (decimal 6.2), no view.
class TableFilter : public ::testing::Test {
protected:
    // The record layout: FREIGHTNO "FB1" blank-padded in bytes 0–9, QTY 3 as int32 in bytes 10–13,
    // and AMOUNT 1.50 in bytes 14–19, written by decFromText.
    void SetUp() override {
        std::memset(record, 0, sizeof record);
        std::memcpy(record, "FB1       ", 10);
        int32_t qty = 3;
        std::memcpy(record + 10, &qty, 4);
        ASSERT_EQ(decFromText(record + 14, 6, 2, "1.50"), KV_OK);
        table.fields = entries;
        table.fieldCount = 3;
        table.record = record;
        callbacks = table.callbacks();
    }

    // Each entry holds a 10-character blank-padded name, the offset, the size, the type and the
    // decimals.
    KvFieldEntry entries[3] = {
        {{'F', 'R', 'E', 'I', 'G', 'H', 'T', 'N', 'O', ' '}, 0, 10, KV_TYPE_CHAR, 0},
        {{'Q', 'T', 'Y', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 10, 4, KV_TYPE_INT32, 0},
        {{'A', 'M', 'O', 'U', 'N', 'T', ' ', ' ', ' ', ' '}, 14, 6, KV_TYPE_DECIMAL, 2},
    };
    unsigned char record[20];
    TableFilterFields table;
    KvFilterFields callbacks{};
};

// Names match whatever their letter case. Values are read through table.record at match time, so
// pointing it at a changed copy changes the answer without compiling again. The SQL names columns
// by the table field names.
TEST_F(TableFilter, CompilesMatchesAndRendersByTableFieldNames) {
    KvFilter* raw = nullptr;
    ASSERT_EQ(filterCompile("freightno = FB1 AND Qty > 2 AND AMOUNT = 1.5", &callbacks, &raw), KV_OK)
        << filterLastError();
    FilterPtr f(raw);
    EXPECT_EQ(filterMatch(f.get()), KV_OK);
    unsigned char other[20];
    std::memcpy(other, record, sizeof other);
    // Byte 2 is the '1' of FB1, so the copy holds FB2.
    other[2] = '2';  // FB2
    table.record = other;
    EXPECT_EQ(filterMatch(f.get()), KV_FILTER_NO_MATCH);

    std::vector<SqlParam> params;
    bool whole = false;
    EXPECT_EQ(filterToSql(f.get(), TestDialect(), params, &whole),
              "\"FREIGHTNO\" = ?1 AND \"QTY\" > ?2 AND \"AMOUNT\" = ?3");
    EXPECT_TRUE(whole);
}

// A name must match a whole field name: FREIGHT, shorter than the field, and FREIGHTNOX, longer,
// are both unknown. These table callbacks cannot prime the record, even once a range has been
// chosen.
TEST_F(TableFilter, UnknownNamesAndPrimingAreRefused) {
    KvFilter* raw = nullptr;
    EXPECT_EQ(filterCompile("FREIGHT = FB1", &callbacks, &raw), KV_FILTER_FIELD);
    EXPECT_EQ(filterCompile("FREIGHTNOX = FB1", &callbacks, &raw), KV_FILTER_FIELD);
    ASSERT_EQ(filterCompile("FREIGHTNO = FB1", &callbacks, &raw), KV_OK);
    FilterPtr f(raw);
    const int32_t key[] = {1};
    ASSERT_EQ(filterChooseRange(f.get(), key, 1), KV_OK);
    EXPECT_EQ(filterPrime(f.get()), KV_NOT_SUPPORTED);
}

}  // namespace
}  // namespace kv::filter::test
