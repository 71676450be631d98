// A bill over two orders, loaded, saved and refreshed through the real data
// sources and views, checked field by field against figures worked out apart
// from the code (by the rules of docs/landed-cost.md, with a calculator that
// rounds half away from zero at each stored figure).
//
// The bill: freight 1000.000, wharfage 120.000, delivery 60.000, misc 20.000,
// by volume.  PO1 (USD): A100 10 EA @ 100, B200 20 EA @ 40, D400 5 EA @ 10.
// PO2 (EUR at 1.1, multiply): C300 5 CASE of 12 BTL @ 60, A100 4 EA @ 90.
// A100: 0.5 per EA; duty 5 % of cost with freight and wharfage in the base;
//       insurance 1 % of cost and freight.
// B200: 0.2 per EA; duty 10 % of price list WHOLE (60); insurance 0.500 a unit.
// C300: 0.018 per CASE (0.0015 per bottle); duty 0.250 a bottle; excisable,
//       10 % of price list RETAIL (12.000 a bottle).
// D400: no rates record, so no price lists to update either (new price 0).
#include <QDate>

#include "calc_fixture.h"

namespace calctest {
namespace {

using kv::screen::calc::Mode;

const QStringList kFields = {"SQTY",      "COST",     "VOLUME",     "TOTALVOL",  "TOTALFRGHT", "ADDEXTNCST",
                             "FREIGHT",   "ADDCST",   "DUTYPRICE",  "DUTYAMT",   "TOTALDUTY",  "INSURAMT",
                             "TOTALINSUR", "EXCISEAMT", "TOTALETAX", "NEWCOST",   "BASEPRICE"};

struct Expected {
    const char* po;
    int line;
    std::vector<const char*> values;  // in the order of kFields
};

class BillTest : public CalcFixture {
protected:
    BillTest() {
        item("A100", "EA");
        item("B200", "EA");
        item("C300", "BTL", {{"CASE", "12"}});
        item("D400", "EA");
        price("USD", "A100", "RETAIL", "150", "1.5");
        price("USD", "B200", "RETAIL", "80", "2");
        price("USD", "B200", "WHOLE", "60");
        price("USD", "C300", "RETAIL", "12", "1.8");
        price("USD", "D400", "RETAIL", "20", "1.5");
        rates("A100",
              {{"APPLYVOL", "1"}, {"VOLUME", "0.5"}, {"VOLUOM", "EA"}, {"APPLYDUTY", "1"}, {"DUTY", "5"},
               {"DUTYBASE", "0"}, {"DUTYBSFRT", "1"}, {"DUTYBSWRF", "1"}, {"APPLYINSUR", "1"}, {"INSUR", "1"},
               {"INSURBSCST", "1"}, {"INSURBSFRT", "1"}},
              {{"RETAIL", "USD", true}});
        rates("B200",
              {{"APPLYVOL", "1"}, {"VOLUME", "0.2"}, {"VOLUOM", "EA"}, {"APPLYDUTY", "1"}, {"DUTY", "10"},
               {"DUTYBASE", "1"}, {"DPRICLIST", "WHOLE"}, {"INSURAMT", "0.5"}},
              {{"RETAIL", "USD", true}, {"WHOLE", "USD", false}});
        rates("C300",
              {{"APPLYVOL", "1"}, {"VOLUME", "0.018"}, {"VOLUOM", "CASE"}, {"DUTYAMT", "0.25"},
               {"EXCISEITEM", "1"}, {"APPLYETAX", "1"}, {"EXCISE", "10"}, {"EPRICLIST", "RETAIL"}},
              {{"RETAIL", "USD", true}});
        rates("D400X", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}});  // another item's record
        order("PO1", "USD", "1", 1, {{"A100", "EA", "1", "10", "100"}, {"B200", "EA", "1", "20", "40"},
                                     {"D400", "EA", "1", "5", "10"}});
        order("PO2", "EUR", "1.1", 1, {{"C300", "CASE", "12", "5", "60"}, {"A100", "EA", "1", "4", "90"}});
        newBill({{"FREIGHTNO", "FB100"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "1000"}, {"WARFAMT", "120"},
                 {"DELIVAMT", "60"}, {"EXTRAAMT", "20"}, {"DISTTYPE", "0"}});
    }

