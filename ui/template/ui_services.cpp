// Default bindings of the UI services (see ui_services.h): the platform's
// session error display and its message service.
#include "ui_services.h"

#include <QMessageBox>

#include "error_display.h"
#include "kestav_session.h"
#include "message_service.h"

namespace kv::tmpl {

namespace {

bool defaultShowSessionErrors(QObject* session) {
    auto* s = qobject_cast<kv::ui::KestavSession*>(session);
    // Anything other than a KestavSession, or one without an underlying session, answers false
    // without showing anything.
    return s && s->session() && kv::ui::errordisplay::show(s->session());
}

QMessageBox::Icon boxIcon(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Critical: return QMessageBox::Critical;
    case MessageIcon::Warning: return QMessageBox::Warning;
    case MessageIcon::Question: return QMessageBox::Question;
    case MessageIcon::Information: return QMessageBox::Information;
    case MessageIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

int defaultShowMessage(const MessageRequest& m) {
    // Builds the box's buttons from the request bits; a request with none of Ok, Cancel, Yes or No
    // gets Ok alone.
    QMessageBox::StandardButtons b;
    if (m.buttons & kBtnOk) b |= QMessageBox::Ok;
    if (m.buttons & kBtnCancel) b |= QMessageBox::Cancel;
    if (m.buttons & kBtnYes) b |= QMessageBox::Yes;
    if (m.buttons & kBtnNo) b |= QMessageBox::No;
    if (!b) b = QMessageBox::Ok;
    // Help is added after the Ok fallback, so a request for Help alone with a help file gives Ok
    // plus Help.
    if ((m.buttons & kBtnHelp) && !m.helpFile.isEmpty()) b |= QMessageBox::Help;  // no dead Help button
    QMessageBox::StandardButton def = QMessageBox::NoButton;
    // With several default bits set, No wins over Yes, Cancel and Ok: kBtnYes | kBtnNo makes No
    // the default; 0 leaves NoButton, the box's own choice.
    if (m.defaultButton & kBtnNo) def = QMessageBox::No;
    else if (m.defaultButton & kBtnYes) def = QMessageBox::Yes;
    else if (m.defaultButton & kBtnCancel) def = QMessageBox::Cancel;
    else if (m.defaultButton & kBtnOk) def = QMessageBox::Ok;
    // The pressed standard button is mapped back to its request bit; Help never arrives here as an
    // answer.
    switch (kv::ui::MessageService::instance().message(m.parent, boxIcon(m.icon), m.title, m.text, b, def,
                                                        m.helpFile, m.helpContext)) {
    case QMessageBox::Ok: return kBtnOk;
    case QMessageBox::Yes: return kBtnYes;
    case QMessageBox::No: return kBtnNo;
    case QMessageBox::Cancel: return kBtnCancel;
    default:
        // Closed without a button (an unanswered scripted box without
        // Cancel): the box's safe answer, Cancel or No when offered.
        return (m.buttons & kBtnCancel) ? kBtnCancel : (m.buttons & kBtnNo) ? kBtnNo : kBtnOk;
    }
}

UiServices makeDefaults() { return UiServices{defaultShowSessionErrors, defaultShowMessage}; }

}  // namespace

UiServices& uiServices() {
    // Built on the first call only; replacements a host or test assigns to its members stay until
    // resetUiServices.
    static UiServices services = makeDefaults();
    return services;
}

// Overwrites every member with the defaults, dropping all replacements at once.
void resetUiServices() { uiServices() = makeDefaults(); }

}  // namespace kv::tmpl
