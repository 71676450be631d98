// Browses: ranges by key prefix in both directions, from and after a key,
// from the first record, across blocks, with writes between steps, and with
// a filter pushed down.
#include "kestav/filter.h"
#include "filter/filter_sql.h"
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class BrowseTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        f_ = create(lineTable());
        const struct {
            const char* bill;
            const char* po;
            int lines;
        } data[] = {{"FB1", "PO1", 5}, {"FB1", "PO2", 3}, {"FB2", "PO1", 2}};
        for (const auto& d : data)
            for (int n = 1; n <= d.lines; ++n) add(d.bill, d.po, n);
    }
    void add(const std::string& bill, const std::string& po, int line, const char* qty = "1") {
        Rec r(lineTable());
        r.set("FREIGHTNO", bill).set("PONUMBER", po).set("LINENO", std::to_string(line)).set("QTY", qty);
        ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK) << errorText();
    }
    static std::string name(const Rec& r) {
        return r.get("FREIGHTNO") + "/" + r.get("PONUMBER") + "/" + r.get("LINENO");
    }
    // All records of a browse as one string, or the failing status.
    std::string browse(const std::string& bill, const std::string& po, int line, int16_t prefix,
                       int32_t flags, const KvFilter* filter = nullptr) {
        Rec r(lineTable());
        r.set("FREIGHTNO", bill).set("PONUMBER", po).set("LINENO", std::to_string(line));
        std::string out;
        KvStatus s = dbBrowseStart(link_, f_, 0, r.data(), prefix, flags, filter);
        for (; s == KV_OK; s = dbBrowseNext(link_, f_, r.data())) {
            if (!out.empty()) out += ' ';
            out += name(r);
        }
        if (s != KV_END_OF_RANGE) return "status " + std::to_string(s);
        return out.empty() ? "(none)" : out;
    }
    KvFile f_ = 0;
};

