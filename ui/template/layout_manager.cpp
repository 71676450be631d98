// The anchoring arithmetic of KESTAVLayoutManager (see layout_manager.h).
#include "layout_manager.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <exception>

#include "control_props.h"
#include "kestav_datasource.h"

namespace kv::tmpl {

namespace {

// Data sources, non-visual components, menus and timers have no place to keep.
bool skipped(const QObject* c) {
    // Null is skipped first, which also covers a control whose QPointer was cleared; QMenu and
    // QMenuBar are widgets, so the final isWidgetType test alone would not exclude them.
    return !c || qobject_cast<const kv::ui::KestavDataSource*>(c) || qobject_cast<const QAction*>(c) ||
           qobject_cast<const QMenu*>(c) || qobject_cast<const QMenuBar*>(c) || qobject_cast<const QTimer*>(c) ||
           !c->isWidgetType();
}

// indexOfProperty finds only declared properties, so a control counts as a line only when its
// class declares X1; dynamic properties do not count.
bool isLine(const QObject* c) { return c->metaObject()->indexOfProperty("X1") >= 0; }

// Runs one property access; a failure is ignored and the next step runs.
template <class F>
void tolerant(F&& f) {
    // Only exceptions derived from std::exception are swallowed; anything else still leaves the
    // loop.
    try {
        f();
    } catch (const std::exception&) {
    }
}

// Right and bottom are kept beside width and height so an anchor can move one edge and the other
// can be derived from the kept size.
struct Box {
    double left = 0, top = 0, width = 0, height = 0, right = 0, bottom = 0;
};

}  // namespace

// Records each control's gap from its far edge to the scale's right and bottom; with scaleLeft 0,
// scaleWidth 1000, left 100 and width 300, rightMargin is 600, and a failed read leaves the old
// margin in place.
void KESTAVLayoutManager::initItemSizeInfo(double scaleLeft, double scaleWidth, double scaleTop, double scaleHeight,
                                           std::vector<ItemResizeInfo>& items) {
    for (ItemResizeInfo& item : items) {
        QObject* c = item.control.data();
        if (skipped(c)) continue;
        if (isLine(c)) {
            tolerant([&] {
                item.rightMargin = scaleLeft + scaleWidth -
                                   std::max(c->property("X1").toDouble(), c->property("X2").toDouble());
            });
            tolerant([&] {
                item.bottomMargin = scaleTop + scaleHeight -
                                    std::max(c->property("Y1").toDouble(), c->property("Y2").toDouble());
            });
        } else {
            tolerant([&] { item.rightMargin = scaleLeft + scaleWidth - (ctlLeft(c) + ctlWidth(c)); });
            tolerant([&] { item.bottomMargin = scaleTop + scaleHeight - (ctlTop(c) + ctlHeight(c)); });
        }
    }
}

// Needs the margins from initItemSizeInfo; if the scale widens to 1200 with kAnchorRight, right
// becomes 1200 - 600 = 600.
void KESTAVLayoutManager::sizeItems(double scaleLeft, double scaleWidth, double scaleTop, double scaleHeight,
                                    std::vector<ItemResizeInfo>& items) {
    for (ItemResizeInfo& item : items) {
        QObject* c = item.control.data();
        if (skipped(c)) continue;
        const bool line = isLine(c);
        double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        Box b;
        // 1. the current box
        if (line) {
            x1 = c->property("X1").toDouble();
            y1 = c->property("Y1").toDouble();
            x2 = c->property("X2").toDouble();
            y2 = c->property("Y2").toDouble();
            b.left = std::min(x1, x2);
            b.right = std::max(x1, x2);
            b.top = std::min(y1, y2);
            b.bottom = std::max(y1, y2);
            b.width = b.right - b.left;
            b.height = b.bottom - b.top;
        } else {
            // A failed read leaves that field at 0, so right and bottom are then derived from 0.
            tolerant([&] { b.left = ctlLeft(c); });
            tolerant([&] { b.top = ctlTop(c); });
            tolerant([&] { b.width = ctlWidth(c); });
            tolerant([&] { b.height = ctlHeight(c); });
            b.right = b.left + b.width;
            b.bottom = b.top + b.height;
        }
        // 2. the anchors, in this order
        const int f = item.anchorFlags;
        // Right must move before kAnchorKeepWidth, which derives left from the new right: 600 -
        // 300 = 300; without kAnchorKeepWidth left stays at 100 and the width grows to 500.
        if (f & kAnchorRight) b.right = scaleLeft + scaleWidth - item.rightMargin;
        if (f & kAnchorKeepWidth) b.left = b.right - b.width;
        if (f & kAnchorBottom) b.bottom = scaleTop + scaleHeight - item.bottomMargin;
        if (f & kAnchorKeepHeight) b.top = b.bottom - b.height;
        // 3. write back
        if (line) {
            // A line keeps its orientation: the end that was right (lower) stays right (lower).
            const bool xForward = x2 >= x1, yForward = y2 >= y1;
            tolerant([&] {
                c->setProperty("X1", xForward ? b.left : b.right);
                c->setProperty("X2", xForward ? b.right : b.left);
                c->setProperty("Y1", yForward ? b.top : b.bottom);
                c->setProperty("Y2", yForward ? b.bottom : b.top);
            });
        } else if (qobject_cast<QComboBox*>(c)) {
            // A combo box's height follows its font; only place and width change.
            tolerant([&] { ctlSetLeft(c, b.left); });
            tolerant([&] { ctlSetTop(c, b.top); });
            tolerant([&] { ctlSetWidth(c, b.right - b.left); });
        } else {
            // Width and height are recomputed from the possibly moved edges, not taken from the
            // box's stored width and height.
            tolerant([&] { ctlSetGeometry(c, {b.left, b.top, b.right - b.left, b.bottom - b.top}); });
        }
    }
}

}  // namespace kv::tmpl
