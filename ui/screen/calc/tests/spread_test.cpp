// Spreading freight and charges: thirds of a large freight, the exact
// spread, the quantity and cost bases, a foreign price-list currency, and
// Refresh over an order without lines and its refusals.
#include "calc_fixture.h"
#include "spread.h"
#include "ui_error.h"

namespace calctest {
namespace {

using kv::screen::calc::Exact;
using kv::screen::calc::exactOf;
using kv::screen::calc::spreadAmount;

std::vector<QString> texts(const std::vector<Exact>& figures) {
    std::vector<QString> out;
    for (const Exact& f : figures) out.push_back(kv::screen::calc::exactText(f, 3));
    return out;
}

TEST(SpreadAmount, ThirdsAndTheResidue) {
    using V = std::vector<QString>;
    const std::vector<Exact> thirds(3, Exact(1));
    EXPECT_EQ((V{"33333.333", "33333.333", "33333.333"}), texts(spreadAmount(thirds, 3, 100000)));
    // The residue goes to the largest share, the first of equal ones.
    EXPECT_EQ((V{"33333.334", "33333.333", "33333.333"}), texts(spreadAmount(thirds, 3, 100000, Exact(100000))));
    EXPECT_EQ((V{"0.001", "0.001", "0.006"}),
              texts(spreadAmount({2, 2, 6}, 10, exactOf("0.007"), exactOf("0.008"))));
    EXPECT_EQ((V{"0.000", "0.000"}),
              texts(spreadAmount({0, 0}, 0, 50, kv::screen::calc::exactTarget({0, 0}, 0, 50, true))));
    // Halves go away from zero, from the exact share: half of 0.001 is 0.0005,
    // 0.001 to each line; half of 0.003 is 0.0015, 0.002 to each.
    EXPECT_EQ((V{"0.001", "0.001"}), texts(spreadAmount({1, 1}, 2, exactOf("0.001"))));
    EXPECT_EQ((V{"0.002", "0.002"}), texts(spreadAmount({1, 1}, 2, exactOf("0.003"))));
}

class SpreadTest : public CalcFixture {
protected:
    SpreadTest() {
        item("T1", "EA");
        rates("T1", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}});
    }
    QString sumOf(const QString& bill, const QString& po, int count, const QString& field) {
        Exact s = 0;
        for (int i = 1; i <= count; ++i) s += exactOf(stored(bill, po, i, field));
        return kv::screen::calc::exactText(s, 3);
    }
};

TEST_F(SpreadTest, LargeFreightInThirdsAndTheExactSpread) {
    order("PT", "USD", "1", 1, {{"T1", "EA", "1", "1", "10"}, {"T1", "EA", "1", "1", "10"}, {"T1", "EA", "1", "1", "10"}});
    newBill({{"FREIGHTNO", "FB3"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "100000"}, {"EXTRAAMT", "0.01"}});
    orders->Init();
    load("PT");
    save();
    // Each line its third to the last decimal (a single-precision share
    // would give 33333.334 three times).
    for (int i = 1; i <= 3; ++i) {
        EXPECT_EQ("33333.333", stored("FB3", "PT", i, "TOTALFRGHT")) << i;
        EXPECT_EQ("0.003", stored("FB3", "PT", i, "ADDEXTNCST")) << i;
    }
    EXPECT_EQ("99999.999", sumOf("FB3", "PT", 3, "TOTALFRGHT"));
    // With the exact spread the first of the equal shares takes the residue.
    option(QStringLiteral("EXACTSPRD"), 1);
    calc->CalcExistingPOs();
    EXPECT_EQ("33333.334", stored("FB3", "PT", 1, "TOTALFRGHT"));
    EXPECT_EQ("33333.333", stored("FB3", "PT", 2, "TOTALFRGHT"));
    EXPECT_EQ("0.004", stored("FB3", "PT", 1, "ADDEXTNCST"));
    EXPECT_EQ("100000.000", sumOf("FB3", "PT", 3, "TOTALFRGHT"));
    EXPECT_EQ("0.010", sumOf("FB3", "PT", 3, "ADDEXTNCST"));
    EXPECT_EQ("100000.010", orderField("FB3", "PT", "POAMOUNT"));
}

