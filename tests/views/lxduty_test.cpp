// The item rate view: its field checks, the record checks, the home
// currency default, the maintain right and the price lists composed under it.
#include <gtest/gtest.h>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

class RatesTest : public ::testing::Test {
protected:
    TempSite site;
    // Declared after site, so the session exists when rates is built.
    View rates{site.session(), "LX0200"};

    // Fetches the first options record and updates its ETAXPRCSRC; the excise price list check
    // reads this option.
    void setExcisePriceSource(int source) {
        View options(site.session(), "LX0150");
        options.browse(nullptr);
        ASSERT_EQ(0, options.op(KV_OP_FETCH));
        ASSERT_EQ(0, options.put("ETAXPRCSRC", std::to_string(source)));
        ASSERT_EQ(0, options.op(KV_OP_UPDATE));
    }
    // Puts the fields of a case without verification and answers Verify's
    // status with the messages it raised.
    std::pair<int16_t, std::vector<int>> verify(std::initializer_list<std::pair<const char*, const char*>> fields) {
        rates.op(KV_OP_INIT);
        rates.put("FMTITEMNO", "A-100");
        rates.put("ITEMNO", "A-100");
        // false stores the value without its field check, so each case reaches Verify even with
        // values a checked put would refuse.
        for (auto [f, v] : fields) rates.put(f, v, false);
        // Leftover messages are taken first, so the numbers returned are those of Verify alone.
        TempSite::takeMessages(site.session());
        int16_t s = rates.op(KV_OP_VERIFY);
        return {s, TempSite::takeNumbers(site.session())};
    }
};

// Each case starts from a fresh buffer for item A-100 and expects Verify's status and its message
// numbers in order. The third case raises two messages at once; the fourth and fifth differ in the
// excise amounts, where 0 with EXCISE 5 fails and 0.5 passes.
TEST_F(RatesTest, RecordChecks) {
    struct Case {
        std::initializer_list<std::pair<const char*, const char*>> fields;
        int16_t status;
        std::vector<int> messages;
    } cases[] = {
        {{{"APPLYVOL", "0"}, {"UNITWGT", "0"}}, 1024, {10103}},
        {{{"APPLYVOL", "1"}, {"VOLUME", "0"}, {"UNITWGT", "0"}}, 1024, {10102}},
        {{{"APPLYVOL", "1"}, {"VOLUME", "0"}, {"EXCISEITEM", "1"}, {"APPLYETAX", "1"}, {"EPRICLIST", "EXC"}}, 1024, {10102, 10106}},
        {{{"UNITWGT", "2"}, {"EXCISEITEM", "1"}, {"APPLYETAX", "0"}, {"EXCISEAMT", "0"}, {"EXCISE", "5"}}, 1024, {10107}},
        {{{"UNITWGT", "2"}, {"EXCISEITEM", "1"}, {"APPLYETAX", "0"}, {"EXCISEAMT", "0.5"}}, 0, {}},
        {{{"APPLYVOL", "1"}, {"VOLUME", "0.2"}}, 0, {}},
    };
    int n = 0;
    for (const Case& c : cases) {
        auto [status, messages] = verify(c.fields);
        EXPECT_EQ(c.status, status) << "case " << n;
        EXPECT_EQ(c.messages, messages) << "case " << n;
        ++n;
    }
}

