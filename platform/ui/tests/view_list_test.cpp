// The grid over the line data source: rows of the current order, a cell
// edited through to the view, the host's editability answer, the key press
// and cell action events, and the column list format.
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>

#include "column_list.h"
#include "kestav_view_list.h"
#include "ui_fixture.h"

namespace {

using namespace kv::ui;
using uitest::UiFixture;

// Each column is 13 comma-ended items: number, field, a -1, caption, and so on. The seventh item
// is the editable flag, 0 for LINENO and 1 for the others.
const char* kColumns =
    "0,LINENO,-1,Line,0,100,0,0,0,NONE,-1,NONE,#0,"
    "1,ITEMNO,-1,Item,0,100,1,0,0,NONE,-1,NONE,#0,"
    "2,QTY,-1,Quantity,0,100,1,0,0,NONE,-1,NONE,#0,"
    "3,TOTALWGT,-1,Weight,0,100,1,0,0,NONE,-1,NONE,#0,";

class ViewListTest : public UiFixture {
protected:
    // SetUp stores bill FB1 with order PO1 and three lines. Reading FB1 and moving orders to its
    // top makes PO1 current, so the line source holds its lines. ReRead fills the grid only once
    // the source and columns are set.
    void SetUp() override {
        activateBills();
        addBill("FB1", "grid", {"PO1"}, 3);
        bills->Init();
        bills->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB1"));
        ASSERT_TRUE(bills->Read());
        ASSERT_TRUE(orders->GoTop());
        grid.setDataSource(lines.get());
        grid.setColumnList(QString::fromLatin1(kColumns));
        grid.resize(520, 160);
        grid.ReRead();
    }
    KestavViewList grid;
};

// CellText takes zero-based row and column. QTY was stored as "1" and is shown with four decimals,
// as 1.0000.
TEST_F(ViewListTest, ShowsTheLinesOfTheCurrentOrder) {
    ASSERT_EQ(3, grid.rowCount());
    EXPECT_EQ(QStringLiteral("1"), grid.CellText(0, 0));
    EXPECT_EQ(QStringLiteral("A3"), grid.CellText(2, 1));
    EXPECT_EQ(QStringLiteral("1.0000"), grid.CellText(1, 2));
    grid.SetColumnCaption(2, QStringLiteral("Qty"));
    EXPECT_EQ(QStringLiteral("Qty"), grid.model()->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString());
    grid.ShowColumn(3, false);
    EXPECT_FALSE(grid.IsColumnShown(3));
    // The grid is shown before the picture so that it has been laid out.
    grid.show();
    screenshot(&grid, QStringLiteral("view_list"));
}

TEST_F(ViewListTest, EditingACellReachesTheView) {
    QStringList log;
    record(lines.get(), log);
    ASSERT_TRUE(grid.EditCell(1, 2, QStringLiteral("3.5")));
    EXPECT_TRUE(log.contains(QStringLiteral("R7:QTY")));
    EXPECT_TRUE(log.contains(QStringLiteral("R14"))) << "an existing line is updated";
    EXPECT_EQ(QStringLiteral("3.5000"), grid.CellText(1, 2));
    // After the edit the line source stands on the edited line, LINENO 2.
    EXPECT_EQ(QStringLiteral("2"), lines->fields()->Item(QStringLiteral("LINENO"))->value().toString());
    orders->Update();  // stores the bill's order and posts its pending lines
    std::unique_ptr<KestavView> check(link->OpenView(QStringLiteral("LX0302")));
    check->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(QStringLiteral("FB1"));
    check->fields()->Item(QStringLiteral("PONUMBER"))->setValue(QStringLiteral("PO1"));
    check->fields()->Item(QStringLiteral("LINENO"))->setValue(2);
    ASSERT_TRUE(check->Read());
    EXPECT_EQ(QStringLiteral("3.5000"), check->fields()->Item(QStringLiteral("QTY"))->value().toString());
}

// The host's OnEditable answer can refuse a column whose flag says editable, as with ITEMNO.
// LINENO is refused by its flag alone, and QTY is still allowed.
TEST_F(ViewListTest, TheHostDecidesEditabilityOverTheColumnsFlag) {
    QObject::connect(&grid, &KestavViewList::OnEditable, &grid, [](const QString& field, bool* editable) {
        if (field == QLatin1String("ITEMNO")) *editable = false;
    });
    EXPECT_FALSE(grid.EditCell(0, 1, QStringLiteral("ZZ"))) << "the host refused";
    EXPECT_EQ(QStringLiteral("A1"), grid.CellText(0, 1));
    EXPECT_FALSE(grid.EditCell(0, 0, QStringLiteral("9"))) << "the column list marks LINENO read-only";
    EXPECT_EQ(QStringLiteral("1"), grid.CellText(0, 0));
    EXPECT_TRUE(grid.EditCell(0, 2, QStringLiteral("2")));
    EXPECT_EQ(QStringLiteral("2.0000"), grid.CellText(0, 2));
}

// The view refuses -1 and its error is shown through the scripted dialog. The cell keeps the
// view's value, and no error is left queued in the session.
TEST_F(ViewListTest, ARefusedValueIsReportedAndTheCellKeepsTheViewsValue) {
    // The view raises its message: the session's error display shows it.
    messages.answerDialog([](QDialog*) { return QDialog::Accepted; });
    EXPECT_FALSE(grid.EditCell(0, 2, QStringLiteral("-1")));
    EXPECT_EQ(QStringLiteral("1.0000"), grid.CellText(0, 2));
    const auto log = messages.takeLog();
    ASSERT_EQ(1, log.size());
    EXPECT_EQ(QStringLiteral("kv::ui::ErrorDisplayDialog"), log[0].kind);
    EXPECT_FALSE(log[0].unanswered);
    EXPECT_EQ(0, kvErrorCount(site.session())) << "shown errors leave the list";
}

// The spy's arguments: the key code (32 for Space), the current row, and at the fourth place the
// row's ITEMNO, A2. A click on cell (0,2) raises OnCellAction with column 2 first.
TEST_F(ViewListTest, KeysAndClicksRaiseTheGridEvents) {
    QSignalSpy keys(&grid, &KestavViewList::OnKeyPress);
    QSignalSpy actions(&grid, &KestavViewList::OnCellAction);
    grid.show();
    grid.setCurrentRow(1);
    grid.table()->setCurrentIndex(grid.model()->index(1, 1));
    QTest::keyClick(grid.table(), Qt::Key_Space);
    ASSERT_EQ(1, keys.count());
    EXPECT_EQ(32, keys[0][0].toInt());
    EXPECT_EQ(1, keys[0][1].toInt());
    EXPECT_EQ(QStringLiteral("A2"), keys[0][3].toString());
    const QRect cell = grid.table()->visualRect(grid.model()->index(0, 2));
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, cell.center());
    ASSERT_EQ(1, actions.count());
    EXPECT_EQ(2, actions[0][0].toInt());
}

