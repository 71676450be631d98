// The stacked-bar chart of the freight bill report (see landed_cost_chart.h).
// Amounts become doubles only here, to place the bars; every figure printed
// stays exact text.
#include "landed_cost_chart.h"

#include <QFontMetricsF>
#include <cmath>

namespace kv::lx::report {

namespace {

double toDouble(const ExactAmount& a) { return a.text(3).toDouble(); }

// A round step for about `ticks` divisions of 0..max (1, 2 or 5 times a power of ten).
double niceStep(double max, int ticks) {
    const double raw = max / ticks;
    const double p = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * p) return m * p;
    return 10 * p;
}

}  // namespace

QColor componentColor(int component) {
    static const QColor colors[] = {QColor(0x4e, 0x79, 0xa7), QColor(0xf2, 0x8e, 0x2b), QColor(0x76, 0xb7, 0xb2),
                                    QColor(0xe1, 0x57, 0x59), QColor(0x59, 0xa1, 0x4f), QColor(0xed, 0xc9, 0x48)};
    return colors[component];
}

void paintLandedCostChart(QPainter& p, const QRectF& area, const QString& title, const QStringList& labels,
                          const QList<Components>& values) {
    p.save();
    QFont font = p.font();
    font.setPixelSize(11);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::black);
    const QFontMetricsF titleMetrics(font);
    p.drawText(QRectF(area.left(), area.top(), area.width(), titleMetrics.height()), Qt::AlignLeft, title);
    font.setBold(false);
    font.setPixelSize(9);
    p.setFont(font);
    const QFontMetricsF fm(font);

    double max = 0;
    for (const Components& c : values) max = std::max(max, toDouble(c.total()));
    if (max <= 0) max = 1;
    const double step = niceStep(max, 5);
    const double top = std::ceil(max / step) * step;

    // Plot area: room for the axis labels on the left, the order numbers
    // below and the legend on the right.
    const double legendWidth = 90;
    QRectF plot(area.left() + 60, area.top() + titleMetrics.height() + 8, area.width() - 60 - legendWidth - 10,
                area.height() - titleMetrics.height() - 8 - fm.height() - 6);

    p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 0.5));
    for (double v = 0; v <= top + step / 2; v += step) {
        const double y = plot.bottom() - v / top * plot.height();
        p.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        p.setPen(Qt::black);
        p.drawText(QRectF(area.left(), y - fm.height() / 2, 55, fm.height()), Qt::AlignRight | Qt::AlignVCenter,
                   QString::number(v, 'f', 0));
        p.setPen(QPen(QColor(0xcc, 0xcc, 0xcc), 0.5));
    }
    p.setPen(QPen(Qt::black, 0.8));
    p.drawLine(plot.bottomLeft(), plot.bottomRight());
    p.drawLine(plot.bottomLeft(), plot.topLeft());

    const int n = int(values.size());
    const double slot = n ? plot.width() / n : plot.width();
    const double barWidth = std::min(60.0, slot * 0.6);
    for (int i = 0; i < n; ++i) {
        const double x = plot.left() + slot * i + (slot - barWidth) / 2;
        double base = plot.bottom();
        for (int c = 0; c < ComponentCount; ++c) {
            const double h = toDouble(values[i].value[c]) / top * plot.height();
            if (h <= 0) continue;
            const QRectF bar(x, base - h, barWidth, h);
            p.fillRect(bar, componentColor(c));
            p.setPen(QPen(Qt::white, 0.5));
            p.drawRect(bar);
            base -= h;
        }
        p.setPen(Qt::black);
        p.drawText(QRectF(plot.left() + slot * i, plot.bottom() + 3, slot, fm.height()), Qt::AlignHCenter, labels.value(i));
    }

    // Legend, top of the stack first as the bars read.
    double y = plot.top();
    const double lx = plot.right() + 12;
    for (int c = ComponentCount - 1; c >= 0; --c) {
        p.fillRect(QRectF(lx, y + 2, 10, 10), componentColor(c));
        p.setPen(Qt::black);
        p.drawText(QRectF(lx + 14, y, legendWidth - 14, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QLatin1String(componentName(c)));
        y += 16;
    }
    p.restore();
}

}  // namespace kv::lx::report
