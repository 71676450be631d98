// KESTAVLine: placement and drawing of a line control.
#include "line_control.h"

#include <QPainter>
#include <algorithm>

#include "control_props.h"

namespace kv::tmpl {

// Mouse events pass through to whatever lies below, so the line's bounding box never takes clicks
// from the controls it overlaps.
KESTAVLine::KESTAVLine(QWidget* parent) : QWidget(parent) { setAttribute(Qt::WA_TransparentForMouseEvents); }

void KESTAVLine::setPoints(double x1, double y1, double x2, double y2) {
    x1_ = x1;
    y1_ = y1;
    x2_ = x2;
    y2_ = y2;
    place();
}

// The widget spans the smaller to the larger pixel of each axis, plus one, so both end pixels are
// inside it; a horizontal or vertical line still gets a box at least one pixel high or wide.
void KESTAVLine::place() {
    const int l = twipsToPixels(std::min(x1_, x2_)), t = twipsToPixels(std::min(y1_, y2_));
    const int r = twipsToPixels(std::max(x1_, x2_)), b = twipsToPixels(std::max(y1_, y2_));
    setGeometry(l, t, std::max(1, r - l + 1), std::max(1, b - t + 1));
    update();
}

void KESTAVLine::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setPen(palette().color(QPalette::WindowText));
    // The points are stored in parent coordinates; subtracting the widget's position maps them
    // into its own box, and the line keeps the direction it was given.
    const QPoint o = pos();
    p.drawLine(QPoint(twipsToPixels(x1_), twipsToPixels(y1_)) - o, QPoint(twipsToPixels(x2_), twipsToPixels(y2_)) - o);
}

}  // namespace kv::tmpl
