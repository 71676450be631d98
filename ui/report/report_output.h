// Where the freight bill report goes: a PDF file (also without a window,
// for lxadmin report), or the preview window with Print and Save as PDF.
#pragma once

#include <QDate>
#include <QString>

#include "report_data.h"

class QWidget;

namespace kv::lx::report {

// Writes the report as a PDF file; false with why set when the file cannot
// be written.
bool writeReportPdf(const ReportData& data, const QString& file, const QDate& printed, QString* why);

// The preview window, modal over parent: the pages as they print, Print
// (the print dialog) and Save as PDF (a file dialog, then writeReportPdf).
void showReportPreview(const ReportData& data, QWidget* parent, const QDate& printed);

}  // namespace kv::lx::report