TEST_F(SpreadTest, ExactSpreadOverTwoOrdersGoesToTheLargestShare) {
    option(QStringLiteral("EXACTSPRD"), 1);
    order("PE1", "USD", "1", 1, {{"T1", "EA", "1", "1", "10"}, {"T1", "EA", "1", "1", "10"}});
    order("PE2", "USD", "1", 1, {{"T1", "EA", "1", "4", "10"}, {"T1", "EA", "1", "1", "10"}});
    newBill({{"FREIGHTNO", "FBX"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "100"}, {"WARFAMT", "0.06"}});
    orders->Init();
    load("PE1");
    save();
    orders->Init();
    load("PE2");
    save();
    calc->CalcExistingPOs();
    // Shares 1/7, 1/7, 4/7, 1/7.  Of 100.000: 14.286 x 3 and 57.143 make
    // 100.001, so the largest share (PE2 line 1) gives back 0.001.  Of 0.060:
    // 0.009 x 3 and 0.034 make 0.061; the largest share takes 0.033.
    EXPECT_EQ("14.286", stored("FBX", "PE1", 1, "TOTALFRGHT"));
    EXPECT_EQ("57.142", stored("FBX", "PE2", 1, "TOTALFRGHT"));
    EXPECT_EQ("14.286", stored("FBX", "PE2", 2, "TOTALFRGHT"));
    EXPECT_EQ("0.033", stored("FBX", "PE2", 1, "ADDEXTNCST"));
    const Exact freight = exactOf(sumOf("FBX", "PE1", 2, "TOTALFRGHT")) + exactOf(sumOf("FBX", "PE2", 2, "TOTALFRGHT"));
    const Exact charges = exactOf(sumOf("FBX", "PE1", 2, "ADDEXTNCST")) + exactOf(sumOf("FBX", "PE2", 2, "ADDEXTNCST"));
    EXPECT_EQ("100.000", kv::screen::calc::exactText(freight, 3));
    EXPECT_EQ("0.060", kv::screen::calc::exactText(charges, 3));
}

TEST_F(SpreadTest, QuantityAndCostBases) {
    item("Q2", "BTL", {{"CASE", "12"}});
    order("PQ", "USD", "1", 1, {{"T1", "EA", "1", "10", "4"}, {"Q2", "CASE", "12", "5", "60"}});
    newBill({{"FREIGHTNO", "FBQ"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "700"}, {"DISTTYPE", "2"}});
    orders->Init();
    load("PQ");
    save();
    // By stock quantity: 10 units and 60 bottles.
    EXPECT_EQ("100.000", stored("FBQ", "PQ", 1, "TOTALFRGHT"));
    EXPECT_EQ("600.000", stored("FBQ", "PQ", 2, "TOTALFRGHT"));
    EXPECT_EQ("5.000", stored("FBQ", "PQ", 2, "COST"));  // 60 a case of 12
    // By extended cost: 40.000 and 300.000, once the bill is saved.
    putBill({{"DISTTYPE", "3"}, {"FREIGHTAMT", "340"}});
    bills->Update();
    EXPECT_EQ("40.000", stored("FBQ", "PQ", 1, "TOTALFRGHT"));
    EXPECT_EQ("300.000", stored("FBQ", "PQ", 2, "TOTALFRGHT"));
    EXPECT_EQ("300.000", stored("FBQ", "PQ", 2, "EXTENDED"));
}

// Every line carries its volume and its weight whatever the basis it was
// loaded under: the basis may change afterwards.
TEST_F(SpreadTest, BasisChangedAfterLoading) {
    item("W1", "EA", {{"KG", "1"}});
    rates("W1", {{"APPLYVOL", "0"}, {"UNITWGT", "2"}, {"WGTUOM", "EA"}});
    order("PW", "USD", "1", 1, {{"T1", "EA", "1", "2", "10"}, {"W1", "EA", "1", "3", "10"}});
    newBill({{"FREIGHTNO", "FBW"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "120"}, {"DISTTYPE", "0"}});
    orders->Init();
    load("PW");
    save();
    EXPECT_EQ("120.000", stored("FBW", "PW", 1, "TOTALFRGHT"));
    EXPECT_EQ("0.000", stored("FBW", "PW", 2, "TOTALFRGHT"));
    EXPECT_EQ("2.0000", billField("TOTVOL"));
    EXPECT_EQ("6.0000", billField("TOTWGT"));
    putBill({{"DISTTYPE", "1"}});
    bills->Update();
    EXPECT_EQ("0.000", stored("FBW", "PW", 1, "TOTALFRGHT"));
    EXPECT_EQ("120.000", stored("FBW", "PW", 2, "TOTALFRGHT"));
    EXPECT_EQ("6.0000", orderField("FBW", "PW", "POWEIGHT"));
    EXPECT_EQ("120.000", orderField("FBW", "PW", "POFREIGHT"));
}

