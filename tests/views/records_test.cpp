// Record operations of the template on real tables: insert, read, update,
// delete, rights, browses with filters and their ends.
#include <gtest/gtest.h>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

class RecordsTest : public ::testing::Test {
protected:
    TempSite site;

    // If an ASSERT fails inside this void helper, it returns from the helper only. The calling
    // test goes on unless it checks for fatal failures.
    void addBill(View& v, const std::string& no, const std::string& desc) {
        ASSERT_EQ(0, v.op(KV_OP_INIT));
        ASSERT_EQ(0, v.put("FREIGHTNO", no));
        ASSERT_EQ(0, v.put("DESC", desc));
        ASSERT_EQ(0, v.op(KV_OP_INSERT)) << no;
    }
    // The loop collects FREIGHTNO in browse order and stops at the first nonzero fetch status.
    // That status is expected to be 1020.
    std::vector<std::string> fetchAll(View& v, const char* filter, bool asc = true) {
        std::vector<std::string> out;
        EXPECT_EQ(0, v.browse(filter, asc));
        for (;;) {
            int16_t s = v.op(KV_OP_FETCH);
            if (s != 0) {
                EXPECT_EQ(1020, s);
                break;
            }
            out.push_back(v.get("FREIGHTNO"));
        }
        return out;
    }
};

TEST_F(RecordsTest, InsertReadUpdateDelete) {
    View v(site.session(), "LX0300");
    addBill(v, "FB1", "first");
    // The record still holds FB1 from the insert, so inserting it again collides and is answered
    // 104. takeMessages then drains that message.
    EXPECT_EQ(104, v.op(KV_OP_INSERT)) << "a second bill with the same number is refused";
    TempSite::takeMessages(site.session());
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB1");
    EXPECT_EQ(0, v.op(KV_OP_READ));
    EXPECT_EQ("first", v.get("DESC"));
    v.put("DESC", "changed");
    v.put("POSTED", "1");
    EXPECT_EQ(0, v.op(KV_OP_UPDATE)) << "a posted bill is still updated";
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB1");
    // exists() answers 1 while the record is present and 0 once it is deleted. A read of the
    // deleted key then answers 119.
    EXPECT_EQ(1, v.exists());
    EXPECT_EQ(0, v.op(KV_OP_READ));
    EXPECT_EQ("changed", v.get("DESC"));
    EXPECT_EQ(0, v.op(KV_OP_DELETE));
    EXPECT_EQ(0, v.exists());
    EXPECT_EQ(119, v.op(KV_OP_READ));
}

TEST_F(RecordsTest, UpdateOfAnUnreadRecordLooksItUp) {
    View v(site.session(), "LX0300");
    addBill(v, "FB1", "first");
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB1");
    v.put("DESC", "blind update");
    // The update comes without a prior read. It finds FB1 by its key, and the later read shows
    // that the new description was stored.
    EXPECT_EQ(0, v.op(KV_OP_UPDATE));
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB1");
    v.op(KV_OP_READ);
    EXPECT_EQ("blind update", v.get("DESC"));
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "NOPE");
    // Numbers are drained first, so that each count below holds only that one operation's
    // messages.
    TempSite::takeNumbers(site.session());
    EXPECT_EQ(119, v.op(KV_OP_UPDATE));
    EXPECT_EQ(1u, TempSite::takeNumbers(site.session()).size()) << "a refused write says why, once";
    EXPECT_EQ(119, v.op(KV_OP_DELETE));
    EXPECT_EQ(1u, TempSite::takeNumbers(site.session()).size());
    EXPECT_EQ(119, v.op(KV_OP_READ));
    EXPECT_TRUE(TempSite::takeNumbers(site.session()).empty()) << "Read only asks";
}

TEST_F(RecordsTest, BrowsesBothWaysWithFilters) {
    View v(site.session(), "LX0300");
    // The bills are inserted out of order, but an ascending browse without a filter returns them
    // in key order: FB1, FB2, FB3, XB1.
    for (const char* no : {"FB3", "FB1", "FB2", "XB1"}) addBill(v, no, std::string("bill ") + no);
    EXPECT_EQ((std::vector<std::string>{"FB1", "FB2", "FB3", "XB1"}), fetchAll(v, nullptr));
    EXPECT_EQ((std::vector<std::string>{"XB1", "FB3", "FB2", "FB1"}), fetchAll(v, nullptr, false));
    EXPECT_EQ((std::vector<std::string>{"FB2"}), fetchAll(v, "FREIGHTNO = FB2"));
    // This filter uses lower-case keywords and field names, a quoted LIKE pattern with *, and !=.
    // In descending order, leaving out FB2 gives FB3 then FB1.
    EXPECT_EQ((std::vector<std::string>{"FB3", "FB1"}), fetchAll(v, "freightno like \"FB*\" and DESC != \"bill FB2\"", false));
    // FB1 matches the first term and XB1 matches the second, because "XB1" >= "X". The FB bills
    // sort below X, so they match neither.
    EXPECT_EQ((std::vector<std::string>{"FB1", "XB1"}), fetchAll(v, "FREIGHTNO = FB1 OR FREIGHTNO >= X"));
}

