// The platform services the template's error handlers and boxes rely on: the
// session error display and message boxes.  The defaults are the platform's
// own components: the error display (platform/ui/error_display.h) over a
// KestavSession, and the message service (platform/ui/message_service.h),
// which scripts and tests answer and whose Help button opens the help viewer
// at the message's help file and context.  A host may replace a member.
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
    kBtnHelp = 16,  // offered with a help file: opens the help viewer at helpFile / helpContext; never an answer
};

struct MessageRequest {
    QString text;
    QString title;
    MessageIcon icon = MessageIcon::None;
    int buttons = kBtnOk;
    int defaultButton = 0;  // the button Enter presses; 0: the box's own choice
    QString helpFile;
    int helpContext = 0;
    QWidget* parent = nullptr;
};

struct UiServices {
    // Shows the errors pending in a session (a KestavSession) and clears
    // them; answers whether it showed any.
    std::function<bool(QObject* session)> showSessionErrors;
    // Shows a message and answers the button pressed (never kBtnHelp).
    std::function<int(const MessageRequest&)> showMessage;
};

// The process's services; a host or a test replaces members.
UiServices& uiServices();
void resetUiServices();

}  // namespace kv::tmpl

#endif
