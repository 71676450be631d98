// The anchoring arithmetic on a grow and a shrink of the area, with the flag
// combinations the UI uses; a line keeps its orientation and a combo box its
// height.  All figures are twips (15 per pixel), chosen on whole pixels.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "control_props.h"
#include "layout_manager.h"
#include "line_control.h"

using namespace kv::tmpl;

namespace {

// A form holding six widgets, a timer and a null entry, each paired with an anchoring flag in
// items. The constructor records every margin against a 9000 by 6000 area, so each test starts
// from the same geometry.
struct Fixture {
    QWidget form;
    QPushButton* close = new QPushButton(QStringLiteral("Close"), &form);  // 15
    QPushButton* save = new QPushButton(QStringLiteral("Save"), &form);    // 12
    QTableWidget* grid = new QTableWidget(3, 3, &form);                    // 10
    QPushButton* wide = new QPushButton(QStringLiteral("Wide"), &form);    // 2
    QComboBox* combo = new QComboBox(&form);                               // 10
    KESTAVLine* line = new KESTAVLine(&form);                              // 2
    // The timer and the null pointer carry flag 15 but are not widgets, so both sizing passes must
    // step over a non-widget and a null entry without failing.
    QTimer timer;                                                          // skipped
    std::vector<ItemResizeInfo> items;

    Fixture() {
        ctlSetGeometry(close, {7500, 5400, 1200, 375});
        ctlSetGeometry(save, {150, 5400, 1200, 375});
        ctlSetGeometry(grid, {150, 150, 8550, 4500});
        ctlSetGeometry(wide, {150, 4800, 3000, 300});
        ctlSetGeometry(combo, {3300, 4800, 1500, 300});
        // The arguments are X1, Y1, X2, Y2 with X1 greater than X2, so X1 is the right end that a
        // width stretch has to move.
        line->setPoints(100, 50, 20, 50);  // drawn right to left
        items = {{close, 15}, {save, 12}, {grid, 10}, {wide, 2}, {combo, 10}, {line, 2}, {&timer, 15}, {nullptr, 15}};
        KESTAVLayoutManager::initItemSizeInfo(0, 9000, 0, 6000, items);
    }
};

struct Box {
    double l, t, w, h;
};

// Exact equality on doubles holds only if the geometry comes back from the widget without
// rounding.
void expectBox(QObject* c, Box want, const char* what) {
    const TwipsRect r = ctlGeometry(c);
    EXPECT_EQ(r.left, want.l) << what;
    EXPECT_EQ(r.top, want.t) << what;
    EXPECT_EQ(r.width, want.w) << what;
    EXPECT_EQ(r.height, want.h) << what;
}

}  // namespace

TEST(LayoutManager, RecordsMarginsToTheRightAndBottomEdges) {
    Fixture f;
    EXPECT_EQ(f.items[0].rightMargin, 300);   // 9000 - (7500 + 1200)
    EXPECT_EQ(f.items[0].bottomMargin, 225);  // 6000 - (5400 + 375)
    EXPECT_EQ(f.items[5].rightMargin, 8900);  // 9000 - max(100, 20)
    // Both ends of the line sit at y 50, so the margin is 6000 - 50.
    EXPECT_EQ(f.items[5].bottomMargin, 5950);
}

// Each case builds a fresh Fixture, so the shrink starts from the design geometry and not from the
// grown one. A change of 600 by 450 twips is 40 by 30 pixels.
TEST(LayoutManager, GrowAndShrink) {
    struct {
        const char* name;
        double dw, dh;
    } cases[] = {{"grow", 600, 450}, {"shrink", -600, -450}};
    for (const auto& c : cases) {
        Fixture f;
        // The combo height is read in pixels before sizing, because flag 10 would stretch the
        // height of any other control.
        const int comboHeight = f.combo->height();
        KESTAVLayoutManager::sizeItems(0, 9000 + c.dw, 0, 6000 + c.dh, f.items);
        SCOPED_TRACE(c.name);
        expectBox(f.close, {7500 + c.dw, 5400 + c.dh, 1200, 375}, "15 keeps its size, follows the corner");
        expectBox(f.save, {150, 5400 + c.dh, 1200, 375}, "12 moves only vertically");
        expectBox(f.grid, {150, 150, 8550 + c.dw, 4500 + c.dh}, "10 stretches both ways");
        expectBox(f.wide, {150, 4800, 3000 + c.dw, 300}, "2 stretches only the width");
        EXPECT_EQ(ctlWidth(f.combo), 1500 + c.dw);
        EXPECT_EQ(f.combo->height(), comboHeight) << "a combo box keeps its height";
        // the line stretched to the right and X1 is still its right end
        EXPECT_EQ(f.line->x1(), 100 + c.dw);
        EXPECT_EQ(f.line->x2(), 20);
        EXPECT_EQ(f.line->y1(), 50);
        EXPECT_EQ(f.line->y2(), 50);
        // back to the design size: everything where it started
        KESTAVLayoutManager::sizeItems(0, 9000, 0, 6000, f.items);
        expectBox(f.close, {7500, 5400, 1200, 375}, "restored");
        expectBox(f.grid, {150, 150, 8550, 4500}, "restored");
    }
}

// The area grows by 300 wide and 150 high. With flag 10, X2, the right end, moves from 100 to 400
// and Y2, the lower end, moves from 80 to 230, while X1 and Y1 stay where they were.
TEST(LayoutManager, LineDrawnLeftToRightKeepsX2AsItsRightEnd) {
    QWidget form;
    auto* line = new KESTAVLine(&form);
    line->setPoints(20, 50, 100, 80);
    std::vector<ItemResizeInfo> items{{line, 10}};
    KESTAVLayoutManager::initItemSizeInfo(0, 1000, 0, 1000, items);
    KESTAVLayoutManager::sizeItems(0, 1300, 0, 1150, items);
    EXPECT_EQ(line->x1(), 20);
    EXPECT_EQ(line->x2(), 400);
    EXPECT_EQ(line->y1(), 50);
    EXPECT_EQ(line->y2(), 230);
}