TEST_F(RatesTest, FieldChecksOnVerifiedPuts) {
    // Zero is accepted; -0.0001 is refused with 1140 and message 10101.
    EXPECT_EQ(0, rates.put("UNITWGT", "0"));
    EXPECT_EQ(1140, rates.put("UNITWGT", "-0.0001"));
    EXPECT_EQ(std::vector<int>{10101}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ(1140, rates.put("ITEMNO", "   "));
    EXPECT_EQ(std::vector<int>{31100}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ(0, rates.put("DUTY", "-1")) << "duty has no check";
}

TEST_F(RatesTest, ExcisePriceListDependsOnTheOption) {
    // With both excise flags set, the option decides whether an empty EPRICLIST passes: source 0
    // refuses it with 31100, source 1 accepts it.
    rates.put("EXCISEITEM", "1");
    rates.put("APPLYETAX", "1");
    setExcisePriceSource(0);
    EXPECT_EQ(1140, rates.put("EPRICLIST", ""));
    EXPECT_EQ(std::vector<int>{31100}, TempSite::takeNumbers(site.session()));
    setExcisePriceSource(1);
    EXPECT_EQ(0, rates.put("EPRICLIST", ""));
    // Without an options record the check cannot decide and refuses quietly.
    View options(site.session(), "LX0150");
    options.browse(nullptr);
    ASSERT_EQ(0, options.op(KV_OP_FETCH));
    ASSERT_EQ(0, options.op(KV_OP_DELETE));
    EXPECT_EQ(1140, rates.put("EPRICLIST", "X"));
    EXPECT_TRUE(TempSite::takeNumbers(site.session()).empty());
}

TEST_F(RatesTest, InitGivesHomeCurrencyAndFirstListValues) {
    // APPLYVOL is set to 1 first, so the check after INIT shows it reset to 0.
    rates.put("APPLYVOL", "1");
    rates.op(KV_OP_INIT);
    EXPECT_EQ("USD", rates.get("HOMECURR"));
    for (const char* f : {"APPLYVOL", "DUTYBASE", "EXCISEITEM", "APPLYETAX", "INSURBSCST"}) EXPECT_EQ("0", rates.get(f)) << f;
}

TEST_F(RatesTest, MaintainingNeedsTheResource) {
    rates.put("FMTITEMNO", "A-100");
    rates.put("ITEMNO", "A-100");
    rates.put("UNITWGT", "1");
    ASSERT_EQ(0, rates.op(KV_OP_INSERT));
    // CLERK is added with an empty list, so its session can read the stored A-100, but its insert
    // of B-100 is refused with 1060.
    site.addUser("CLERK", {});
    View clerk(site.signOn("CLERK"), "LX0200");
    clerk.put("ITEMNO", "A-100");
    EXPECT_EQ(0, clerk.op(KV_OP_READ));
    clerk.put("ITEMNO", "B-100");
    clerk.put("FMTITEMNO", "B-100");
    clerk.put("UNITWGT", "1");
    EXPECT_EQ(1060, clerk.op(KV_OP_INSERT));
}

TEST_F(RatesTest, SecondOrderBrowsesByFormattedNumber) {
    // Formatted numbers run against item numbers: by ITEMNO the order would be C-1, B-1, A-1, so
    // seeing A-1, B-1, C-1 shows the browse follows the second key.
    for (auto [fmt, item] : {std::pair{"C-1", "A1"}, {"A-1", "C1"}, {"B-1", "B1"}}) {
        rates.op(KV_OP_INIT);
        rates.put("FMTITEMNO", fmt);
        rates.put("ITEMNO", item);
        rates.put("UNITWGT", "1");
        ASSERT_EQ(0, rates.op(KV_OP_INSERT));
    }
    int16_t keys = 0;
    rates.op(KV_OP_KEY_COUNT, 0, 0, &keys);
    EXPECT_EQ(2, keys);
    // Selects key 1, the second of the two counted above, before the browse starts.
    ASSERT_EQ(0, rates.op(KV_OP_ORDER, 0, 1));
    rates.browse(nullptr);
    std::vector<std::string> seen;
    while (rates.op(KV_OP_FETCH) == 0) seen.push_back(rates.get("FMTITEMNO"));
    EXPECT_EQ((std::vector<std::string>{"A-1", "B-1", "C-1"}), seen);
}

TEST_F(RatesTest, VerifiedItemNumberGoesToThePriceListsFirst) {
    View lists(site.session(), "LX0303");
    ASSERT_EQ(0, rates.compose({&lists, nullptr}));
    ASSERT_EQ(0, lists.compose({&rates}));
    // Once composed, a put of ITEMNO into the rates reaches the price list view.
    EXPECT_EQ(0, rates.put("ITEMNO", "A-100"));
    EXPECT_EQ("A-100", lists.get("ITEMNO"));
    EXPECT_EQ(0, rates.put("ITEMNO", "B-200", false));
    EXPECT_EQ("B-200", lists.get("ITEMNO")) << "an unverified put is passed on after storing";
}

}  // namespace
