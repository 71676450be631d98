// The landed-cost model against figures worked by hand: its rounding, the
// exact spread of docs/options.md and the two worked bills of
// docs/landed-cost.md; and what its posting of the first bill writes.
#include <gtest/gtest.h>

#include "bill.h"
#include "worked_bills.h"

namespace {

using namespace lcmodel;

TEST(ModelExact, RoundsOnceHalvesAwayFromZero) {
    const struct {
        const char* in;
        int decimals;
        const char* out;
    } cases[] = {
        {"2.6745", 3, "2.675"},  {"-2.6745", 3, "-2.675"}, {"2.67449", 3, "2.674"}, {"0.0005", 3, "0.001"},
        {"-0.0004", 3, "0.000"}, {"7", 4, "7.0000"},       {"33333.3333", 3, "33333.333"}, {"1.5", 0, "2"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.out, text(dec(c.in), c.decimals)) << c.in;
    EXPECT_EQ(dec("0.667"), roundTo(Q(2, 3), 3));
    EXPECT_THROW(dec("1,5"), std::invalid_argument);
}

// Three equal lines share 100,000.000: 33,333.333 each without the exact
// spread, and the first takes the missing thousandth with it.
TEST(ModelSpread, TheExactSpreadGivesTheDifferenceToTheFirstOfEqualShares) {
    for (const bool exact : {false, true}) {
        Company c;
        c.options.exactSpread = exact;
        Item i;
        i.number = "EQ1";
        i.stockUnit = "EA";
        i.units = {{"EA", 1}};
        Rates r;
        r.volume = dec("1");
        r.volumeUnit = "EA";
        i.rates = r;
        c.items["EQ1"] = i;
        Order o{"P1", "V", "USD", 1, 1, {}};
        for (int n = 1; n <= 3; ++n) o.lines.push_back({n, "EQ1", "WH1", "EA", 1, 1, 0, dec("10"), false});
        c.orders["P1"] = o;
        Bill b;
        b.number = "FBEQ";
        b.freight = dec("100000");
        b.loadOrder(c, "P1");
        const BillFigures f = compute(c, b);
        ASSERT_EQ(3u, f.lines.size());
        EXPECT_EQ(exact ? dec("33333.334") : dec("33333.333"), f.lines[0].totalFreight);
        EXPECT_EQ(dec("33333.333"), f.lines[1].totalFreight);
        EXPECT_EQ(dec("33333.333"), f.lines[2].totalFreight);
    }
}

// A fixed duty in the rates is per their unit (blank: the stocking unit);
// the line's per bottle is rounded to 3 decimals before it is multiplied by
// the 60 bottles of 5 cases of 12.
TEST(ModelDuty, AFixedDutyPerTheRatesUnitIsPerStockingUnitOnTheLine) {
    const struct {
        const char* amount;
        const char* unit;
        const char* perBottle;
        const char* total;
    } cases[] = {
        {"0.250", "", "0.250", "15.000"},      {"0.250", "BTL", "0.250", "15.000"},
        {"3.000", "CASE", "0.250", "15.000"},  {"2.000", "PK", "0.333", "19.980"},
        {"1.000", "PK", "0.167", "10.020"},    {"0.005", "CASE", "0.000", "0.000"},
    };
    for (const auto& k : cases) {
        Company c;
        Item i;
        i.number = "W1";
        i.stockUnit = "BTL";
        i.units = {{"BTL", 1}, {"CASE", 12}, {"PK", 6}};
        Rates r;
        r.volume = dec("0.0015");
        r.volumeUnit = "BTL";
        r.dutyAmount = dec(k.amount);
        r.dutyUnit = k.unit;
        i.rates = r;
        c.items["W1"] = i;
        c.orders["P1"] = Order{"P1", "V", "USD", 1, 1, {{1, "W1", "WH1", "CASE", 12, 5, 0, dec("80"), false}}};
        Bill b;
        b.number = "FBDU";
        b.freight = dec("100");
        b.loadOrder(c, "P1");
        const BillFigures f = compute(c, b);
        ASSERT_EQ(1u, f.lines.size());
        EXPECT_EQ(dec(k.perBottle), f.lines[0].dutyAmount) << k.amount << " per " << k.unit;
        EXPECT_EQ(dec(k.total), f.lines[0].totalDuty) << k.amount << " per " << k.unit;
    }
}

class ModelWorkedBill : public ::testing::TestWithParam<worked::WorkedBill (*)()> {};

TEST_P(ModelWorkedBill, GivesThePagesFigures) {
    worked::WorkedBill w = GetParam()();
    for (const std::string& o : w.orders) w.bill.loadOrder(w.company, o);
    const BillFigures f = compute(w.company, w.bill);
    for (const worked::Expected& e : w.expected) EXPECT_EQ(e.value, worked::figure(f, e)) << e.where << " " << e.field;
}

INSTANTIATE_TEST_SUITE_P(Docs, ModelWorkedBill, ::testing::Values(&worked::fb100, &worked::fb200),
                         worked::BillName());

// Posting FB100: A100 and B200 capitalise freight, charges, duty and
// insurance; D400 carries nothing but is still adjusted (by 0) and costed.
TEST(ModelPosting, TheWorkedBillsAdjustmentsAddUpToItsCapitalisedChargesToTheCent) {
    worked::WorkedBill w = worked::fb100();
    w.bill.loadOrder(w.company, "PO1");
    const BillFigures f = compute(w.company, w.bill);
    const Posted p = post(w.company, w.bill, f);
    ASSERT_EQ(1u, p.adjustments.size());
    ASSERT_EQ(3u, p.adjustments[0].lines.size());
    // A100: 555.556 + 111.111 + 81.111 + 15.556 = 763.334 -> 763.33;
    // B200: 444.444 + 88.889 + 120 + 10 = 663.333 -> 663.33; the bill's
    // 1,426.667 -> 1,426.67, so A100 (the largest) takes the cent.
    EXPECT_EQ(dec("763.34"), p.adjustments[0].lines[0].amount);
    EXPECT_EQ(dec("663.33"), p.adjustments[0].lines[1].amount);
    EXPECT_EQ(dec("0"), p.adjustments[0].lines[2].amount);
    // RETAIL of A100 (its own list) takes the line's new price and markup.
    const Price& retail = p.prices.at({"USD", "A100", "RETAIL"});
    EXPECT_EQ(dec("264.501"), retail.unitPrice);
    EXPECT_EQ(dec("1.5"), retail.markup);
    EXPECT_EQ(dec("176.334"), retail.markupCost);
    // WHOLE of B200 (updated, not its own list): 73.166 x 1.5 = 109.749.
    EXPECT_EQ(dec("109.749"), p.prices.at({"USD", "B200", "WHOLE"}).unitPrice);
    // Invoices: freight, duty 201.111, insurance 25.556, wharfage, delivery, misc.
    ASSERT_EQ(6u, p.invoices.size());
    EXPECT_EQ("FB100-DTY", p.invoices[1].document);
    EXPECT_EQ(dec("201.111"), p.invoices[1].amount);
    EXPECT_EQ("FB100-INS", p.invoices[2].document);
    // The receipt takes the bill's quantities and completes the lines.
    ASSERT_EQ(1u, p.receipts.size());
    EXPECT_EQ(dec("20"), p.receipts[0].lines[1].received);
    EXPECT_TRUE(w.company.orders.at("PO1").lines[1].complete);
    EXPECT_EQ(dec("176.334"), w.company.costs.at({"A100", "WH1"}).last);
}

}  // namespace
