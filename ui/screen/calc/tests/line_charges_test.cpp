// Duty, insurance and excise of one line, case by case, from rates records
// that differ in one setting at a time.  Expected figures are worked by hand.
//
// The line: X1, 4 EA at 25.000, volume 1 a unit, alone on a bill with freight
// 100.000 and wharfage 20.000 by volume: TOTALFRGHT 100.000 (25.000 a unit),
// ADDEXTNCST 20.000; wharfage by volume: 4 x 20 / 4 = 20.000 for the line.
// Price lists: RETAIL 50.000 (the default), DUTYL 40.000.
#include "calc_fixture.h"

namespace calctest {
namespace {

using kv::screen::calc::Mode;

const Fields kBase = {{"APPLYVOL", "1"},   {"VOLUME", "1"},     {"VOLUOM", "EA"},      {"APPLYDUTY", "1"},
                      {"DUTY", "10"},      {"DUTYBASE", "0"},   {"DUTYBSFRT", "0"},    {"DUTYBSWRF", "0"},
                      {"DPRICLIST", ""},   {"DUTYAMT", "0"},    {"DUTYUOM", ""},    {"APPLYINSUR", "0"},   {"INSUR", "2"},
                      {"INSURBSDTY", "0"}, {"INSURBSFRT", "0"}, {"INSURBSWRF", "0"},   {"INSURBSCST", "0"},
                      {"INSURAMT", "0"},   {"EXCISEITEM", "0"}, {"APPLYETAX", "0"},    {"EXCISE", "0"},
                      {"EXCISEAMT", "0"},  {"EPRICLIST", ""}};

class LineChargesTest : public CalcFixture {
protected:
    LineChargesTest() {
        item("X1", "EA", {{"BOX", "4"}});
        price("USD", "X1", "RETAIL", "50", "1.5");
        price("USD", "X1", "DUTYL", "40");
        rates("X1", kBase, {{"RETAIL", "USD", true}, {"DUTYL", "USD", false}});
        order("PO9", "USD", "1", 1, {{"X1", "EA", "1", "4", "25"}});
        newBill({{"FREIGHTNO", "FB9"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "100"}, {"WARFAMT", "20"},
                 {"DISTTYPE", "0"}});
        orders->Init();
        load("PO9");
    }
    // The item's rates: the base settings with some changed.
    void setRates(const Fields& changes) {
        std::unique_ptr<kv::ui::KestavView> r(link->OpenView(QStringLiteral("LX0200")));
        r->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("X1"));
        ASSERT_TRUE(r->Read());
        for (const auto& [name, value] : kBase) r->fields()->Item(name)->setValue(value);
        for (const auto& [name, value] : changes) r->fields()->Item(name)->setValue(value);
        r->Update();
    }
    QString line(const char* field) { return lines->fields()->Item(QString::fromLatin1(field))->value().toString(); }
};

TEST_F(LineChargesTest, TheLineCarriesTheWholeBill) {
    EXPECT_EQ("100.000", line("TOTALFRGHT"));
    EXPECT_EQ("20.000", line("ADDEXTNCST"));
    EXPECT_EQ("25.000", line("FREIGHT"));
}

TEST_F(LineChargesTest, DutyOnCostOrPriceListWithAndWithoutFreight) {
    struct Case {
        const char* what;
        Fields rates;
        int priceSource;  // option DUTYPRCSRC
        const char* total;
        const char* perUnit;
        const char* price;  // DUTYPRICE
    } cases[] = {
        {"10 % of cost", {}, 0, "10.000", "2.500", "0.000"},
        {"cost and freight", {{"DUTYBSFRT", "1"}}, 0, "20.000", "5.000", "0.000"},
        {"cost, freight and wharfage", {{"DUTYBSFRT", "1"}, {"DUTYBSWRF", "1"}}, 0, "22.000", "5.500", "0.000"},
        {"cost and wharfage alone", {{"DUTYBSWRF", "1"}}, 0, "12.000", "3.000", "0.000"},
        {"price list DUTYL", {{"DUTYBASE", "1"}, {"DPRICLIST", "DUTYL"}}, 0, "16.000", "4.000", "40.000"},
        {"price list and freight", {{"DUTYBASE", "1"}, {"DPRICLIST", "DUTYL"}, {"DUTYBSFRT", "1"}}, 0, "26.000",
         "6.500", "40.000"},
        {"the default price list (option)", {{"DUTYBASE", "1"}, {"DPRICLIST", "DUTYL"}}, 1, "20.000", "5.000",
         "50.000"},
        {"fixed 1.200 a unit", {{"APPLYDUTY", "0"}, {"DUTYAMT", "1.2"}}, 0, "4.800", "1.200", "50.000"},
        // The rate's amount is per its unit: 2.000 a box of 4 is 0.500 a unit.
        {"fixed 2.000 a box of 4", {{"APPLYDUTY", "0"}, {"DUTYAMT", "2"}, {"DUTYUOM", "BOX"}}, 0, "2.000", "0.500",
         "50.000"},
    };
    for (const Case& c : cases) {
        option(QStringLiteral("DUTYPRCSRC"), c.priceSource);
        setRates(c.rates);
        calc->CalcDuty(QStringLiteral("X1"), Mode::Default);
        EXPECT_EQ(c.total, line("TOTALDUTY")) << c.what;
        EXPECT_EQ(c.perUnit, line("DUTYAMT")) << c.what;
        EXPECT_EQ(c.price, line("DUTYPRICE")) << c.what;
    }
}

TEST_F(LineChargesTest, InsuranceBases) {
    calc->CalcDuty(QStringLiteral("X1"), Mode::Default);  // 10 % of cost: 2.500 a unit
    struct Case {
        const char* what;
        Fields rates;
        const char* total;
        const char* perUnit;
    } cases[] = {
        {"2 % of cost", {{"APPLYINSUR", "1"}, {"INSURBSCST", "1"}}, "2.000", "0.500"},
        {"cost and freight", {{"APPLYINSUR", "1"}, {"INSURBSCST", "1"}, {"INSURBSFRT", "1"}}, "4.000", "1.000"},
        {"cost and duty", {{"APPLYINSUR", "1"}, {"INSURBSCST", "1"}, {"INSURBSDTY", "1"}}, "2.200", "0.550"},
        {"wharfage alone", {{"APPLYINSUR", "1"}, {"INSURBSWRF", "1"}}, "0.400", "0.100"},
        {"all four",
         {{"APPLYINSUR", "1"}, {"INSURBSCST", "1"}, {"INSURBSFRT", "1"}, {"INSURBSDTY", "1"}, {"INSURBSWRF", "1"}},
         "4.600", "1.150"},
        {"fixed 0.750 a unit", {{"INSURAMT", "0.75"}}, "3.000", "0.750"},
    };
    for (const Case& c : cases) {
        setRates(c.rates);
        calc->CalcInsurance(QStringLiteral("X1"), Mode::Default);
        EXPECT_EQ(c.total, line("TOTALINSUR")) << c.what;
        EXPECT_EQ(c.perUnit, line("INSURAMT")) << c.what;
    }
}

TEST_F(LineChargesTest, ExciseOnlyForExcisableItems) {
    // Not excisable: whatever the percentage says, the line keeps no excise.
    setRates({{"APPLYETAX", "1"}, {"EXCISE", "10"}, {"EPRICLIST", "RETAIL"}});
    calc->CalcExcise(QStringLiteral("X1"), Mode::Default);
    EXPECT_EQ("0.000", line("TOTALETAX"));
    EXPECT_EQ("0", line("APPLYETAX"));
    // Excisable: 10 % of RETAIL (50.000) on 4 units.
    setRates({{"EXCISEITEM", "1"}, {"APPLYETAX", "1"}, {"EXCISE", "10"}, {"EPRICLIST", "RETAIL"}});
    calc->CalcExcise(QStringLiteral("X1"), Mode::Default);
    EXPECT_EQ("20.000", line("TOTALETAX"));
    EXPECT_EQ("5.000", line("EXCISEAMT"));
    EXPECT_EQ("50.000", line("ETAXPRICE"));
    // Excisable by a fixed amount.
    setRates({{"EXCISEITEM", "1"}, {"EXCISEAMT", "1.5"}});
    calc->CalcExcise(QStringLiteral("X1"), Mode::Default);
    EXPECT_EQ("6.000", line("TOTALETAX"));
    EXPECT_EQ("0", line("APPLYETAX"));
    // Excise is not part of the new cost: cost 25 + charges 5 + freight 25 +
    // duty 2.500 (10 % of cost, from loading) + insurance 0.
    EXPECT_EQ("57.500", line("NEWCOST"));
}

TEST_F(LineChargesTest, OwnSettingsAfterTheClerkEditsDutyUntilRefresh) {
    setRates({{"DUTYBSFRT", "1"}});
    calc->CalcDuty(QStringLiteral("X1"), Mode::Default);
    EXPECT_EQ("20.000", line("TOTALDUTY"));
    // The clerk puts 8 % on the line: the line's own percentage on the base
    // the rates define (cost and freight): 8 % of (100 + 100).
    lines->fields()->Item(QStringLiteral("DUTY"))->setValue(QStringLiteral("8"));
    calc->CalcDuty(QStringLiteral("X1"), Mode::OwnSettings);
    EXPECT_EQ("16.000", line("TOTALDUTY"));
    EXPECT_EQ("4.000", line("DUTYAMT"));
    EXPECT_EQ("8.00000", line("DUTY"));
    lines->Update();
    save();
    // Saving computes the bill again and keeps the clerk's percentage.
    EXPECT_EQ("16.000", stored("FB9", "PO9", 1, "TOTALDUTY"));
    EXPECT_EQ("8.00000", stored("FB9", "PO9", 1, "DUTY"));
    // Refresh takes the rates record's settings again.
    calc->CalcExistingPOs();
    EXPECT_EQ("20.000", stored("FB9", "PO9", 1, "TOTALDUTY"));
    EXPECT_EQ("10.00000", stored("FB9", "PO9", 1, "DUTY"));
}

}  // namespace
}  // namespace calctest
