// The freight bill line view: the non-negative checks, the line
// recalculation and the price recalculation.
#include <gtest/gtest.h>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

class LineTest : public ::testing::Test {
protected:
    TempSite site;
    View line{site.session(), "LX0302"};

    // The worked line: QTY 10 in units of 2, 1.5 volume, 0.25 weight, cost 4,
    // 7 of charges, 20 of freight, 0.5 duty and 0.1 insurance per unit.
    void workedLine() {
        for (auto [f, v] : {std::pair{"QTY", "10"}, {"FACTOR", "2"}, {"VOLUME", "1.5"}, {"WEIGHT", "0.25"},
                            {"COST", "4"}, {"ADDEXTNCST", "7"}, {"TOTALFRGHT", "20"}, {"DUTYAMT", "0.5"},
                            {"INSURAMT", "0.1"}})
            ASSERT_EQ(0, line.put(f, v)) << f;
    }
};

// The expected values follow from the worked line: SQTY = 10 × 2 = 20, ADDCST = 7 / 20 = 0.350,
// FREIGHT = 20 / 20 = 1, TOTALVOL = 1.5 × 20 = 30, TOTALWGT = 0.25 × 20 = 5, and NEWCOST = 4 +
// 0.35 + 1 + 0.5 + 0.1 = 5.95.
TEST_F(LineTest, WorkedExample) {
    workedLine();
    EXPECT_EQ("20.0000", line.get("SQTY"));
    EXPECT_EQ("0.350", line.get("ADDCST"));
    EXPECT_EQ("1.000", line.get("FREIGHT"));
    EXPECT_EQ("30.0000", line.get("TOTALVOL"));
    EXPECT_EQ("5.0000", line.get("TOTALWGT"));
    EXPECT_EQ("5.950", line.get("NEWCOST"));
}

TEST_F(LineTest, PriceFollowsTheRateOperation) {
    struct Case {
        const char* rateoper;
        const char* baseprice;
    } cases[] = {{"1", "3.570"}, {"2", "14.280"}, {"0", "3.570"}};
    for (const Case& c : cases) {
        line.op(KV_OP_INIT);
        workedLine();
        line.put("EXCHRATE", "2");
        line.put("RATEOPER", c.rateoper);
        line.put("MARKUP", "1.2");
        EXPECT_EQ(c.baseprice, line.get("BASEPRICE")) << "RATEOPER " << c.rateoper;
    }
}

TEST_F(LineTest, ExciseIsNoPartOfTheNewCost) {
    workedLine();
    line.put("EXCHRATE", "2");
    line.put("MARKUP", "1.2");
    ASSERT_EQ("3.570", line.get("BASEPRICE"));
    // BASEPRICE is overwritten by hand; the excise put that follows must leave both it and NEWCOST
    // unchanged.
    line.put("BASEPRICE", "9.99");
    line.put("EXCISEAMT", "3");
    EXPECT_EQ("5.950", line.get("NEWCOST"));
    EXPECT_EQ("9.990", line.get("BASEPRICE")) << "excise recalculates the line, not the price";
}

TEST_F(LineTest, NegativeValuesAreRefusedWhenVerified) {
    EXPECT_EQ(1140, line.put("QTY", "-1"));
    EXPECT_EQ(std::vector<int>{10300}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ("0.0000", line.get("QTY"));
    EXPECT_EQ(0, line.put("QTY", "0"));
    // Each of these fields refuses a negative value with 1140 and message 10300, while COST below
    // accepts one.
    for (const char* f : {"WEIGHT", "VOLUME", "DUTY", "DUTYAMT", "EXCISE", "EXCISEAMT", "INSUR", "INSURAMT"}) {
        EXPECT_EQ(1140, line.put(f, "-0.01")) << f;
        EXPECT_EQ(std::vector<int>{10300}, TempSite::takeNumbers(site.session())) << f;
    }
    EXPECT_EQ(0, line.put("COST", "-1")) << "a negative cost is no error of the line";
    // Without verification the value is stored and Verify finds it.
    EXPECT_EQ(0, line.put("QTY", "-1", false));
    EXPECT_EQ("-1.0000", line.get("QTY"));
    EXPECT_EQ(1024, line.op(KV_OP_VERIFY));
    EXPECT_EQ(std::vector<int>{10300}, TempSite::takeNumbers(site.session()));
}

TEST_F(LineTest, OnlyChangingPutsRecalculate) {
    workedLine();
    line.put("EXCHRATE", "2");
    line.put("MARKUP", "1.2");
    line.put("BASEPRICE", "9.99");
    line.put("QTY", "10");  // the same value: nothing happens
    EXPECT_EQ("9.990", line.get("BASEPRICE"));
    line.put("EXCHRATE", "4");  // no trigger
    EXPECT_EQ("9.990", line.get("BASEPRICE"));
    line.put("MARKUP", "1.3");
    EXPECT_EQ("1.934", line.get("BASEPRICE")) << "5.950 x 1.3 = 7.735, / 4 = 1.934 (half away from zero)";
    // FACTOR waits for the next trigger.
    line.put("FACTOR", "3");
    EXPECT_EQ("20.0000", line.get("SQTY"));
    // COST triggers the recalculation, which takes in FACTOR 3: SQTY = 10 × 3 = 30.
    line.put("COST", "4.5");
    EXPECT_EQ("30.0000", line.get("SQTY"));
    // A put into a derived field is replaced at once when it triggers.
    line.put("FREIGHT", "99");
    EXPECT_EQ("0.667", line.get("FREIGHT")) << "20 / 30 at three decimals";
}

TEST_F(LineTest, InitLeavesEveryDerivedFieldZero) {
    workedLine();
    line.op(KV_OP_INIT);
    for (const char* f : {"SQTY", "ADDCST", "FREIGHT", "TOTALVOL", "TOTALWGT", "NEWCOST", "BASEPRICE"}) {
        const std::string v = line.get(f);
        // Looking for any digit from 1 to 9 accepts a zero with any number of decimals.
        EXPECT_EQ(std::string::npos, v.find_first_of("123456789")) << f << " = " << v;
    }
}

TEST_F(LineTest, ReadingALineRecalculatesFromItsOperands) {
    line.put("FREIGHTNO", "FB1");
    line.put("PONUMBER", "PO1");
    line.put("LINENO", "1");
    workedLine();
    // At insert the buffer still shows SQTY 20 from FACTOR 2. The read through another view
    // recomputes from the stored operands with FACTOR 4 included, so SQTY becomes 40.
    line.put("FACTOR", "4");  // waits for a trigger
    ASSERT_EQ(0, line.op(KV_OP_INSERT));
    ASSERT_EQ(0, line.op(KV_OP_POST));
    View other(site.session(), "LX0302");
    other.put("FREIGHTNO", "FB1");
    other.put("PONUMBER", "PO1");
    other.put("LINENO", "1");
    ASSERT_EQ(0, other.op(KV_OP_READ));
    EXPECT_EQ("40.0000", other.get("SQTY"));
    EXPECT_EQ("5.275", other.get("NEWCOST")) << "4 + 7/40 + 20/40 + 0.5 + 0.1";
}

}  // namespace
