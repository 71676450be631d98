// The platform services the template's error handlers rely on: the session
// error display and message boxes.  They are hooks so that the control binds
// them to the platform's components and tests answer them by script; the
// defaults call the session late-bound and show a QMessageBox.
#ifndef KV_TMPL_UI_SERVICES_H
#define KV_TMPL_UI_SERVICES_H

#include <QString>
#include <functional>

class QObject;
class QWidget;

namespace kv::tmpl {

enum class MessageIcon { None, Critical, Warning, Question, Information };

// Buttons as bits; the answer is the bit of the button pressed.
enum MessageButton : int {
    kBtnOk = 1,
    kBtnCancel = 2,
    kBtnYes = 4,
    kBtnNo = 8,
    kBtnHelp = 16,  // offered when the message has a help file; never an answer
};

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    int buttons = kBtnOk;
    QString helpFile;
    int helpContext = 0;
    QWidget* parent = nullptr;
};

struct UiServices {
    // Shows the errors pending in a session; answers whether it showed any.
    // Default: the session's invokable "ShowPendingErrors" when it has one.
    std::function<bool(QObject* session)> showSessionErrors;
    // Shows a message and answers the button pressed.  Default: a modal QMessageBox.
    std::function<int(const MessageRequest&)> showMessage;
};

// The process's services; a host or a test replaces members.
UiServices& uiServices();
void resetUiServices();

}  // namespace kv::tmpl

#endif