TEST_F(ViewListTest, TheEditabilityQuestionIsAskedWhenAnEditStarts) {
    QStringList asked;
    bool answer = true;
    QObject::connect(&grid, &KestavViewList::OnEditable, &grid, [&](const QString& field, bool* editable) {
        asked << field;
        *editable = answer;
    });
    grid.resize(520, 160);
    grid.show();
    // Clicks rely on visualRect, which needs the window really exposed and laid out.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    grid.setCurrentRow(1);
    // Painting and the model's flags ask nothing.
    grid.repaint();
    for (int c = 0; c < grid.model()->columnCount(); ++c) (void)grid.model()->flags(grid.model()->index(1, c));
    EXPECT_TRUE(asked.isEmpty()) << asked.join(QLatin1Char(',')).toStdString();
    // A double click starts an edit: asked once, for that cell's field.
    const QModelIndex qty = grid.model()->index(1, 2);
    grid.table()->setCurrentIndex(qty);
    const QPoint at = grid.table()->visualRect(qty).center();
    QTest::mouseClick(grid.table()->viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(asked.isEmpty()) << "a click selects, it does not edit";
    answer = false;
    // The first double click is asked once with the answer no, so no QLineEdit appears. The second
    // is asked again, two in all, and opens one editor.
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(QStringList{QStringLiteral("QTY")}, asked);
    auto editors = [&] { return grid.table()->viewport()->findChildren<QLineEdit*>().size(); };
    EXPECT_EQ(0, editors()) << "the host said no";
    answer = true;
    QTest::mouseDClick(grid.table()->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(2, asked.size());
    EXPECT_EQ(1, editors()) << "an editor is open";
    // A column the column list marks read-only is never asked about.
    asked.clear();
    // A column flagged read-only is refused before the host is asked.
    EXPECT_FALSE(grid.EditCell(1, 0, QStringLiteral("7")));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ViewListTest, NumbersAreRightAlignedAndTextLeft) {
    auto align = [&](int column) {
        // The mask drops the vertical bits so that only the horizontal alignment is compared.
        return Qt::Alignment(grid.model()->data(grid.model()->index(0, column), Qt::TextAlignmentRole).toInt()) &
               Qt::AlignHorizontal_Mask;
    };
    EXPECT_EQ(Qt::AlignRight, align(0)) << "LINENO";
    EXPECT_EQ(Qt::AlignLeft, align(1)) << "ITEMNO";
    EXPECT_EQ(Qt::AlignRight, align(2)) << "QTY";
    EXPECT_EQ(Qt::AlignRight, align(3)) << "TOTALWGT";
}

TEST_F(ViewListTest, ClearEmptiesTheGridAndKeepsItsDataSource) {
    ASSERT_EQ(3, grid.rowCount());
    // Clear is called through the meta-object system, so it must be a slot or invokable. The rows
    // go and the data source stays set and active, so ReRead brings back all three.
    ASSERT_TRUE(QMetaObject::invokeMethod(&grid, "Clear"));
    EXPECT_EQ(0, grid.rowCount());
    EXPECT_EQ(lines.get(), grid.dataSource());
    EXPECT_TRUE(lines->active()) << "clearing the grid leaves the data source alone";
    grid.ReRead();
    EXPECT_EQ(3, grid.rowCount());
}

TEST(ColumnDef, ParsesThirteenItemsPerColumnAndRefusesOtherCounts) {
    QList<ColumnDef> cols;
    QString why;
    // formatColumns must write back exactly the text parsed, trailing comma included.
    ASSERT_TRUE(parseColumns(QString::fromLatin1(kColumns), cols, why)) << why.toStdString();
    ASSERT_EQ(4, cols.size());
    EXPECT_EQ(2, cols[2].number);
    EXPECT_EQ(QStringLiteral("QTY"), cols[2].field);
    EXPECT_EQ(QStringLiteral("Quantity"), cols[2].caption);
    EXPECT_FALSE(cols[0].editable);
    EXPECT_TRUE(cols[1].editable);
    EXPECT_EQ(QString::fromLatin1(kColumns), formatColumns(cols)) << "round trip";
    // Seven items are not a whole column, and the reason given mentions 13 items.
    EXPECT_FALSE(parseColumns(QStringLiteral("0,LINENO,-1,Line,0,100,0,"), cols, why));
    EXPECT_TRUE(why.contains(QStringLiteral("13 items")));
    EXPECT_FALSE(parseColumns(QStringLiteral("0,LINENO,-1,Line,0,100,2,0,0,NONE,-1,NONE,#0,"), cols, why)) << "editable is 0 or 1";
}

}  // namespace
