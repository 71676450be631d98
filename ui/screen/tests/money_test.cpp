// The money of bills clerks enter every day, through the real screen over the
// demo site: several orders on one bill, quantities and orders changed
// before saving, stale bills at posting, and what posting writes into the
// item prices and cost adjustments.  Expected figures are worked by hand
// from docs/landed-cost.md and docs/demo.md (each quoted beside its check);
// after every action the stored bill is checked to add up.
#include <algorithm>

#include <QDialog>
#include <QMessageBox>
#include <QTreeWidget>

#include "bill_checks.h"
#include "error_display.h"
#include "exact.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_field_edit.h"
#include "kestav_view_list.h"
#include "qt_print.h"
#include "run_program.h"
#include "screen_fixture.h"
#include "view_harness.h"

namespace {

constexpr int kCompletion = 5, kQty = 6;

class MoneyTest : public screentest::ScreenFixture {
protected:
    // Every stored record's fields, "A=a B=b", in key order.
    std::vector<std::string> all(const char* view, const std::string& filter, const std::vector<std::string>& fields) {
        vtest::View v(reader(), view);
        std::vector<std::string> out;
        if (v.browse(filter.c_str()) != 0) return out;
        for (int s = v.op(KV_OP_FETCH); s == 0; s = v.op(KV_OP_FETCH)) {
            std::string line;
            for (const std::string& f : fields) line += (line.empty() ? "" : " ") + f + "=" + v.get(f);
            out.push_back(line);
        }
        return out;
    }
    // The stored bill adds up (what posting checks first).
    void expectAddsUp(const QString& bill) {
        EXPECT_EQ(QStringList{}, kv::lx::posting::billAddsUp(*ctl->dbLinkCmpRW(), bill)) << bill.toStdString();
    }
    QString uiText(int n) const { return ctl->uiText(n); }
};

// Refresh over two orders spreads the bill over every line of both: volume
// 10 x 0.08 + 20 x 0.045 (PO1001) + 60 x 0.0015 + 48 x 0.0012 + 4 x 0.08
// (PO1002) = 2.1676; PO1001's freight 2400 x 0.8 / 2.1676 = 885.772 and
// 2400 x 0.9 / 2.1676 = 996.494, PO1002's 99.649 + 63.776 + 354.309.
TEST_F(MoneyTest, RefreshOverTwoOrdersSpreadsEveryLineOfBoth) {
    openBill(QStringLiteral("FB5002"));
    click(QStringLiteral("cmdRefresh"));
    EXPECT_EQ(QStringList{}, shown());
    EXPECT_EQ("2.1676", stored("LX0300", "FREIGHTNO = \"FB5002\"", "TOTVOL"));
    EXPECT_EQ("1882.266", stored("LX0301", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1001\"", "POFREIGHT"));
    EXPECT_EQ("517.734", stored("LX0301", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1002\"", "POFREIGHT"));
    EXPECT_EQ("99.649",
              stored("LX0302", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1002\" AND ITEMNO = \"WIN400\"", "TOTALFRGHT"));
    expectAddsUp(QStringLiteral("FB5002"));
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(QStringList{}, shown());
    EXPECT_EQ("517.734", stored("LX0301", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1002\"", "POFREIGHT"));
    expectAddsUp(QStringLiteral("FB5002"));
}

// The wine of PO1002 is ordered by the case of 12 and counted by the bottle:
// its figures are per bottle (86.400 EUR a case x 1.12 / 12 = 8.064; duty
// 0.250 a bottle x 60 = 15.000; excise 10 % of RETAIL's 14.40 x 60 = 86.400;
// freight 99.649 / 60 = 1.661, charges 395 x 0.09 / 2.1676 = 16.401 / 60 =
// 0.273; new cost 8.064 + 0.273 + 1.661 + 0.250 = 10.248, new price x 1.8 =
// 18.446).
TEST_F(MoneyTest, ALineInLargerUnitsIsPerStockingUnit) {
    const std::string wine = "FREIGHTNO = \"FB5002\" AND ITEMNO = \"WIN400\"";
    const std::vector<std::string> fields = {"QTY",      "SQTY",      "COST",      "TOTALFRGHT", "ADDEXTNCST",
                                             "DUTYAMT",  "TOTALDUTY", "EXCISEAMT", "TOTALETAX",  "NEWCOST",
                                             "BASEPRICE"};
    EXPECT_EQ(all("LX0302", wine, fields),
              (std::vector<std::string>{"QTY=5.0000 SQTY=60.0000 COST=8.064 TOTALFRGHT=99.649 ADDEXTNCST=16.401 "
                                        "DUTYAMT=0.250 TOTALDUTY=15.000 EXCISEAMT=1.440 TOTALETAX=86.400 "
                                        "NEWCOST=10.248 BASEPRICE=18.446"}));
    expectAddsUp(QStringLiteral("FB5002"));
    expectAddsUp(QStringLiteral("FB5003"));
}

// A second order typed before the first is saved: the clerk is asked; No
// keeps the first order on the screen, Yes saves the bill with it and loads
// the second.  Nothing typed disappears, and the saved bill spreads its 1500
// over both orders' 2.1676 m3: PO1001 553.608 + 622.809, PO1002 62.281 +
// 39.860 + 221.443.
TEST_F(MoneyTest, ASecondOrderTypedBeforeSavingTheFirstAsksToSave) {
    type(QStringLiteral("fecFreightNo"), QStringLiteral("FB7001"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("1500"));
    type(QStringLiteral("fecPoNumber"), QStringLiteral("PO1001"));
    shown();
    ASSERT_EQ(4, ctl->avlPODetail->rowCount());
    const QString question = ctl->UIName() + QStringLiteral(" | ") + uiText(4611)
                                                                .replace(QStringLiteral("%1"), QStringLiteral("PO1001"))
                                                                .replace(QStringLiteral("%2"), QStringLiteral("PO1002"));

    messages.answerMessage(QMessageBox::No);
    type(QStringLiteral("fecPoNumber"), QStringLiteral("PO1002"));
    EXPECT_EQ(QStringList{question}, shown());
    EXPECT_EQ(QStringLiteral("PO1001"), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
    EXPECT_EQ(4, ctl->avlPODetail->rowCount());
    EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());

    messages.answerMessage(QMessageBox::Yes);
    type(QStringLiteral("fecPoNumber"), QStringLiteral("PO1002"));
    EXPECT_EQ(QStringList{question}, shown());
    EXPECT_EQ(QStringLiteral("PO1002"), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
    EXPECT_EQ(3, ctl->avlPODetail->rowCount());
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(QStringList{}, shown());
    EXPECT_EQ(all("LX0301", "FREIGHTNO = \"FB7001\"", {"PONUMBER", "POFREIGHT"}),
              (std::vector<std::string>{"PONUMBER=PO1001 POFREIGHT=1176.417", "PONUMBER=PO1002 POFREIGHT=323.584"}));
    expectAddsUp(QStringLiteral("FB7001"));
}

// A quantity above what is still outstanding is refused when typed; a lower
// one clears the line's Complete flag, and the saved bill is spread again
// (ESP100 8 x 0.08 and MIX200 20 x 0.045 of 1.54: 1200 x 0.64 / 1.54 =
// 498.701).
TEST_F(MoneyTest, AQuantityAboveWhatIsOutstandingIsRefusedAndALowerOneClearsComplete) {
    openBill(QStringLiteral("FB5001"));
    const int row = rowOf(QStringLiteral("ESP100"));
    ASSERT_GE(row, 0);
    ctl->avlPODetail->setCurrentRow(row);
    readNextErrors();
    ctl->avlPODetail->EditCell(row, kQty, QStringLiteral("999999"));
    shown();
    EXPECT_EQ(QStringList{QStringLiteral("4610 ") + uiText(4610)
                                                       .replace(QStringLiteral("%1"), QStringLiteral("10.0000"))
                                                       .replace(QStringLiteral("%2"), QStringLiteral("1"))
                                                       .replace(QStringLiteral("%3"), QStringLiteral("PO1001"))},
              errors);
    ctl->avlPODetail->setCurrentRow(row);
    EXPECT_EQ(QStringLiteral("10.0000"), value(QStringLiteral("adsLXFBD"), QStringLiteral("QTY")));

    ASSERT_TRUE(ctl->avlPODetail->EditCell(row, kQty, QStringLiteral("8")));
    EXPECT_EQ(QStringList{}, shown());
    ctl->avlPODetail->setCurrentRow(row);
    EXPECT_EQ(QStringLiteral("0"), value(QStringLiteral("adsLXFBD"), QStringLiteral("COMPLETION")));
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ(QStringList{}, shown());
    const std::string esp = "FREIGHTNO = \"FB5001\" AND ITEMNO = \"ESP100\"";
    EXPECT_EQ(all("LX0302", esp, {"QTY", "COMPLETION", "TOTALFRGHT"}),
              (std::vector<std::string>{"QTY=8.0000 COMPLETION=0 TOTALFRGHT=498.701"}));
    expectAddsUp(QStringLiteral("FB5001"));
}

// By quantity with every line at 0, the bill's 1,200 of freight has nothing
// to be shared by: the save is refused whole (lines, order and bill), with
// the reason, and the stored bill stays as it was and adds up.
TEST_F(MoneyTest, ASaveThatCannotSpreadTheFreightIsRefusedWholeWithItsReason) {
    openBill(QStringLiteral("FB5001"));
    type(QStringLiteral("fecDistType"), QStringLiteral("By quantity"));
    for (int r = 0; r < ctl->avlPODetail->rowCount(); ++r) {
        ctl->avlPODetail->setCurrentRow(r);
        ASSERT_TRUE(ctl->avlPODetail->EditCell(r, kQty, QStringLiteral("0"))) << r;
    }
    shown();
    click(QStringLiteral("APP_Save_Button"));
    const QString reason = uiText(4615).replace(QStringLiteral("%1"), QStringLiteral("FB5001"));
    const QStringList seen = shown();
    EXPECT_TRUE(std::any_of(seen.begin(), seen.end(), [&](const QString& s) { return s.contains(reason); }))
        << seen.join(QStringLiteral(" || ")).toStdString();
    const std::string bill = "FREIGHTNO = \"FB5001\"";
    EXPECT_EQ(stored("LX0300", bill, "DISTTYPE"), "0");
    EXPECT_EQ(all("LX0302", bill + " AND ITEMNO = \"ESP100\"", {"QTY", "TOTALFRGHT"}),
              (std::vector<std::string>{"QTY=10.0000 TOTALFRGHT=564.706"}));
    expectAddsUp(QStringLiteral("FB5001"));
}

// Posting FB5001: each price list gets the new cost with its own markup
// (ESP100's new cost 334.621: RETAIL, its own list, 334.621 x 1.8 = 602.318;
// WHOLE 334.621 x 1.4 = 468.469), and the cost adjustment is what the new
// cost capitalises: freight 564.706 + charges 112.941 + duty 153.235 +
// insurance 15.324 = 846.206 -> 846.21 (MIX200 635.294 + 127.059 + 84 + 12
// = 858.35; TIL300 duty 147.84; KIT600 nothing).
TEST_F(MoneyTest, PostingWritesEachListsOwnPriceAndCapitalisesWhatTheNewCostDoes) {
    openBill(QStringLiteral("FB5001"));
    messages.answerMessage(QMessageBox::Ok);
    click(QStringLiteral("cmdPost"));
    EXPECT_EQ(QStringList{QStringLiteral("L/X Veltran | Posting freight completed successfully.")}, shown());
    EXPECT_EQ(all("IC0480", "ITEMNO = \"ESP100\"", {"PRICELIST", "MARKUP", "UNITPRICE", "PRICEUNIT"}),
              (std::vector<std::string>{"PRICELIST=EUROPE MARKUP=1.60000 UNITPRICE=400.000000 PRICEUNIT=EA",
                                        "PRICELIST=RETAIL MARKUP=1.80000 UNITPRICE=602.318000 PRICEUNIT=EA",
                                        "PRICELIST=WHOLE MARKUP=1.40000 UNITPRICE=468.469000 PRICEUNIT=EA"}));
    EXPECT_EQ(all("IC0110", "", {"ITEMNO", "EXTCOST"}),
              (std::vector<std::string>{"ITEMNO=ESP100 EXTCOST=846.210", "ITEMNO=MIX200 EXTCOST=858.350",
                                        "ITEMNO=TIL300 EXTCOST=147.840", "ITEMNO=KIT600 EXTCOST=0.000"}));
    EXPECT_EQ("334.621000", stored("IC0290", "ITEMNO = \"ESP100\"", "LASTCOST"));
}

// A stored bill that no longer adds up (the freight changed behind the
// screen, as an older version or another program could leave it) is
// refused at posting with its figures, and nothing is written.
TEST_F(MoneyTest, PostingRefusesABillThatDoesNotAddUp) {
    std::unique_ptr<kv::ui::KestavView> bill(ctl->dbLinkCmpRW()->OpenView(QStringLiteral("LX0300")));
    bill->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB5001"));
    ASSERT_TRUE(bill->Read());
    bill->fields()->Item(QStringLiteral("FREIGHTAMT"))->setValue(QStringLiteral("2000"));
    bill->Update();
    const kvtest::Ran r = kvtest::runProgram(dir.path().toStdString(), {LXADMIN_PATH, "post", siteDir(), "DEMO", "FB5001"});
    EXPECT_EQ(1, r.exit) << r.out << r.err;
    EXPECT_NE(std::string::npos,
              (r.out + r.err).find("Freight bill FB5001 does not add up: its lines carry 1200.000 of freight, the bill "
                                   "2000.000. Open the bill and press Refresh, then post again."))
        << r.out << r.err;
    EXPECT_EQ("0", stored("LX0300", "FREIGHTNO = \"FB5001\"", "POSTED"));
    EXPECT_EQ(std::vector<std::string>{}, all("AP0021", "", {"IDINVC"}));
}

}  // namespace
