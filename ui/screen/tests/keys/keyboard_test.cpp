// The freight bill screen driven by the keyboard and the mouse of an X
// server (keys_main.cpp): xdotool presses the keys and clicks, the screen
// gets what a clerk's hands make.  Over the demo site (screen_fixture.h).
//   opening        the bill number has the focus; typing and Tab recall a bill
//   Tab            header, orders, grid, buttons, and round again
//   Ctrl+S         saves, the value being typed included
//   dates          typed in the field's order, refused with a message when no date
//   amounts        a click selects the number, keys at its end go into it
//   the grid       flags toggle on their box or Space, a click elsewhere selects;
//                  the landed cost is in sight at 1280 pixels, nothing is cut
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QTreeWidget>

#include "error_display.h"
#include "kestav_datasource.h"
#include "kestav_field_edit.h"
#include "kestav_view_list.h"
#include "key_fixture.h"
#include "qt_print.h"

namespace {

// Grid columns (their numbers in the column list).
constexpr int kLineNo = 0, kItemNo = 1, kCompletion = 5, kOldPrice = 34, kNewPrice = 36;

using KeysTest = screentest::KeyFixture;

TEST_F(KeysTest, TheBillNumberHasTheFocusAtOpeningAndTakesWhatIsTyped) {
    EXPECT_EQ(QStringLiteral("fecFreightNo"), focused());
    write(QStringLiteral("FB5001"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(QStringLiteral("Ocean freight, Pacific Trading"), value(QStringLiteral("adsLXFBC"), QStringLiteral("DESC")));
    EXPECT_EQ(QStringLiteral("fecFreightDesc"), focused());
}

TEST_F(KeysTest, TabRunsThroughTheHeaderTheOrderTheGridAndTheButtons) {
    recallByKeys(QStringLiteral("FB5001"));
    ASSERT_EQ(QStringLiteral("fecFreightDesc"), focused());
    // Top to bottom, left to right; the tab's pages, the order, its lines; the buttons.
    const QStringList expected = {
        QStringLiteral("fecFreightDesc"),   QStringLiteral("fecFreightDt"),     QStringLiteral("fecDistType"),
        QStringLiteral("fecTotVolume"),     QStringLiteral("fecFreightAmt"),    QStringLiteral("fecFreightVendor"),
        QStringLiteral("fecDutyVendor"),    QStringLiteral("fecWarfAmt"),       QStringLiteral("fecWarfVendor"),
        QStringLiteral("fecInsurVendor"),   QStringLiteral("fecDeliveryAmt"),   QStringLiteral("fecDeliVendor"),
        QStringLiteral("fecExciseVendor"),  QStringLiteral("fecFreightExAmt"),  QStringLiteral("fecMiscVendor"),
        QStringLiteral("SSTab1"),           QStringLiteral("fecPoNumber"),      QStringLiteral("fecVendorName"),
        QStringLiteral("fecPODate"),        QStringLiteral("fecPoVolume"),      QStringLiteral("fecPOFreight"),
        QStringLiteral("fecPOCharges"),     QStringLiteral("fecPOAmount"),      QStringLiteral("fecPODuty"),
        QStringLiteral("fecPOInsur"),       QStringLiteral("fecPOExcise"),      QStringLiteral("avlPODetail"),
        QStringLiteral("APP_Save_Button"),  QStringLiteral("APP_Delete_Button"), QStringLiteral("cmdPost"),
        QStringLiteral("cmdRefresh"),       QStringLiteral("cmdPrint"),         QStringLiteral("APP_Close_Button"),
        QStringLiteral("fecFreightNo"),     QStringLiteral("fecFreightDesc")};
    // A control with a finder button takes two presses (the field, then its
    // button): the run is read as the controls reached, each once in a row.
    QStringList reached = {focused()};
    for (int i = 0; i < 60 && reached.size() < expected.size(); ++i) {
        press(QStringLiteral("Tab"));
        if (focused() != reached.last()) reached << focused();
    }
    EXPECT_EQ(expected, reached);
    EXPECT_EQ(QStringLiteral("FB5001"), value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTNO")))
        << "passing through changed nothing";
    EXPECT_TRUE(ctl->QueryCloseUIApp()) << "nothing to save after Tab went round";
}

TEST_F(KeysTest, CtrlSSavesTheBillWithTheValueBeingTyped) {
    recallByKeys(QStringLiteral("FB5001"));
    ASSERT_EQ(QStringLiteral("fecFreightDesc"), focused());
    press(QStringLiteral("ctrl+a"));
    write(QStringLiteral("Saved from the keyboard"));
    press(QStringLiteral("ctrl+s"));
    EXPECT_EQ("Saved from the keyboard", stored("LX0300", "FREIGHTNO = \"FB5001\"", "DESC"));
    EXPECT_EQ(QStringLiteral("fecFreightDesc"), focused()) << "the clerk goes on where he was";
    EXPECT_EQ(QStringList{}, shown());
}

TEST_F(KeysTest, DatesTakeWhatIsTypedInTheirOrderAndRefuseWhatIsNoDate) {
    recallByKeys(QStringLiteral("FB5001"));
    const struct {
        const char* typed;
        const char* stored;  // the bill date afterwards
        bool refused;
    } cases[] = {
        {"2025-12-20", "2025-12-20", false},  // another year
        {"2026-02-30", "2025-12-20", true},   // no such day: refused, the date stays
        {"20261224", "2026-12-24", false},    // the digits alone
        {"2026-1-5", "2026-01-05", false},    // one-digit month and day
        {"26-01-05", "2026-01-05", true},     // no century is guessed
        {"2026-13-01", "2026-01-05", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        ctl->fecFreightDt->SetFocus();
        settle();
        errors.clear();
        if (c.refused) readNextErrors();
        // Everything selected and taken away, then the new date.
        press(QStringLiteral("ctrl+a BackSpace"));
        write(QLatin1String(c.typed));
        press(QStringLiteral("Tab"));
        EXPECT_EQ(QLatin1String(c.stored), value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTDT")));
        if (c.refused) {
            ASSERT_EQ(1, errors.size());
            // (A refusal of what was typed has no number: its row starts with the empty number.)
            EXPECT_TRUE(errors[0].startsWith(QStringLiteral(" \"%1\" is not a date. Enter Bill Date as yyyy-mm-dd")
                                                 .arg(QLatin1String(c.typed))))
                << errors[0].toStdString();
            EXPECT_EQ(QLatin1String(c.stored), ctl->fecFreightDt->text()) << "the field shows the date kept";
        }
        EXPECT_EQ(0, messages.pendingAnswers()) << "a refusal without its message";
    }
}

TEST_F(KeysTest, AClickSelectsAnAmountAndKeysAtItsEndGoIntoIt) {
    recallByKeys(QStringLiteral("FB7000"));  // a new bill: its amounts are 0.000
    QWidget* freight = ctl->fecFreightAmt->editor();
    ASSERT_EQ(QStringLiteral("0.000"), ctl->fecFreightAmt->text());
    // A click into 0.000 and 1500: the number typed replaces it.
    clickAt(freight, freight->rect().center());
    EXPECT_EQ(QStringLiteral("fecFreightAmt"), focused());
    write(QStringLiteral("1500"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(QStringLiteral("1500.000"), value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTAMT")));
    EXPECT_EQ(QStringLiteral("1500.000"), qobject_cast<QLineEdit*>(freight)->text()) << "all decimals once left";
    // Back into it, to its end, one more digit: it goes into the number.
    clickAt(freight, freight->rect().center());
    press(QStringLiteral("End"));
    write(QStringLiteral("5"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(QStringLiteral("15005.000"), value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTAMT")));
    // A decimal more than the field holds is refused, not dropped nor rounded.
    readNextErrors();
    clickAt(freight, freight->rect().center());
    write(QStringLiteral("12.3456"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(QStringList{QStringLiteral(" 12.3456 has more decimals than Freight Amount holds: enter it with at most 3.")},
              errors);
    EXPECT_EQ(QStringLiteral("15005.000"), value(QStringLiteral("adsLXFBC"), QStringLiteral("FREIGHTAMT")));
    shown();
    // Decimals typed at the end of a number with decimals.
    ctl->fecFreightExAmt->SetFocus();
    settle();
    write(QStringLiteral("2.5"));
    press(QStringLiteral("End"));
    write(QStringLiteral("25"));
    press(QStringLiteral("Tab"));
    EXPECT_EQ(QStringLiteral("2.525"), value(QStringLiteral("adsLXFBC"), QStringLiteral("EXTRAAMT")));
    EXPECT_EQ(QStringList{}, shown());
}

TEST_F(KeysTest, AFlagTogglesOnItsBoxOrTheSpaceBarAndAClickElsewhereSelectsTheRow) {
    recallByKeys(QStringLiteral("FB5001"));
    ASSERT_GE(grid()->rowCount(), 2);
    QTableView* table = grid()->table();
    int index = -1;
    for (int i = 0; i < grid()->model()->columnCount(); ++i)
        if (grid()->model()->columns()[i].number == kCompletion) index = i;
    auto completion = [&](int row) { return grid()->model()->data(grid()->model()->index(row, index), Qt::CheckStateRole).toInt(); };
    table->scrollTo(grid()->model()->index(1, index));
    settle();
    const int before = completion(1);
    // Beside the box, in the same cell: the row is selected, the flag stays.
    const QRect cell = table->visualRect(grid()->model()->index(1, index));
    clickAt(table->viewport(), QPoint(cell.right() - 3, cell.center().y()));
    EXPECT_EQ(1, grid()->currentRow());
    EXPECT_EQ(before, completion(1));
    // On the box: it toggles.
    clickAt(table->viewport(), grid()->checkBoxRect(1, kCompletion).center());
    EXPECT_NE(before, completion(1));
    EXPECT_EQ(QLatin1String(before == Qt::Checked ? "0" : "1"), value(QStringLiteral("adsLXFBD"), QStringLiteral("COMPLETION")));
    // The space bar toggles it back.
    EXPECT_EQ(QStringLiteral("avlPODetail"), focused());
    press(QStringLiteral("space"));
    EXPECT_EQ(before, completion(1));
    EXPECT_EQ(QStringList{}, shown());
}

TEST_F(KeysTest, At1280PixelsTheLandedCostIsInSightWithNothingCut) {
    ctl->resize(1280, 800);
    settle();
    recallByKeys(QStringLiteral("FB5002"));
    ASSERT_GE(grid()->rowCount(), 2);
    QTableView* table = grid()->table();
    const QHeaderView* header = table->horizontalHeader();
    // Line and item first, then description and quantity, then the landed cost.
    const QList<int> landed = {0, 1, 2, 6, 29, 31, 19, 23, 27, 32, 36};
    auto columnIndex = [&](int number) {
        for (int i = 0; i < grid()->model()->columnCount(); ++i)
            if (grid()->model()->columns()[i].number == number) return i;
        return -1;
    };
    for (int v = 0; v < landed.size(); ++v) {
        const int i = columnIndex(landed[v]);
        EXPECT_EQ(v, header->visualIndex(i)) << "column " << landed[v];
        const int right = header->sectionViewportPosition(i) + header->sectionSize(i);
        EXPECT_LE(right, table->viewport()->width()) << "column " << landed[v] << " is out of sight";
    }
    // Every number shows whole; prices with their currency's decimals (2 for USD and EUR).
    const QFontMetrics fm = table->fontMetrics();
    for (int r = 0; r < grid()->rowCount(); ++r) {
        for (int i = 0; i < grid()->model()->columnCount(); ++i) {
            if (table->isColumnHidden(i)) continue;
            const QString text = grid()->model()->data(grid()->model()->index(r, i), Qt::DisplayRole).toString();
            bool number = false;
            text.toDouble(&number);
            if (!number) continue;
            // Where the cell's text goes, as the table's style lays the cell out.
            QStyleOptionViewItem cellOption;
            cellOption.initFrom(table->viewport());
            cellOption.rect = table->visualRect(grid()->model()->index(r, i));
            cellOption.text = text;
            cellOption.features = QStyleOptionViewItem::HasDisplay;
            const QRect room = table->style()->subElementRect(QStyle::SE_ItemViewItemText, &cellOption, table);
            EXPECT_EQ(text, fm.elidedText(text, Qt::ElideRight, room.width()))
                << "column " << grid()->model()->columns()[i].number << " cuts " << text.toStdString();
        }
        for (int column : {kOldPrice, kNewPrice}) {
            const QString price = grid()->CellText(r, column);
            EXPECT_EQ(2, price.size() - price.indexOf(QLatin1Char('.')) - 1) << column << " " << price.toStdString();
        }
    }
    // Scrolled to its far right, line and item stay at the left.
    table->horizontalScrollBar()->setValue(table->horizontalScrollBar()->maximum());
    settle();
    ASSERT_NE(nullptr, grid()->frozenTable());
    EXPECT_TRUE(grid()->frozenTable()->isVisible());
    for (int number : {kLineNo, kItemNo}) {
        const int i = columnIndex(number);
        EXPECT_FALSE(grid()->frozenTable()->isColumnHidden(i));
        EXPECT_EQ(grid()->frozenTable()->visualRect(grid()->model()->index(0, i)).left() >= 0, true);
    }
    EXPECT_EQ(grid()->CellText(0, kItemNo),
              grid()->frozenTable()->model()->data(grid()->frozenTable()->model()->index(0, columnIndex(kItemNo))).toString());
    screenshot(QStringLiteral("grid-1280x800-scrolled"));
    table->horizontalScrollBar()->setValue(0);
    settle();
    screenshot(QStringLiteral("grid-1280x800"));
}

}  // namespace
