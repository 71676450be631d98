// KESTAVLine: a line drawn between two points, the one control whose place
// is its end points (X1, Y1, X2, Y2 in twips) rather than a box.  The widget
// covers the line's bounding box (one pixel at least) and keeps the points
// exactly as set, so a line keeps its orientation when it is moved.
#ifndef KV_TMPL_LINE_CONTROL_H
#define KV_TMPL_LINE_CONTROL_H

#include <QWidget>

namespace kv::tmpl {

class KESTAVLine : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double X1 READ x1 WRITE setX1)
    Q_PROPERTY(double Y1 READ y1 WRITE setY1)
    Q_PROPERTY(double X2 READ x2 WRITE setX2)
    Q_PROPERTY(double Y2 READ y2 WRITE setY2)
public:
    explicit KESTAVLine(QWidget* parent = nullptr);
    double x1() const { return x1_; }
    double y1() const { return y1_; }
    double x2() const { return x2_; }
    double y2() const { return y2_; }
    void setX1(double v) { x1_ = v; place(); }
    void setY1(double v) { y1_ = v; place(); }
    void setX2(double v) { x2_ = v; place(); }
    void setY2(double v) { y2_ = v; place(); }
    void setPoints(double x1, double y1, double x2, double y2);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    void place();
    double x1_ = 0, y1_ = 0, x2_ = 0, y2_ = 0;
};

}  // namespace kv::tmpl

#endif
