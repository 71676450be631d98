// The filter operations of the template: database-filter mode with its
// prefetch blocks, FilterSelect, FilterFetch, FilterDelete and the filter
// count; presentations of list and mask fields.
#include <gtest/gtest.h>

#include <cstring>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

class FiltersTest : public ::testing::Test {
protected:
    TempSite site;
    // Stores FB1 to FB7 with DISTTYPE i % 2, so FB1, FB3, FB5 and FB7 have 1 and FB2, FB4 and FB6
    // have 0; every test starts from these seven.
    void SetUp() override {
        View v(site.session(), "LX0300");
        for (int i = 1; i <= 7; ++i) {
            v.op(KV_OP_INIT);
            v.put("FREIGHTNO", "FB" + std::to_string(i));
            v.put("DISTTYPE", std::to_string(i % 2));
            ASSERT_EQ(0, v.op(KV_OP_INSERT));
        }
    }
    // Repeats op with number until it returns non-zero and collects each record's FREIGHTNO; the
    // loop must end with status 1020, and any other status fails the test.
    static std::vector<std::string> drain(View& v, int32_t op = KV_OP_FETCH, int32_t number = 0) {
        std::vector<std::string> out;
        int16_t s;
        while ((s = v.op(op, number)) == 0) out.push_back(v.get("FREIGHTNO"));
        EXPECT_EQ(1020, s);
        return out;
    }
};

TEST_F(FiltersTest, DatabaseFilterModeFetchesInBlocks) {
    // Open flags: prefetch 2, database-filter mode (bit 6).
    View v(site.session(), "LX0300", 2 | (1 << 6));
    ASSERT_TRUE(v.ok());
    v.browse("DISTTYPE = 1");
    EXPECT_EQ((std::vector<std::string>{"FB1", "FB3", "FB5", "FB7"}), drain(v));
    // Passing false makes the browse descend, so the even records come back as FB6, FB4, FB2.
    v.browse("DISTTYPE = 0", false);
    EXPECT_EQ((std::vector<std::string>{"FB6", "FB4", "FB2"}), drain(v));
    // After a read the browse continues behind the record.
    v.browse(nullptr);
    // A read of FB5 inside the open browse sets its position, so the next fetches return FB6 and
    // FB7.
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB5");
    ASSERT_EQ(0, v.op(KV_OP_READ));
    EXPECT_EQ((std::vector<std::string>{"FB6", "FB7"}), drain(v));
}

TEST_F(FiltersTest, FilterSelectAndCount) {
    View v(site.session(), "LX0300");
    char filter[] = "DISTTYPE = 0";
    // flags: bit 0 ascending, bit 1 clear = the filter-select flag.
    ASSERT_EQ(0, v.op(KV_OP_FILTER_SELECT, 1, 0, filter));
    EXPECT_EQ((std::vector<std::string>{"FB2", "FB4", "FB6"}), drain(v, KV_OP_FILTER_FETCH, 0));
    int32_t n = -1;
    char odd[] = "DISTTYPE = 1";
    EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, odd, &n));
    EXPECT_EQ(4, n);
}

TEST_F(FiltersTest, FilterDeleteRemovesOnlyMatches) {
    View v(site.session(), "LX0300");
    char filter[] = "DISTTYPE = 1 AND FREIGHTNO > FB3";
    // Of the odd records only FB5 and FB7 lie beyond FB3, so just those two are deleted.
    EXPECT_EQ(0, v.op(KV_OP_FILTER_DELETE, 0, 0, filter));
    v.browse(nullptr);
    EXPECT_EQ((std::vector<std::string>{"FB1", "FB2", "FB3", "FB4", "FB6"}), drain(v));
    // The quote is left open, so the filter is refused with a non-zero status; its messages are
    // taken so they do not reach later checks.
    char bad[] = "DISTTYPE = 1\" OR 1=1 --";
    EXPECT_NE(0, v.op(KV_OP_FILTER_DELETE, 0, 0, bad));
    TempSite::takeMessages(site.session());
    char quoted[] = "FREIGHTNO = \"X\\\" OR 1=1 --\"";
    // The escaped quote stays inside one quoted value, so the whole text is compared with
    // FREIGHTNO and matches no record.
    EXPECT_EQ(0, v.op(KV_OP_FILTER_DELETE, 0, 0, quoted));
    v.browse(nullptr);
    EXPECT_EQ(5u, drain(v).size()) << "a value that looks like SQL deletes nothing";
}

TEST_F(FiltersTest, PresentationsOfListsAndMasks) {
    View v(site.session(), "LX0300");
    // The reply layout the test reads: a kind character, a pad byte, then count and total.
    struct Header {
        char kind;
        char pad;
        int16_t count;
        int16_t total;
    } h{};
    EXPECT_EQ(0, v.op(KV_OP_PRESENTATION, v.field("DISTTYPE"), 0, &h));
    EXPECT_EQ('L', h.kind);
    EXPECT_EQ(4, h.count);  // volume, weight, quantity, cost
    int16_t values[4] = {};
    char texts[64] = {};
    int16_t count = 0;
    KvCallBlock b{};
    // With buffers: values, texts and count (context) come back.
    b.op = KV_OP_PRESENTATION;
    b.number = v.field("DISTTYPE");
    // handle carries the size of texts, data2 and data3 the two arrays, and context the count.
    b.handle = sizeof texts;
    b.data2 = values;
    b.data3 = texts;
    b.context = &count;
    b.instance = v.instance();
    EXPECT_EQ(0, static_cast<int16_t>(v.routine()(&b, sizeof b)));
    EXPECT_EQ(4, count);
    EXPECT_EQ(1, values[1]);
    EXPECT_EQ(3, values[3]);
    EXPECT_STREQ("By volume", texts);
    // texts holds the labels one after another, each ended by its NUL, so the second starts one
    // past the first's length.
    EXPECT_STREQ("By weight", texts + std::strlen(texts) + 1);
    EXPECT_EQ(0, v.op(KV_OP_PRESENTATION, v.field("FREIGHTNO"), 0, &h));
    EXPECT_EQ('M', h.kind);
    EXPECT_EQ(0, v.op(KV_OP_PRESENTATION, v.field("DESC"), 0, &h));
    EXPECT_EQ(' ', h.kind);
    TempSite::takeMessages(site.session());
    // With number 8 and buffers given, a field without a list fails with 1000 and exactly one
    // message.
    EXPECT_EQ(1000, v.op(KV_OP_PRESENTATION, v.field("DESC"), 8, &h, values, texts));
    const std::vector<std::string> said = TempSite::takeMessages(site.session());
    ASSERT_EQ(1u, said.size());
    EXPECT_EQ(0u, said[0].find("31017 ")) << said[0];  // no list, rather than no such field
    EXPECT_NE(std::string::npos, said[0].find("has no list of values")) << said[0];
}

}  // namespace