TEST_F(SpreadTest, ForeignPriceListCurrencyWithEitherRateOperation) {
    item("X2", "EA");
    price("EUR", "X2", "EUROPE", "50", "1.6");
    rates("X2", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}}, {{"EUROPE", "EUR", true}});
    rate("EUR", 20260101, "1.25", false);
    rate("EUR", 20260601, "0.9", true);
    order("PX", "USD", "1", 1, {{"X2", "EA", "1", "2", "30"}});
    // In March: USD = EUR x 1.25, so a price in EUR is the USD figure / 1.25.
    newBill({{"FREIGHTNO", "FBA"}, {"FREIGHTDT", "2026-03-01"}});
    orders->Init();
    load("PX");
    save();
    EXPECT_EQ("1.2500000", stored("FBA", "PX", 1, "EXCHRATE"));
    EXPECT_EQ("1", stored("FBA", "PX", 1, "RATEOPER"));
    EXPECT_EQ("38.400", stored("FBA", "PX", 1, "BASEPRICE"));  // 30 x 1.6 / 1.25
    // In December: USD = EUR / 0.9, so a price in EUR is the USD figure x 0.9.
    newBill({{"FREIGHTNO", "FBB"}, {"FREIGHTDT", "2026-12-10"}});
    orders->Init();
    load("PX");
    save();
    EXPECT_EQ("0.9000000", stored("FBB", "PX", 1, "EXCHRATE"));
    EXPECT_EQ("2", stored("FBB", "PX", 1, "RATEOPER"));
    EXPECT_EQ("43.200", stored("FBB", "PX", 1, "BASEPRICE"));  // 30 x 1.6 x 0.9
    EXPECT_EQ("50.000000", stored("FBB", "PX", 1, "OLDSPRICE"));
}

TEST_F(SpreadTest, SavingSkipsAnOrderWithoutLines) {
    order("PA", "USD", "1", 1, {{"T1", "EA", "1", "2", "10"}});
    order("PC", "USD", "1", 1, {{"T1", "EA", "1", "1", "10"}});
    newBill({{"FREIGHTNO", "FBS"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "300"}});
    orders->Init();
    load("PA");
    save();
    orders->Init();
    orders->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PB"));
    orders->Insert();
    orders->Init();
    load("PC");
    save();
    putBill({{"FREIGHTAMT", "600"}});
    bills->Update();  // saved: every order is spread again
    EXPECT_EQ("400.000", stored("FBS", "PA", 1, "TOTALFRGHT"));
    EXPECT_EQ("200.000", stored("FBS", "PC", 1, "TOTALFRGHT"));  // after the order without lines
    EXPECT_EQ("200.000", orderField("FBS", "PC", "POFREIGHT"));
    EXPECT_EQ("0.000", orderField("FBS", "PB", "POFREIGHT"));
    EXPECT_EQ("600.000", billField("ALLPOAMT"));
    EXPECT_EQ("3.0000", billField("ALLPOVOL"));
}

TEST_F(SpreadTest, RefreshRefusesUnsavedLinesAndPostedBills) {
    order("PA", "USD", "1", 1, {{"T1", "EA", "1", "2", "10"}});
    newBill({{"FREIGHTNO", "FBR"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "300"}});
    orders->Init();
    load("PA");
    EXPECT_THROW(calc->CalcExistingPOs(), kv::ui::UiError);
    EXPECT_TRUE(lines->unpostedRevisions());  // the loaded lines are still there
    save();
    // A header change not saved yet: Refresh would store the lines with it
    // and leave the stored bill without it.
    putBill({{"FREIGHTAMT", "500"}});
    EXPECT_THROW(calc->CalcExistingPOs(), kv::ui::UiError);
    EXPECT_EQ("300.000", stored("FBR", "PA", 1, "TOTALFRGHT"));
    bills->Read();
    putBill({{"POSTED", "1"}});
    bills->Update();
    putBill({{"FREIGHTAMT", "30"}});
    EXPECT_THROW(calc->CalcExistingPOs(), kv::ui::UiError);
    EXPECT_EQ("300.000", stored("FBR", "PA", 1, "TOTALFRGHT"));
}

}  // namespace
}  // namespace calctest
