// The plugin object of KestavLX2000.so (see plugin.h).
#include "plugin.h"

#include "control.h"

namespace kv::lx2000 {

QWidget* KestavLX2000Plugin::createControl(const QString& programId, QWidget* parent) {
    if (programId.trimmed().compare(QLatin1String("LX2000"), Qt::CaseInsensitive) != 0) return nullptr;
    return new KESTAVLX2000UICtrl(parent);
}

QWidget* KestavLX2000Plugin::createControl(QWidget* parent) { return new KESTAVLX2000UICtrl(parent); }

}  // namespace kv::lx2000

// ---- modal use through the program registry (program_registry.h)

#include <QDialog>
#include <QVBoxLayout>
#include <cstring>

#include "kv_list.h"
#include "message_service.h"

// Runs the screen modally over parentWidget: parameters carry the session's
// object handle under "OBJECTHANDLE"; the return text is the control's
// ReturnValue.  The dialog ends when the screen closes.
extern "C" __attribute__((visibility("default"))) int kvUiProgramRun(const char* programId, const char* parameters,
                                                                      const char* server, void* parentWidget,
                                                                      char* result, size_t resultSize) {
    try {
        if (!programId || QString::fromUtf8(programId).trimmed().compare(QLatin1String("LX2000"), Qt::CaseInsensitive) != 0)
            return 1;
        QDialog dialog(static_cast<QWidget*>(parentWidget));
        auto* ctl = new kv::lx2000::KESTAVLX2000UICtrl(&dialog);
        QString handle;
        kv::ui::kvlist::value(QString::fromUtf8(parameters ? parameters : ""), QStringLiteral("OBJECTHANDLE"), handle);
        ctl->setObjectHandle(handle);
        ctl->setServerName(QString::fromUtf8(server ? server : ""));
        dialog.setWindowTitle(ctl->UIName());
        dialog.setWindowIcon(ctl->UIIcon());
        auto* layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(ctl);
        QObject::connect(ctl, &kv::tmpl::KestavUiShell::OnUIAppClosed, &dialog, &QDialog::accept);
        kv::ui::MessageService::instance().exec(&dialog);
        if (ctl->UIAppIsOpen() && ctl->QueryCloseUIApp()) ctl->CloseUIApp();
        const QByteArray text = ctl->ReturnValue().toUtf8();
        if (result && resultSize > 0) {
            const size_t n = std::min(resultSize - 1, static_cast<size_t>(text.size()));
            std::memcpy(result, text.constData(), n);
            result[n] = '\0';
        }
        return 0;
    } catch (...) {
        return 2;  // nothing escapes a C entry point
    }
}
