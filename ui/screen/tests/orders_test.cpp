// The orders tab, the line grid and Refresh at work over the demo site: a
// clerk types order numbers, clicks and edits grid cells and presses
// Refresh; what the screen computes, refuses and asks is read back from the
// data sources, the grid, what is stored and the messages shown.
//
// The demo (docs/demo.md): PO1001 (USD) ESP100 10 EA, MIX200 20 EA, TIL300
// 60 BOX, KIT600 5 EA; PO1002 (EUR) WIN400 5 CASE of 12, WHI500 48 BTL,
// ESP100 4 EA; PO1003 on hold, PO1004 complete, PO1005 of type 2.  By volume
// only ESP100 (0.08 m3) and MIX200 (0.045 m3) of PO1001 carry freight.
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTreeWidget>
#include <functional>

#include "error_display.h"
#include "kestav_control.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_view.h"
#include "kestav_view_list.h"
#include "qt_print.h"
#include "run_program.h"
#include "screen_fixture.h"
#include "view_harness.h"

namespace {

using screentest::ScreenFixture;

// Grid columns (their numbers in the column list).
constexpr int kDefPList = 3, kCompletion = 5, kQty = 6, kApplyDuty = 16, kDuty = 17, kDutyAmt = 18,
              kApplyExcise = 24, kExcise = 25, kExciseAmt = 26, kTotalFreight = 29;

class OrdersTest : public ScreenFixture {
protected:
    // A new bill (not stored) by volume with a freight of 1200.
    void newBill() {
        type(QStringLiteral("fecFreightNo"), QStringLiteral("FB9001"));
        type(QStringLiteral("fecFreightAmt"), QStringLiteral("1200"));
        shown();
    }
    void typeOrder(const QString& po) { type(QStringLiteral("fecPoNumber"), po); }
    kv::ui::KestavViewList* grid() const { return ctl->avlPODetail; }
    QString line(const char* field) const { return value(QStringLiteral("adsLXFBD"), QLatin1String(field)); }
    QString text(int number) const { return ctl->uiText(number); }
};

// ---- loading an order ------------------------------------------------------------------------

TEST_F(OrdersTest, TypingAnOpenOrderLoadsItsLinesWithTheirShareOfTheFreight) {
    newBill();
    typeOrder(QStringLiteral("PO1001"));
    EXPECT_EQ(QStringList{}, shown());
    ASSERT_EQ(4, grid()->rowCount());
    // Shares by volume: ESP100 10 x 0.08 and MIX200 20 x 0.045 of 1.7 m3.
    EXPECT_EQ(QStringLiteral("1.7000"), value(QStringLiteral("adsLXFBC"), QStringLiteral("TOTVOL")));
    const struct {
        const char* item;
        const char* freight;
    } rows[] = {{"ESP100", "564.706"}, {"MIX200", "635.294"}, {"TIL300", "0.000"}, {"KIT600", "0.000"}};
    for (const auto& r : rows) {
        const int row = rowOf(QLatin1String(r.item));
        ASSERT_GE(row, 0) << r.item;
        EXPECT_EQ(QLatin1String(r.freight), cell(row, kTotalFreight)) << r.item;
    }
    // ESP100's duty is 5 % of its cost with its freight per unit in the base.
    grid()->setCurrentRow(rowOf(QStringLiteral("ESP100")));
    EXPECT_EQ(QStringLiteral("153.235"), line("TOTALDUTY"));
    // The order's header comes from the purchase order; its totals are the lines'.
    EXPECT_EQ(QStringLiteral("Pacific Trading Corp."), value(QStringLiteral("adsLXFBH"), QStringLiteral("POVENDNAME")));
    EXPECT_EQ(QStringLiteral("1200.000"), value(QStringLiteral("adsLXFBH"), QStringLiteral("POFREIGHT")));
    EXPECT_EQ(QStringLiteral("1.7000"), value(QStringLiteral("adsLXFBH"), QStringLiteral("POVOLUME")));
    // Pending until the clerk saves: nothing of the new bill is stored.
    EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());
    EXPECT_EQ("(none)", stored("LX0302", "FREIGHTNO = \"FB9001\"", "LINENO"));
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    screenshot(QStringLiteral("orders-loaded"));
}

