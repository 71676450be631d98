// lxadmin report DIR COMPANY FREIGHTNO --pdf FILE: writes the freight bill
// report (program LX5000) as a PDF file without a window, the same pages the
// preview prints, as ADMIN or as --user NAME.  Qt draws offscreen (QT_QPA_PLATFORM=offscreen
// unless the caller chose a platform).
#include <QGuiApplication>
#include <iostream>
#include <memory>

#include "commands.h"
#include "company_db.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "report_data.h"
#include "report_output.h"
#include "ui_error.h"

namespace lxadmin {

int reportBill(const Invocation& inv) {
    const std::string company = upper(inv.operands.at(0));
    const QString freightNo = QString::fromStdString(inv.operands.at(1));
    const QString file = QString::fromStdString(inv.options.at("--pdf"));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes about the environment (no runtime folder, no screen) are no
    // concern of a command that only writes a file; its errors still show.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtCriticalMsg || type == QtFatalMsg) std::cerr << "lxadmin: " << text.toStdString() << "\n";
    });
    int argc = 1;
    char name[] = "lxadmin";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);

    KvSession* raw = nullptr;
    const kv::site::Outcome signedOn = signOnAdmin(inv.site, company, raw, commandUser(inv));
    if (!signedOn.ok()) return finish(signedOn, "");
    try {
        kv::ui::KestavSession session(raw, QString::fromStdString(inv.site), true);
        std::unique_ptr<kv::ui::KestavDBLink> link(session.OpenDBLink(1, 0));
        kv::lx::report::ReportData data;
        if (!kv::lx::report::readReport(*link, freightNo, data)) {
            std::cerr << "lxadmin: Freight bill " << freightNo.toStdString() << " does not exist.\n";
            return kExitRefused;
        }
        QString why;
        if (!kv::lx::report::writeReportPdf(data, file, session.sessionDate(), &why)) {
            std::cerr << "lxadmin: " << why.toStdString() << "\n";
            return kExitRefused;
        }
        std::cout << "Freight bill " << freightNo.toStdString() << ": report written to " << file.toStdString() << "\n";
        return kExitOk;
    } catch (const kv::ui::UiError& e) {
        std::cerr << "lxadmin: " << e.description().toStdString() << "\n";
        return kExitRefused;
    }
}

}  // namespace lxadmin
