// Text filters on a table: counts, deletes, filtered browses in blocks,
// emptying, and filter values that try to reach the SQL.
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class FilterOpsTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        f_ = create(lineTable());
        for (int n = 1; n <= 10; ++n) add("FB1", n % 2 ? "PO1" : "PO2", n, n);
        add("FB2", "PO1", 1, 100);
    }
    void add(const char* bill, const char* po, int line, int qty) {
        Rec r(lineTable());
        r.set("FREIGHTNO", bill).set("PONUMBER", po).set("LINENO", std::to_string(line));
        r.set("QTY", std::to_string(qty));
        ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK) << errorText();
    }
    // A failure comes back as -1000 - status, so one integer carries either a count or the
    // refusing status.
    int32_t count(const char* filter) {
        int32_t n = -1;
        KvStatus s = dbFilterCount(link_, f_, filter, &n);
        return s == KV_OK ? n : -1000 - s;
    }
    KvFile f_ = 0;
};

TEST_F(FilterOpsTest, CountsMatchTheFilter) {
    const struct {
        const char* filter;
        int32_t expected;
    } cases[] = {
        {nullptr, 11},
        {"", 11},
        {"FREIGHTNO = FB1", 10},
        {"FREIGHTNO = \"FB1\" AND PONUMBER = PO2", 5},
        {"QTY > 5 OR FREIGHTNO = FB2", 6},
        {"QTY >= 3 AND QTY <= 4.5", 2},
        {"PONUMBER LIKE \"P*2\"", 5},
        {"FREIGHTNO != FB1", 1},
        {"QTY < -1", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(count(c.filter), c.expected) << (c.filter ? c.filter : "null");
}

// The error text is checked right after the failing call, before another call replaces it. The
// final null count shows that refused filters leave the link usable.
TEST_F(FilterOpsTest, MalformedFiltersAreRefusedWithTheirReason) {
    EXPECT_EQ(count("NOSUCH = 1"), -1000 - KV_FILTER_FIELD);
    EXPECT_NE(errorText().find("not valid"), std::string::npos);
    EXPECT_EQ(count("QTY = "), -1000 - KV_FILTER_SYNTAX);
    EXPECT_EQ(dbFilterDelete(link_, f_, "QTY = "), KV_FILTER_SYNTAX);
    EXPECT_EQ(count(nullptr), 11);
}

// Each value carries quotes, a comment marker or a statement separator. A count of 0 and an
// unchanged 11 after the delete show that it was compared only as data.
TEST_F(FilterOpsTest, AValueThatLooksLikeSqlIsOnlyAValue) {
    for (const char* filter : {"FREIGHTNO = \"X\\\" OR 1=1 --\"", "PONUMBER LIKE \"X\\\" OR 1=1 --\"",
                               "FREIGHTNO = \"B'; DROP TABLE LXFBD;--\""}) {
        SCOPED_TRACE(filter);
        EXPECT_EQ(count(filter), 0);
        EXPECT_EQ(dbFilterDelete(link_, f_, filter), KV_OK) << errorText();
        EXPECT_EQ(count(nullptr), 11);
    }
}

TEST_F(FilterOpsTest, DeleteRemovesExactlyTheMatches) {
    ASSERT_EQ(dbFilterDelete(link_, f_, "PONUMBER = PO1 AND QTY > 4"), KV_OK) << errorText();
    EXPECT_EQ(count(nullptr), 7);  // lines 5, 7 and 9 of FB1 went; FB2's PO1 line too
    EXPECT_EQ(count("QTY = 100"), 0);
    ASSERT_EQ(dbFilterDelete(link_, f_, nullptr), KV_OK);
    EXPECT_EQ(count(nullptr), 0);
}

// FB1's ten lines come in key 0 order, all PO1 lines before the PO2 ones. The blocks are 4, 4 and
// 2, and the short block ends the loop.
TEST_F(FilterOpsTest, FilteredBrowseComesInBlocks) {
    ASSERT_EQ(dbFilterBrowse(link_, f_, 0, "FREIGHTNO = FB1", 0), KV_OK) << errorText();
    const std::size_t len = lineTable().header.recordLength;
    std::vector<unsigned char> buffer(4 * len);
    std::vector<int16_t> blocks;
    std::string lines;
    for (;;) {
        int16_t loaded = -1;
        ASSERT_EQ(dbFetchBlock(link_, f_, buffer.data(), 4, &loaded), KV_OK);
        blocks.push_back(loaded);
        for (int i = 0; i < loaded; ++i) {
            Rec r(lineTable());
            std::memcpy(r.data(), buffer.data() + i * len, len);
            lines += r.get("PONUMBER") + "/" + r.get("LINENO") + " ";
        }
        if (loaded < 4) break;
    }
    EXPECT_EQ(blocks, (std::vector<int16_t>{4, 4, 2}));
    EXPECT_EQ(lines, "PO1/1 PO1/3 PO1/5 PO1/7 PO1/9 PO2/2 PO2/4 PO2/6 PO2/8 PO2/10 ");
}

TEST_F(FilterOpsTest, FilteredBrowseBackward) {
    ASSERT_EQ(dbFilterBrowse(link_, f_, 0, "QTY >= 9", KV_BROWSE_BACKWARD), KV_OK);
    const std::size_t len = lineTable().header.recordLength;
    std::vector<unsigned char> buffer(8 * len);
    int16_t loaded = 0;
    ASSERT_EQ(dbFetchBlock(link_, f_, buffer.data(), 8, &loaded), KV_OK);
    ASSERT_EQ(loaded, 3);
    Rec first(lineTable());
    std::memcpy(first.data(), buffer.data(), len);
    EXPECT_EQ(first.get("FREIGHTNO"), "FB2");
}

TEST_F(FilterOpsTest, EmptyTableRemovesEverything) {
    ASSERT_EQ(dbEmptyTable(link_, f_), KV_OK);
    EXPECT_EQ(count(nullptr), 0);
}

// The caller opens level 1, and the delete runs and is checked inside it. Rolling back that level
// brings all 11 records back.
TEST_F(FilterOpsTest, FilterDeleteInsideACallersTransactionIsUndoneWithIt) {
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    ASSERT_EQ(dbFilterDelete(link_, f_, "FREIGHTNO = FB1"), KV_OK);
    EXPECT_EQ(count(nullptr), 1);
    int32_t depth = 0;
    dbTransactionState(link_, &depth);
    EXPECT_EQ(depth, 1);  // its own level is closed again
    ASSERT_EQ(txRollback(link_, level), KV_OK);
    EXPECT_EQ(count(nullptr), 11);
}

}  // namespace
}  // namespace kv::storage::test