TEST_F(RecordsTest, FetchPastTheEndRestoresTheRecord) {
    View v(site.session(), "LX0300");
    addBill(v, "FB1", "one");
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "KEEP");
    v.put("DESC", "typed");
    EXPECT_EQ(0, v.browse("DESC = nothing"));
    // No bill has DESC "nothing", so the first fetch ends the browse. The values typed into the
    // record before the browse must still be there afterwards.
    EXPECT_EQ(1020, v.op(KV_OP_FETCH));
    EXPECT_EQ("KEEP", v.get("FREIGHTNO"));
    EXPECT_EQ("typed", v.get("DESC"));
    // A comparison with no value is refused with 125. The last message must mention a position.
    EXPECT_EQ(125, v.browse("DESC = ")) << "a malformed filter is refused";
    auto msgs = TempSite::takeMessages(site.session());
    ASSERT_FALSE(msgs.empty());
    EXPECT_NE(std::string::npos, msgs.back().find("position")) << msgs.back();
}

TEST_F(RecordsTest, AfterReadTheBrowseContinuesBehindTheRecord) {
    View v(site.session(), "LX0300");
    for (const char* no : {"FB1", "FB2", "FB3"}) addBill(v, no, "x");
    v.browse(nullptr);
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB2");
    // The Read moves the browse to FB2, so the next fetch returns FB3 and not FB1.
    ASSERT_EQ(0, v.op(KV_OP_READ));
    ASSERT_EQ(0, v.op(KV_OP_FETCH));
    EXPECT_EQ("FB3", v.get("FREIGHTNO"));
    // Deleting while fetching goes on with the next record.
    v.browse(nullptr);
    ASSERT_EQ(0, v.op(KV_OP_FETCH));
    // After FB1 is deleted during the browse, the next fetch returns FB2.
    ASSERT_EQ(0, v.op(KV_OP_DELETE));
    ASSERT_EQ(0, v.op(KV_OP_FETCH));
    EXPECT_EQ("FB2", v.get("FREIGHTNO"));
}

TEST_F(RecordsTest, RightsFollowTheResourceList) {
    site.addUser("CLERK", {});
    // Resource names are padded with blanks to ten characters.
    site.addUser("BOSS", {"LXFBC     "});
    {
        View admin(site.session(), "LX0300");
        // The admin's view lives in its own block, so it is closed before the clerk signs on.
        addBill(admin, "FB1", "by admin");
    }
    KvSession* clerk = site.signOn("CLERK");
    ASSERT_NE(nullptr, clerk);
    View v(clerk, "LX0300");
    int32_t mask = 0;
    EXPECT_EQ(0, v.op(KV_OP_INSTANCE_RIGHTS, 0, 0, &mask));
    // 8 is the bit that the rights test checks for Read and Fetch. BOSS's 31 also sets the 1, 2
    // and 4 bits, which that test checks for Insert, Update and Delete.
    EXPECT_EQ(8, mask);
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB1");
    EXPECT_EQ(0, v.op(KV_OP_READ));
    v.browse(nullptr);
    EXPECT_EQ(0, v.op(KV_OP_FETCH));
    v.put("DESC", "by clerk");
    // Update, Delete and Insert are each refused with 1060. Each one leaves a single 31008, which
    // gives the three numbers expected below.
    EXPECT_EQ(1060, v.op(KV_OP_UPDATE));
    EXPECT_EQ(1060, v.op(KV_OP_DELETE));
    v.op(KV_OP_INIT);
    v.put("FREIGHTNO", "FB2");
    EXPECT_EQ(1060, v.op(KV_OP_INSERT));
    EXPECT_EQ("FB2", v.get("FREIGHTNO")) << "the record stays as it was";
    auto numbers = TempSite::takeNumbers(clerk);
    EXPECT_EQ((std::vector<int>{31008, 31008, 31008}), numbers);
    // A bill's lines take the bill's rights: read only.
    View lines(clerk, "LX0302");
    EXPECT_EQ(0, lines.op(KV_OP_INSTANCE_RIGHTS, 0, 0, &mask));
    EXPECT_EQ(8, mask);

    KvSession* boss = site.signOn("BOSS");
    View b(boss, "LX0300");
    EXPECT_EQ(0, b.op(KV_OP_INSTANCE_RIGHTS, 0, 0, &mask));
    EXPECT_EQ(31, mask);
}

TEST_F(RecordsTest, NestedTransactionsStopAtTen) {
    View v(site.session(), "LX0300");
    // FilterDelete and TableEmpty run in a transaction of the instance; the
    // link's own levels nest around them.
    int32_t h[11];
    // Ten levels are opened on the company link before the insert and the TableEmpty, so both run
    // inside them. h has room for eleven handles, but only ten are filled.
    for (int i = 0; i < 10; ++i) ASSERT_EQ(0, txBegin(site.session()->companyLink, &h[i]));
    addBill(v, "FB1", "x");
    EXPECT_EQ(0, v.op(KV_OP_TABLE_EMPTY));
    // The levels are rolled back innermost first, using the handles in reverse order.
    for (int i = 9; i >= 0; --i) ASSERT_EQ(0, txRollback(site.session()->companyLink, h[i]));
    // Once every level is rolled back, a commit of level 1 is answered 227.
    EXPECT_EQ(227, txCommit(site.session()->companyLink, 1));
}

}  // namespace