TEST_F(OrdersTest, AnOrderThatCannotCarryFreightIsRefusedAndTheNumberEmptied) {
    const struct {
        const char* typed;
        int message;
        const char* why;
    } cases[] = {
        {"PO9999", 4552, "no such order"},
        {"PO1003", 4551, "on hold"},
        {"PO1004", 4551, "complete"},
        {"PO1005", 4551, "of type 2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        newBill();
        errors.clear();
        readNextErrors();
        typeOrder(QLatin1String(c.typed));
        EXPECT_EQ(QStringList{QString::number(c.message) + QLatin1Char(' ') + text(c.message)}, errors);
        EXPECT_EQ(QString(), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
        EXPECT_EQ(QString(), ctl->fecPoNumber->text());
        EXPECT_FALSE(ctl->adsLXFBD->unpostedRevisions());
        EXPECT_EQ(0, grid()->rowCount());
        EXPECT_FALSE(enabled("cmdPost"));
        shown();
    }
}

// A number refused while a loaded order is not saved yet: the reason is
// shown and the loaded order stays on the screen with its lines.
TEST_F(OrdersTest, ARefusedNumberKeepsTheUnsavedOrderOnTheScreen) {
    newBill();
    typeOrder(QStringLiteral("PO1001"));
    ASSERT_EQ(4, grid()->rowCount());
    const struct {
        const char* typed;
        int message;
    } cases[] = {{"", 4562}, {"PO9999", 4552}, {"PO1003", 4551}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        errors.clear();
        readNextErrors();
        typeOrder(QLatin1String(c.typed));
        EXPECT_EQ(QStringList{QString::number(c.message) + QLatin1Char(' ') + text(c.message)}, errors);
        EXPECT_EQ(QStringLiteral("PO1001"), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
        EXPECT_EQ(QStringLiteral("PO1001"), ctl->fecPoNumber->text());
        EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());
        EXPECT_EQ(4, grid()->rowCount());
        shown();
    }
}

TEST_F(OrdersTest, TheOrderFinderOffersTheOrdersThatCanCarryFreight) {
    vtest::View orders(reader(), "PO0620");
    const std::string filter = ctl->fecPoNumber->viewFinder()->filter.toStdString();
    ASSERT_EQ(0, orders.browse(filter.c_str()));
    std::vector<std::string> offered;
    for (int s = orders.op(KV_OP_FETCH); s == 0; s = orders.op(KV_OP_FETCH)) offered.push_back(orders.get("PONUMBER"));
    EXPECT_EQ((std::vector<std::string>{"PO1001", "PO1002", "PO1006"}), offered);
}

// The bill's all-order totals are the sums over its orders: typing an order
// that is on the bill already shows it and counts it once.
TEST_F(OrdersTest, AnOrderAlreadyOnTheBillIsShownAndCountedOnce) {
    openBill(QStringLiteral("FB5002"));
    ASSERT_EQ(QStringLiteral("PO1001"), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
    const QString allOrders = value(QStringLiteral("adsLXFBC"), QStringLiteral("ALLPOAMT"));
    const std::string storedLine = stored("LX0302", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1002\"", "TOTALFRGHT");
    typeOrder(QStringLiteral("PO1002"));
    EXPECT_EQ(QStringList{}, shown());
    // Its stored lines are shown, none copied again.
    EXPECT_EQ(3, grid()->rowCount());
    EXPECT_FALSE(ctl->adsLXFBD->unpostedRevisions());
    EXPECT_EQ(storedLine, stored("LX0302", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1002\"", "TOTALFRGHT"));
    EXPECT_EQ(allOrders, value(QStringLiteral("adsLXFBC"), QStringLiteral("ALLPOAMT")));
    typeOrder(QStringLiteral("PO1001"));
    EXPECT_EQ(allOrders, value(QStringLiteral("adsLXFBC"), QStringLiteral("ALLPOAMT")));
    EXPECT_FALSE(ctl->adsLXFBC->dirty());
    EXPECT_TRUE(enabled("APP_Delete_Button"));
    EXPECT_TRUE(enabled("cmdPost"));
}

// ---- the grid --------------------------------------------------------------------------------

TEST_F(OrdersTest, ACellActionOrTheSpaceBarTogglesTheLineFlagsOfItsColumn) {
    const struct {
        const char* item;
        int column;
        const char* field;
        const char* after;  // the flag after the action; the one before is its opposite
    } cases[] = {
        {"WIN400", kDefPList, "DEFPLIST", "1"},
        {"WIN400", kCompletion, "COMPLETION", "0"},
        {"ESP100", kApplyDuty, "APPLYDUTY", "0"},
        {"WIN400", kApplyExcise, "APPLYETAX", "0"},
        {"ESP100", kApplyExcise, "APPLYETAX", "0"},  // no excise item: ignored, no message
        {"ESP100", kQty, "QTY", "4.0000"},           // no action on that column
    };
    newBill();
    typeOrder(QStringLiteral("PO1002"));
    ASSERT_EQ(3, grid()->rowCount());
    QTableView* table = grid()->table();
    for (const bool space : {false, true}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.item) + " column " + std::to_string(c.column) + (space ? " space" : " click"));
            const int row = rowOf(QLatin1String(c.item));
            int index = -1;
            for (int i = 0; i < grid()->model()->columns().size(); ++i)
                if (grid()->model()->columns()[i].number == c.column) index = i;
            const QModelIndex at = grid()->model()->index(row, index);
            grid()->setCurrentRow(row);
            // Each pass starts from the value the other left: the clicks
            // toggle back what nothing else changed.
            const QString before = line(c.field);
            table->scrollTo(at);
            table->setCurrentIndex(at);
            if (space) QTest::keyClick(table, Qt::Key_Space);
            else QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(at).center());
            const bool toggles = QLatin1String(c.field) != QLatin1String("QTY") &&
                                 !(c.column == kApplyExcise && QLatin1String(c.item) == QLatin1String("ESP100"));
            if (!toggles) {
                EXPECT_EQ(before, line(c.field));
                continue;
            }
            EXPECT_EQ(space ? before == QLatin1String("1") ? QStringLiteral("0") : QStringLiteral("1")
                            : QLatin1String(c.after),
                      line(c.field));
            EXPECT_NE(before, line(c.field));
        }
    }
    EXPECT_EQ(QStringList{}, shown());
    EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());
}

