// Paints the freight bill report onto a paged device (a printer, a print
// preview or a PDF writer), A4 landscape:
//   page 1   the bill's header, its charges with their vendors, its orders
//            with their totals and the bill's total, and the chart of each
//            order's landed cost by component
//   then     every line of every order with each landed-cost figure, a total
//            per order and for the bill
//   last     for a posted bill, the documents posting created
// Every page carries the bill in its head and the page number at its foot.
#pragma once

#include <QDate>
#include <QPagedPaintDevice>

#include "report_data.h"

namespace kv::lx::report {

// Sets the device's page layout (A4 landscape, 10 mm margins) and paints.
void paintReport(const ReportData& data, QPagedPaintDevice& device, const QDate& printed);

}  // namespace kv::lx::report
