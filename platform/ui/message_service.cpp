// The message service (see message_service.h).
#include "message_service.h"

#include "help_viewer.h"

#include <QAbstractButton>
#include <QDialog>
#include <QTimer>

namespace kv::ui {

// The single service is built on the first call and shared by every caller.
MessageService& MessageService::instance() {
    static MessageService service;
    return service;
}

void MessageService::answerMessage(QMessageBox::StandardButton button) {
    // Answers are queued in order; message answers and dialog answers share one queue.
    answers_.push_back({false, button, {}});
}

void MessageService::answerDialog(DialogScript script) { answers_.push_back({true, QMessageBox::NoButton, std::move(script)}); }

QList<MessageService::Shown> MessageService::takeLog() {
    QList<Shown> out;
    out.swap(log_);
    return out;
}

void MessageService::reset() {
    answers_.clear();
    log_.clear();
    hook_ = nullptr;
    scripted_ = false;
}

bool MessageService::nextAnswer(bool dialog, Answer& out) {
    // An answer of the other kind at the front is not consumed; the window then goes unanswered
    // and the queue stays as it was.
    if (answers_.empty() || answers_.front().isDialog != dialog) return false;
    out = std::move(answers_.front());
    answers_.pop_front();
    return true;
}

int MessageService::message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
                            QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
                            const QString& helpFile, int helpContext) {
    QMessageBox box(icon, title, text, buttons, parent);
    if (defaultButton != QMessageBox::NoButton) box.setDefaultButton(defaultButton);
    if (!helpFile.isEmpty()) box.setProperty("helpFile", helpFile);
    box.setProperty("helpContext", helpContext);
    // Help closes a QMessageBox like any button: the help viewer opens at the
    // box's context and the box is shown again until another button answers.
    for (;;) {
        Shown shown{QStringLiteral("message"), title, text, static_cast<int>(icon), 0, false};
        if (scripted_) {
            Answer a;
            if (!nextAnswer(false, a)) {
                shown.unanswered = true;
                // Cancel when the box offers it, else NoButton (0).
                shown.answer = buttons.testFlag(QMessageBox::Cancel) ? QMessageBox::Cancel : QMessageBox::NoButton;
                log_.append(shown);
                return shown.answer;
            }
            // The timer fires inside exec's nested loop; the box is captured by reference because
            // it lives until this function returns. A scripted button the box lacks ends it
            // through done() with that button's value as the result.
            QTimer::singleShot(0, &box, [&box, a, this] {
                if (hook_) hook_(&box);
                if (QAbstractButton* b = box.button(a.button)) b->click();
                else box.done(a.button);
            });
        }
        box.exec();
        const QMessageBox::StandardButton clicked = box.standardButton(box.clickedButton());
        // When done() closed the box, no button was clicked, so the result carries the scripted
        // value.
        shown.answer = clicked != QMessageBox::NoButton ? clicked : box.result();
        log_.append(shown);
        // After Help the loop shows the box again, logs it again and, under a script, takes
        // another answer.
        if (shown.answer != QMessageBox::Help) return shown.answer;
        const bool opened = help::show(helpFile, helpContext, &box);
        // The help entry's answer is 1 when the viewer showed a page; when it did not, the entry
        // is marked unanswered.
        log_.append(Shown{QStringLiteral("help"), helpFile, QString::number(helpContext), 0, opened ? 1 : 0, !opened});
    }
}

int MessageService::exec(QDialog* dialog) {
    Shown shown{QString::fromLatin1(dialog->metaObject()->className()), dialog->windowTitle(), QString(), 0, 0, false};
    if (scripted_) {
        Answer a;
        if (!nextAnswer(true, a)) {
            shown.unanswered = true;
            shown.answer = QDialog::Rejected;
            log_.append(shown);
            return QDialog::Rejected;
        }
        // With the dialog as the timer's context, the script does not run if the dialog is
        // destroyed first.
        QTimer::singleShot(0, dialog, [dialog, a, this] {
            if (hook_) hook_(dialog);
            // A dialog answer with no script rejects the dialog.
            const int result = a.script ? a.script(dialog) : QDialog::Rejected;
            // A script may close the dialog itself, and then its own result stands.
            if (dialog->isVisible()) dialog->done(result);
        });
    }
    shown.answer = dialog->exec();
    log_.append(shown);
    return shown.answer;
}

}  // namespace kv::ui