TEST_F(OrdersTest, APercentageOrItsAmountIsEditableByTheLinesSwitch) {
    const struct {
        const char* item;  // ESP100 duty 5 %; WIN400 duty 0.250 a bottle, excise 10 %; WHI500 excise 4.500 a bottle
        int column;
        bool editable;
    } cases[] = {
        {"ESP100", kDuty, true},       {"ESP100", kDutyAmt, false},  {"WIN400", kDuty, false},
        {"WIN400", kDutyAmt, true},    {"WIN400", kExcise, true},    {"WIN400", kExciseAmt, false},
        {"WHI500", kExcise, false},    {"WHI500", kExciseAmt, true}, {"WHI500", kQty, true},
    };
    newBill();
    typeOrder(QStringLiteral("PO1002"));
    for (const auto& c : cases) {
        const int row = rowOf(QLatin1String(c.item));
        EXPECT_EQ(c.editable, grid()->EditCell(row, c.column, cell(row, c.column))) << c.item << " column " << c.column;
    }
    EXPECT_EQ(QStringList{}, shown());
}

// A new quantity moves every share: the order is spread again and the
// line's duty and insurance follow (volumes 5 x 0.08 and 20 x 0.045 of 1.3).
TEST_F(OrdersTest, AChangedQuantitySpreadsTheOrderAgain) {
    newBill();
    typeOrder(QStringLiteral("PO1001"));
    const int row = rowOf(QStringLiteral("ESP100"));
    grid()->setCurrentRow(row);
    ASSERT_TRUE(grid()->EditCell(row, kQty, QStringLiteral("5")));
    EXPECT_EQ(QStringList{}, shown());
    grid()->setCurrentRow(row);
    // Freight 1200 x 0.4 / 1.3; duty 5 % of (5 x 250 + the freight);
    // insurance 0.5 % of 5 x (250 + 73.846 freight a unit).
    EXPECT_EQ(QStringLiteral("369.231"), line("TOTALFRGHT"));
    EXPECT_EQ(QStringLiteral("80.962"), line("TOTALDUTY"));
    EXPECT_EQ(QStringLiteral("16.192"), line("DUTYAMT"));
    EXPECT_EQ(QStringLiteral("8.096"), line("TOTALINSUR"));
    EXPECT_EQ(QStringLiteral("80.962"), cell(row, 19));
    EXPECT_EQ(QStringLiteral("830.769"), cell(rowOf(QStringLiteral("MIX200")), kTotalFreight));
    EXPECT_EQ(QStringLiteral("1200.000"), value(QStringLiteral("adsLXFBH"), QStringLiteral("POFREIGHT")));
    EXPECT_EQ(QStringLiteral("1.3000"), value(QStringLiteral("adsLXFBC"), QStringLiteral("TOTVOL")));
}