TEST_F(BrowseTest, RangesByPrefixDirectionAndStart) {
    const struct {
        const char* bill;
        const char* po;
        int line;
        int16_t prefix;
        int32_t flags;
        const char* expected;
    } cases[] = {
        // 1: one order, from line 0 forward
        {"FB1", "PO1", 0, 2, 0, "FB1/PO1/1 FB1/PO1/2 FB1/PO1/3 FB1/PO1/4 FB1/PO1/5"},
        // 2: after a line
        {"FB1", "PO1", 3, 2, KV_BROWSE_AFTER, "FB1/PO1/4 FB1/PO1/5"},
        // 3: from a line backward
        {"FB1", "PO1", 3, 2, KV_BROWSE_BACKWARD, "FB1/PO1/3 FB1/PO1/2 FB1/PO1/1"},
        // 4: after a line backward
        {"FB1", "PO1", 3, 2, KV_BROWSE_BACKWARD | KV_BROWSE_AFTER, "FB1/PO1/2 FB1/PO1/1"},
        // 5: one bill, crossing into its next order
        {"FB1", "PO1", 4, 1, 0, "FB1/PO1/4 FB1/PO1/5 FB1/PO2/1 FB1/PO2/2 FB1/PO2/3"},
        // 6: no prefix: on into the next bill
        {"FB1", "PO2", 2, 0, 0, "FB1/PO2/2 FB1/PO2/3 FB2/PO1/1 FB2/PO1/2"},
        // 7: first record of the range, backward: the last line whatever the record says
        {"FB1", "PO2", 0, 2, KV_BROWSE_FIRST | KV_BROWSE_BACKWARD, "FB1/PO2/3 FB1/PO2/2 FB1/PO2/1"},
        // 8: first of the range forward, with a line number beyond the range
        {"FB1", "PO2", 99, 2, KV_BROWSE_FIRST, "FB1/PO2/1 FB1/PO2/2 FB1/PO2/3"},
        // 9: an empty range
        {"FB3", "PO1", 0, 2, 0, "(none)"},
        // 10: start beyond the end of a range
        {"FB1", "PO2", 4, 2, 0, "(none)"},
        // 11: backward with no prefix from the middle
        {"FB1", "PO2", 1, 0, KV_BROWSE_BACKWARD, "FB1/PO2/1 FB1/PO1/5 FB1/PO1/4 FB1/PO1/3 FB1/PO1/2 FB1/PO1/1"},
        // 12: the whole key as prefix: exactly one record
        {"FB2", "PO1", 2, 3, 0, "FB2/PO1/2"},
        // 13: ... and nothing after it
        {"FB2", "PO1", 2, 3, KV_BROWSE_AFTER, "(none)"},
        // 14: a prefix with a start key inside it, backward, across blocks' boundaries of one order
        {"FB1", "PO2", 2, 1, KV_BROWSE_BACKWARD, "FB1/PO2/2 FB1/PO2/1 FB1/PO1/5 FB1/PO1/4 FB1/PO1/3 FB1/PO1/2 FB1/PO1/1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE("case " + std::to_string(++n));
        EXPECT_EQ(browse(c.bill, c.po, c.line, c.prefix, c.flags), c.expected);
    }
}

TEST_F(BrowseTest, NextAfterTheEndStaysAtTheEnd) {
    Rec r(lineTable());
    r.set("FREIGHTNO", "FB2").set("PONUMBER", "PO1").set("LINENO", "2");
    ASSERT_EQ(dbBrowseStart(link_, f_, 0, r.data(), 2, 0, nullptr), KV_OK);
    EXPECT_EQ(dbBrowseNext(link_, f_, r.data()), KV_END_OF_RANGE);
    EXPECT_EQ(dbBrowseNext(link_, f_, r.data()), KV_END_OF_RANGE);
    EXPECT_EQ(name(r), "FB2/PO1/2");  // the record is left as it was
}

// Across many blocks in both directions, also with a write now and then: a
// write drops the rest of the block, and the browse goes on after the record
// handed out last with a small block that grows again.
TEST_F(BrowseTest, ManyBlocksInBothDirections) {
    for (int n = 1; n <= 300; ++n) add("FB9", "PO1", n);
    for (bool writes : {false, true})
        for (int32_t flags : {0, int{KV_BROWSE_BACKWARD}}) {
            SCOPED_TRACE(std::string(flags ? "backward" : "forward") + (writes ? ", with writes" : ""));
            Rec r(lineTable());
            r.set("FREIGHTNO", "FB9").set("PONUMBER", "PO1");
            int expected = flags ? 300 : 1, count = 0;
            for (KvStatus s = dbBrowseStart(link_, f_, 0, r.data(), 2, flags | KV_BROWSE_FIRST, nullptr);
                 s == KV_OK; s = dbBrowseNext(link_, f_, r.data())) {
                ASSERT_EQ(r.get("LINENO"), std::to_string(expected));
                if (writes && (expected % 97 == 1 || expected == 150)) {
                    r.set("QTY", std::to_string(expected));
                    ASSERT_EQ(dbUpdate(link_, f_, r.data()), KV_OK) << errorText();
                }
                expected += flags ? -1 : 1;
                ++count;
            }
            EXPECT_EQ(count, 300);
        }
}

TEST_F(BrowseTest, DeletingEachRecordReachedVisitsEveryRecordOnce) {
    for (int n = 1; n <= 150; ++n) add("FB9", "PO1", n);
    Rec r(lineTable());
    r.set("FREIGHTNO", "FB9").set("PONUMBER", "PO1").set("LINENO", "0");
    int count = 0, expected = 1;
    for (KvStatus s = dbBrowseStart(link_, f_, 0, r.data(), 2, 0, nullptr); s == KV_OK;
         s = dbBrowseNext(link_, f_, r.data())) {
        ASSERT_EQ(r.get("LINENO"), std::to_string(expected++));
        ASSERT_EQ(dbDelete(link_, f_, r.data()), KV_OK);
        ++count;
    }
    EXPECT_EQ(count, 150);
    EXPECT_EQ(browse("FB9", "PO1", 0, 2, 0), "(none)");
}

TEST_F(BrowseTest, RecordsInsertedAheadDuringABrowseAreReached) {
    Rec r(lineTable());
    r.set("FREIGHTNO", "FB1").set("PONUMBER", "PO1").set("LINENO", "0");
    ASSERT_EQ(dbBrowseStart(link_, f_, 0, r.data(), 2, 0, nullptr), KV_OK);
    add("FB1", "PO1", 7);                // ahead of the position
    add("FB1", "PO1", -1);               // behind it: not reached
    std::string seen = name(r);
    while (dbBrowseNext(link_, f_, r.data()) == KV_OK) seen += " " + r.get("LINENO");
    EXPECT_EQ(seen, "FB1/PO1/1 2 3 4 5 7");
}

TEST_F(BrowseTest, FilterIsPushedDownWithTheRange) {
    // QTY differs per line; the filter keeps lines whose QTY is at least 3.
    for (int n = 1; n <= 5; ++n) add("FB7", "PO1", n, std::to_string(n).c_str());
    TableFilterFields fields;
    fields.fields = lineTable().entries.data();
    fields.fieldCount = static_cast<int>(lineTable().entries.size());
    KvFilterFields callbacks = fields.callbacks();
    KvFilter* filter = nullptr;
    ASSERT_EQ(filterCompile("QTY >= 3", &callbacks, &filter), KV_OK);
    EXPECT_EQ(browse("FB7", "PO1", 0, 2, 0, filter), "FB7/PO1/3 FB7/PO1/4 FB7/PO1/5");
    EXPECT_EQ(browse("FB7", "PO1", 9, 2, KV_BROWSE_BACKWARD, filter), "FB7/PO1/5 FB7/PO1/4 FB7/PO1/3");
    filterRelease(filter);
}

TEST_F(BrowseTest, NextWithoutAStartIsRefusedWithAReason) {
    Rec r(lineTable());
    EXPECT_EQ(dbBrowseNext(link_, f_, r.data()), KV_INVALID_ARGUMENT);
    EXPECT_NE(errorText().find("start one"), std::string::npos);
    EXPECT_EQ(dbBrowseStart(link_, f_, 0, r.data(), 4, 0, nullptr), KV_INVALID_ARGUMENT);
    EXPECT_EQ(dbBrowseStart(link_, f_, 1, r.data(), 0, 0, nullptr), KV_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace kv::storage::test
