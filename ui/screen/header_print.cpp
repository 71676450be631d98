// Print: the module's report screen, program "LX5000", launched for the bill
// on the screen in this screen's session (CreateFieldEdit).
#include "control.h"
#include "kestav/status.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kv_list.h"
#include "modal_ui_host.h"
#include "ui_error.h"

namespace kv::lx2000 {

namespace {
const QString kReportProgram = QStringLiteral("LX5000");
}

void KESTAVLX2000UICtrl::cmdPrint_Click() {
    try {
        QObject* self = this;
        CreateFieldEdit(&self, fecFreightNo->value().toString().trimmed());
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// Runs the report screen modally over the calling control's window with the
// key-value list FREIGHTNO=<bill>; the session resolves the program and adds
// its own handle, so the report works in this session.  Answers the FREIGHTNO
// the report returned, or an empty text.  A failure is passed on with what
// could not be done; the screen and its session stay as they are.
QString KESTAVLX2000UICtrl::CreateFieldEdit(QObject** pCallingUserControl, const QString& sFreightNo) {
    kv::ui::KestavReportLauncher launcher;
    try {
        if (!uiSession())
            throw kv::ui::UiError(KV_INVALID_ARGUMENT, QStringLiteral("CreateFieldEdit"),
                                  QStringLiteral("The screen is not open: open it before printing a freight bill."));
        const QString parameters = kv::ui::kvlist::pair(QStringLiteral("FREIGHTNO"), sFreightNo);
        launcher.Init(uiSession()->LaunchInfo(kReportProgram, parameters), ServerName());
        QWidget* over = pCallingUserControl && *pCallingUserControl ? qobject_cast<QWidget*>(*pCallingUserControl)
                                                                     : nullptr;
        const QString returned = launcher.RunModal(over ? over->window() : window());
        launcher.End();
        QString freightNo;
        if (kv::ui::kvlist::value(returned, QStringLiteral("FREIGHTNO"), freightNo) && !freightNo.trimmed().isEmpty())
            return freightNo;
        return QString();
    } catch (const kv::ui::UiError& e) {
        launcher.End();
        kv::ui::ErrorInfo info = e.info();
        info.description = QStringLiteral("The freight bill report (program %1) could not be shown: %2")
                               .arg(kReportProgram, e.description());
        throw kv::ui::UiError(info);
    } catch (...) {
        launcher.End();
        throw;
    }
}

}  // namespace kv::lx2000