    void expectLines(const std::vector<Expected>& rows) {
        for (const Expected& e : rows)
            for (int i = 0; i < kFields.size(); ++i)
                EXPECT_EQ(QString::fromLatin1(e.values[static_cast<size_t>(i)]),
                          stored("FB100", QString::fromLatin1(e.po), e.line, kFields[i]))
                    << e.po << " line " << e.line << " " << kFields[i].toStdString();
    }
    void expectOrder(const char* po, const std::vector<const char*>& totals) {
        const QStringList names = {"POVOLUME", "POFREIGHT", "POCHARGES", "PODUTY", "POINSUR", "POEXCISE", "POAMOUNT"};
        for (int i = 0; i < names.size(); ++i)
            EXPECT_EQ(QString::fromLatin1(totals[static_cast<size_t>(i)]), orderField("FB100", po, names[i]))
                << po << " " << names[i].toStdString();
    }
    void newOrder(const QString& po) {
        orders->Init();
        load(po);
    }
};

TEST_F(BillTest, OneOrderLoadedAndSaved) {
    newOrder("PO1");
    EXPECT_EQ("9.0000", billField("TOTVOL"));
    save();
    expectLines({
        {"PO1", 1, {"10.0000", "100.000", "0.5000", "5.0000", "555.556", "111.111", "55.556", "11.111", "0.000", "8.111", "81.111", "1.556", "15.556", "0.000", "0.000", "176.334", "264.501"}},
        {"PO1", 2, {"20.0000", "40.000", "0.2000", "4.0000", "444.444", "88.889", "22.222", "4.444", "60.000", "6.000", "120.000", "0.500", "10.000", "0.000", "0.000", "73.166", "146.332"}},
        {"PO1", 3, {"5.0000", "10.000", "0.0000", "0.0000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "10.000", "0.000"}},
    });
    expectOrder("PO1", {"9.0000", "1000.000", "200.000", "201.111", "25.556", "0.000", "1426.667"});
    // After the save the bill holds the sums over its stored orders.
    bills->Read();
    EXPECT_EQ("9.0000", billField("ALLPOVOL"));
    EXPECT_EQ("1426.667", billField("ALLPOAMT"));
}

// The figures every line of the two-order bill has once the bill is saved
// with both orders: PO1's lines are spread again over the whole bill's
// volume; the wine is per bottle (COST 60 x 1.1 / 12, duty 0.250 and excise
// 10 % of 12.000 for each of the 60 bottles).
const std::vector<Expected> kTwoOrders = {
    {"PO1", 1, {"10.0000", "100.000", "0.5000", "5.0000", "450.857", "90.171", "45.086", "9.017", "0.000", "7.525", "75.248", "1.451", "14.509", "0.000", "0.000", "163.079", "244.619"}},
    {"PO1", 2, {"20.0000", "40.000", "0.2000", "4.0000", "360.685", "72.137", "18.034", "3.607", "60.000", "6.000", "120.000", "0.500", "10.000", "0.000", "0.000", "68.141", "136.282"}},
    {"PO1", 3, {"5.0000", "10.000", "0.0000", "0.0000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "0.000", "10.000", "0.000"}},
    {"PO2", 1, {"60.0000", "5.500", "0.0015", "0.0900", "8.115", "1.623", "0.135", "0.027", "0.000", "0.250", "15.000", "0.000", "0.000", "1.200", "72.000", "5.912", "10.642"}},
    {"PO2", 2, {"4.0000", "99.000", "0.5000", "2.0000", "180.343", "36.069", "45.086", "9.017", "0.000", "7.475", "29.899", "1.441", "5.763", "0.000", "0.000", "162.019", "243.029"}},
};

TEST_F(BillTest, SecondOrderSavedSpreadsOverEveryLine) {
    newOrder("PO1");
    save();
    newOrder("PO2");
    EXPECT_EQ("11.0900", billField("TOTVOL"));
    save();
    expectLines(kTwoOrders);
    expectOrder("PO1", {"9.0000", "811.542", "162.308", "195.248", "24.509", "0.000", "1193.607"});
    expectOrder("PO2", {"2.0900", "188.458", "37.692", "44.899", "5.763", "72.000", "348.812"});
    bills->Read();
    EXPECT_EQ("11.0900", billField("TOTVOL"));
    EXPECT_EQ("11.0900", billField("ALLPOVOL"));
    EXPECT_EQ("1542.419", billField("ALLPOAMT"));

    // Refresh takes the same settings from the rates: nothing moves.
    calc->CalcExistingPOs();
    expectLines(kTwoOrders);
    EXPECT_EQ("1542.419", billField("ALLPOAMT"));
    EXPECT_GE(gridRefreshes, 1);
}

}  // namespace
}  // namespace calctest
