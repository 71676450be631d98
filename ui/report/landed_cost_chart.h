// The chart of the freight bill report: one stacked bar per purchase order,
// its landed cost split into cost, freight, charges, duty, insurance and
// excise, with a value axis and a legend; painted with QPainter on whatever
// device the report goes to.
#pragma once

#include <QList>
#include <QPainter>
#include <QRectF>
#include <QStringList>

#include "report_data.h"

namespace kv::lx::report {

// The fill of each component (legend and bars).
QColor componentColor(int component);

// Paints into area: labels[i] under bar i, values[i] stacked in Component order.
void paintLandedCostChart(QPainter& painter, const QRectF& area, const QString& title, const QStringList& labels,
                          const QList<Components>& values);

}  // namespace kv::lx::report
