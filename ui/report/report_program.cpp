// The report program "LX5000" as a UI program library (program_registry.h):
// kvUiProgramRun opens a session from its parameters, reads the bill and
// shows the preview modally; it answers the key-value list FREIGHTNO=<bill>.
//
// Parameters (a key-value list, kv_list.h): FREIGHTNO, the bill to report
// (without it the program asks for the bill with the freight bill finder),
// and the keys of the caller's object handle (SITE, COMPANY, USER and the
// SESSION token under which the caller shares its signed-on session), since
// the report works on the same company as the screen that launched it.
#include <QDate>
#include <algorithm>
#include <cstring>
#include <memory>

#include "kestav_session.h"
#include "kv_list.h"
#include "message_service.h"
#include "view_finder.h"
#include "report_data.h"
#include "report_output.h"
#include "ui_error.h"

namespace {

int answer(const QString& text, char* result, size_t size) {
    const QByteArray t = text.toUtf8();
    if (!result || size == 0) return 0;
    const size_t n = std::min(size - 1, size_t(t.size()));
    std::memcpy(result, t.constData(), n);
    result[n] = '\0';
    return 0;
}

// The bill to report, chosen in the freight bill finder; empty when the
// user closed it without choosing.
QString chooseBill(kv::ui::KestavDBLink& link, QWidget* parent) {
    kv::ui::ViewFinder finder;
    finder.viewId = QStringLiteral("LX0300");
    finder.displayFieldIds = {1, 3, 2};
    finder.searchFieldIds = {1, 3};
    finder.returnFieldIds = 1;
    kv::ui::FinderDialog dialog(finder, link.session(), link.link(), QVariant(), parent);
    if (kv::ui::MessageService::instance().exec(&dialog) != QDialog::Accepted || dialog.result().isEmpty()) return {};
    return dialog.result().first().toString().trimmed();
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int kvUiProgramRun(const char* programId, const char* parameters,
                                                                    const char* server, void* parentWidget,
                                                                    char* result, size_t resultSize) {
    using namespace kv::ui;
    try {
        const QString params = QString::fromUtf8(parameters ? parameters : "");
        QString freightNo;
        kvlist::value(params, QStringLiteral("FREIGHTNO"), freightNo);
        freightNo = freightNo.trimmed();
        KestavSessionMgr mgr;
        mgr.Open(params, QStringLiteral("LX"), QStringLiteral("55A"), QString::fromUtf8(programId ? programId : "LX5000"),
                 QString::fromUtf8(server ? server : ""));
        std::unique_ptr<KestavDBLink> link(mgr.OpenDBLink(1, 0));
        auto* parent = static_cast<QWidget*>(parentWidget);
        if (freightNo.isEmpty()) freightNo = chooseBill(*link, parent);
        kv::lx::report::ReportData data;
        if (freightNo.isEmpty() || !kv::lx::report::readReport(*link, freightNo, data)) {
            if (!freightNo.isEmpty())
                MessageService::instance().message(parent, QMessageBox::Warning, QStringLiteral("Freight bill report"),
                                                   QStringLiteral("There is no freight bill %1. Choose a stored bill.").arg(freightNo));
            link.reset();  // before the session that owns it closes
            mgr.Close();
            return answer(QString(), result, resultSize);
        }
        kv::lx::report::showReportPreview(data, parent, mgr.Session()->sessionDate());
        link.reset();
        mgr.Close();
        return answer(kvlist::pair(QStringLiteral("FREIGHTNO"), freightNo), result, resultSize);
    } catch (const UiError& e) {
        return e.number() ? e.number() : 1;
    } catch (const std::exception&) {
        return 1;
    }
}