TEST_F(OrdersTest, RemovingAnOrderAsksFirst) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        openBill(QStringLiteral("FB5002"));
        ASSERT_EQ(QStringLiteral("PO1001"), value(QStringLiteral("adsLXFBH"), QStringLiteral("PONUMBER")));
        messages.answerMessage(yes ? QMessageBox::Yes : QMessageBox::No);
        ctl->adsLXFBH->Delete();
        EXPECT_EQ(QStringList{ctl->UIName() + QStringLiteral(" | ") + text(4501).replace(QStringLiteral("%1"), QStringLiteral("PO1001"))},
                  shown());
        EXPECT_EQ(yes ? "(none)" : "PO1001",
                  stored("LX0301", "FREIGHTNO = \"FB5002\" AND PONUMBER = \"PO1001\"", "PONUMBER"));
        if (yes) {
            EXPECT_FALSE(enabled("APP_Delete_Button"));
            EXPECT_FALSE(enabled("cmdPost"));
        }
    }
}

TEST_F(OrdersTest, TheGridShowsItsRunTimeCaptions) {
    const std::pair<int, int> captions[] = {{0, 4251}, {3, 4283}, {4, 4254}, {20, 4284}, {24, 4270}, {36, 4282}};
    for (const auto& [column, number] : captions) {
        int index = -1;
        for (int i = 0; i < grid()->model()->columns().size(); ++i)
            if (grid()->model()->columns()[i].number == column) index = i;
        EXPECT_FALSE(text(number).isEmpty()) << number;
        EXPECT_EQ(text(number), grid()->model()->headerData(index, Qt::Horizontal, Qt::DisplayRole).toString())
            << "column " << column;
    }
}

TEST_F(OrdersTest, TheSummaryPageShowsItsControlsAndHidesTheOrders) {
    ctl->SSTab1->setCurrentIndex(1);
    EXPECT_TRUE(ctl->wrapper(QStringLiteral("fecAllPOAmount"))->tmplVisibleFlag());
    EXPECT_FALSE(ctl->wrapper(QStringLiteral("fecPoNumber"))->tmplVisibleFlag());
    EXPECT_FALSE(ctl->wrapper(QStringLiteral("avlPODetail"))->tmplVisibleFlag());
    typeOrder(QStringLiteral("PO1001"));  // the user goes back to the orders
    EXPECT_EQ(0, ctl->SSTab1->currentIndex());
    EXPECT_TRUE(visible("fecPoNumber"));
    EXPECT_FALSE(ctl->wrapper(QStringLiteral("fecAllPOAmount"))->tmplVisibleFlag());
    shown();
}

// ---- Refresh ---------------------------------------------------------------------------------

// A new freight is spread over the order on the screen at once, and over
// every stored line when the bill is saved: no Refresh needed.
TEST_F(OrdersTest, SavingAChangedFreightSpreadsTheStoredLinesAgain) {
    openBill(QStringLiteral("FB5001"));
    const std::string esp = "FREIGHTNO = \"FB5001\" AND ITEMNO = \"ESP100\"";
    ASSERT_EQ("564.706", stored("LX0302", esp, "TOTALFRGHT"));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("2400"));
    shown();
    EXPECT_EQ(QStringLiteral("1129.412"), cell(rowOf(QStringLiteral("ESP100")), kTotalFreight));
    EXPECT_EQ("564.706", stored("LX0302", esp, "TOTALFRGHT"));
    click(QStringLiteral("APP_Save_Button"));
    EXPECT_EQ("", shown().join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ("1129.412", stored("LX0302", esp, "TOTALFRGHT"));
    EXPECT_EQ("2400.000", stored("LX0301", "FREIGHTNO = \"FB5001\"", "POFREIGHT"));
    EXPECT_EQ(QStringLiteral("1129.412"), cell(rowOf(QStringLiteral("ESP100")), kTotalFreight));
}

