// Writing and previewing the freight bill report (see report_output.h).
#include "report_output.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QToolBar>

#include "report_painter.h"

namespace kv::lx::report {

// Opens the file before painting, so an unwritable path fails without painting anything; why may
// be null, and then only the false result reports the failure.
bool writeReportPdf(const ReportData& data, const QString& file, const QDate& printed, QString* why) {
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly)) {
        if (why) *why = QStringLiteral("%1 cannot be written: %2").arg(file, out.errorString());
        return false;
    }
    {
        // The writer lives in an inner scope so that it is destroyed, and finishes writing the PDF
        // into out, before the file is closed and checked.
        QPdfWriter pdf(&out);
        pdf.setResolution(300);
        pdf.setTitle(QStringLiteral("Freight bill %1").arg(data.bill.number()));
        pdf.setCreator(QStringLiteral("Veltran LX5000"));
        paintReport(data, pdf, printed);
    }
    out.close();
    // Errors from flushing the written data can appear only at close, so the device's error is
    // checked again after close.
    if (out.error() != QFileDevice::NoError) {
        if (why) *why = QStringLiteral("%1 cannot be written: %2").arg(file, out.errorString());
        return false;
    }
    return true;
}

void showReportPreview(const ReportData& data, QWidget* parent, const QDate& printed) {
    QPrinter printer(QPrinter::HighResolution);
    QPrintPreviewDialog preview(&printer, parent);
    preview.setWindowTitle(QStringLiteral("Freight bill %1 - LX5000").arg(data.bill.number()));
    // The lambda holds data by reference; this is sound only because preview.exec() blocks until
    // the dialog closes. paintReport runs on each paintRequested, which covers both the preview
    // pages and Print.
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&data, printed](QPrinter* p) { paintReport(data, *p, printed); });
    // The Save as PDF action is added only when the dialog has a QToolBar child; without one, the
    // window offers Print only.
    if (QToolBar* bar = preview.findChild<QToolBar*>()) {
        QAction* save = bar->addAction(QStringLiteral("Save as PDF"));
        save->setObjectName(QStringLiteral("actSaveAsPdf"));
        QObject::connect(save, &QAction::triggered, &preview, [&preview, &data, printed] {
            const QString file = QFileDialog::getSaveFileName(&preview, QStringLiteral("Save as PDF"),
                                                              data.bill.number() + QStringLiteral(".pdf"),
                                                              QStringLiteral("PDF files (*.pdf)"));
            // An empty name means the file dialog was cancelled, so nothing is written and no
            // warning is shown.
            if (file.isEmpty()) return;
            QString why;
            if (!writeReportPdf(data, file, printed, &why))
                QMessageBox::warning(&preview, QStringLiteral("Save as PDF"), why);
        });
    }
    preview.exec();
}

}  // namespace kv::lx::report
