// Default bindings of the UI services (see ui_services.h).
#include "ui_services.h"

#include <QMessageBox>
#include <QMetaObject>
#include <QObject>

namespace kv::tmpl {

namespace {

bool defaultShowSessionErrors(QObject* session) {
    if (!session || session->metaObject()->indexOfMethod("ShowPendingErrors()") < 0) return false;
    bool shown = false;
    QMetaObject::invokeMethod(session, "ShowPendingErrors", Qt::DirectConnection, Q_RETURN_ARG(bool, shown));
    return shown;
}

int defaultShowMessage(const MessageRequest& m) {
    QMessageBox box(m.parent);
    box.setWindowTitle(m.title);
    box.setText(m.text);
    switch (m.icon) {
    case MessageIcon::Critical: box.setIcon(QMessageBox::Critical); break;
    case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MessageIcon::None: break;
    }
    QMessageBox::StandardButtons b;
    if (m.buttons & kBtnOk) b |= QMessageBox::Ok;
    if (m.buttons & kBtnCancel) b |= QMessageBox::Cancel;
    if (m.buttons & kBtnYes) b |= QMessageBox::Yes;
    if (m.buttons & kBtnNo) b |= QMessageBox::No;
    if ((m.buttons & kBtnHelp) && !m.helpFile.isEmpty()) b |= QMessageBox::Help;
    box.setStandardButtons(b ? b : QMessageBox::Ok);
    for (;;) {
        switch (box.exec()) {
        case QMessageBox::Cancel: return kBtnCancel;
        case QMessageBox::Yes: return kBtnYes;
        case QMessageBox::No: return kBtnNo;
        case QMessageBox::Help: continue;  // the help viewer is the platform's; the question stays open
        default: return kBtnOk;
        }
    }
}

UiServices makeDefaults() { return UiServices{defaultShowSessionErrors, defaultShowMessage}; }

}  // namespace

UiServices& uiServices() {
    static UiServices services = makeDefaults();
    return services;
}

void resetUiServices() { uiServices() = makeDefaults(); }

}  // namespace kv::tmpl
