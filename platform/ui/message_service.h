// The platform message service: every message box and every modal dialog of
// the UI components goes through it.  Normally it shows the window and runs
// its nested loop (QMessageBox / QDialog::exec).  Under a script (tests,
// unattended runs) it still shows the real window, then answers it with the
// next scripted answer from inside the window's own loop; with scripting on
// and no answer left it answers Cancel / Rejected at once and records that
// the window went unanswered.  Every window shown is recorded in the log.
// A message box with a Help button opens the help viewer (help_viewer.h) at
// its help file and context when Help is pressed, logged as kind "help"
// (title: the help file, text: the context, answer 1 when a page was shown),
// and is then shown again.
#pragma once

#include <QList>
#include <QMessageBox>
#include <QString>
#include <deque>
#include <functional>

class QDialog;
class QWidget;

namespace kv::ui {

class MessageService {
public:
    struct Shown {
        QString kind;   // "message", "help" or the dialog's class name
        QString title;
        QString text;
        int icon = 0;   // QMessageBox::Icon
        int answer = 0; // button or dialog result
        bool unanswered = false;
    };
    // Acts on a dialog while it is shown and answers its result (QDialog::Accepted ...).
    using DialogScript = std::function<int(QDialog*)>;

    static MessageService& instance();

    // A message box; answers the button chosen (QMessageBox::StandardButton).
    int message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                QMessageBox::StandardButton defaultButton = QMessageBox::NoButton, const QString& helpFile = {},
                int helpContext = 0);
    // A modal dialog; answers its result.
    int exec(QDialog* dialog);

    // ---- scripting
    void setScripted(bool on) { scripted_ = on; }
    bool scripted() const { return scripted_; }
    void answerMessage(QMessageBox::StandardButton button);
    void answerDialog(DialogScript script);
    // Called with every window right before it is answered (screenshots).
    void setShownHook(std::function<void(QWidget*)> hook) { hook_ = std::move(hook); }
    QList<Shown> takeLog();
    int pendingAnswers() const { return static_cast<int>(answers_.size()); }
    void reset();

private:
    struct Answer {
        bool isDialog = false;
        QMessageBox::StandardButton button = QMessageBox::NoButton;
        DialogScript script;
    };
    bool nextAnswer(bool dialog, Answer& out);
    bool scripted_ = false;
    std::deque<Answer> answers_;
    QList<Shown> log_;
    std::function<void(QWidget*)> hook_;
};

}  // namespace kv::ui