TEST_F(OrdersTest, RefreshIsRefusedWhileLinesAreNotSaved) {
    openBill(QStringLiteral("FB5001"));
    const std::string esp = "FREIGHTNO = \"FB5001\" AND ITEMNO = \"ESP100\"";
    const std::string freight = stored("LX0302", esp, "TOTALFRGHT"), qty = stored("LX0302", esp, "QTY");
    ASSERT_TRUE(grid()->EditCell(rowOf(QStringLiteral("ESP100")), kQty, QStringLiteral("7")));
    type(QStringLiteral("fecFreightAmt"), QStringLiteral("2400"));
    shown();
    readNextErrors();
    click(QStringLiteral("cmdRefresh"));
    // The screen's own message, by its number, and nothing before it.
    EXPECT_EQ(QStringList{QStringLiteral("4571 ") + text(4571).replace(QStringLiteral("%1"), QStringLiteral("FB5001"))}, errors);
    EXPECT_TRUE(text(4571).contains(QStringLiteral("Save the bill first")));
    EXPECT_EQ(QStringList{QStringLiteral("Errors | ")}, shown()) << "the error display only";
    EXPECT_EQ(nullptr, QApplication::overrideCursor());
    EXPECT_EQ(freight, stored("LX0302", esp, "TOTALFRGHT"));
    EXPECT_EQ(qty, stored("LX0302", esp, "QTY"));
    EXPECT_TRUE(ctl->adsLXFBD->unpostedRevisions());  // the clerk's edit is still there
}

TEST_F(OrdersTest, RefreshOfAPostedBillIsRefusedWithTheScreensMessage) {
    const kvtest::Ran posted = kvtest::runProgram(dir.path().toStdString(), {LXADMIN_PATH, "post", siteDir(), "DEMO", "FB5001"});
    ASSERT_EQ(0, posted.exit) << posted.out << posted.err;
    openBill(QStringLiteral("FB5001"));
    shown();
    EXPECT_FALSE(enabled("cmdRefresh")) << "a posted bill is read-only";
    // Refresh reached all the same (a macro enabling the button) says why it does nothing.
    ctl->cmdRefresh->setEnabled(true);
    readNextErrors();
    click(QStringLiteral("cmdRefresh"));
    EXPECT_EQ(QStringList{QStringLiteral("4570 Freight bill FB5001 is posted: its figures are those it was posted "
                                         "with, and Refresh does not compute them again.")},
              errors);
    EXPECT_EQ(QStringList{QStringLiteral("Errors | ")}, shown()) << "no box saying an operation failed";
}

// ---- reading the grid ------------------------------------------------------------------------

// A recall puts a score of fields into the order, Refresh and Save compute
// and store every line again: the grid reads the order's lines once per
// action all the same.
TEST_F(OrdersTest, TheGridReadsTheLinesOncePerAction) {
    struct Case {
        const char* action;
        std::function<void()> run;
    };
    const Case cases[] = {
        {"recall", [this] { recall(QStringLiteral("FB5001")); }},
        {"Refresh", [this] { click(QStringLiteral("cmdRefresh")); }},
        {"Save", [this] { click(QStringLiteral("APP_Save_Button")); }},
    };
    for (const Case& c : cases) {
        const int before = grid()->rowReads();
        c.run();
        EXPECT_EQ(1, grid()->rowReads() - before) << c.action;
        EXPECT_EQ("", shown().join(QLatin1Char('\n')).toStdString()) << c.action;
        EXPECT_EQ(4, grid()->rowCount()) << c.action << ": PO1001's lines";
        EXPECT_GE(rowOf(QStringLiteral("ESP100")), 0) << c.action;
    }
}

}  // namespace
