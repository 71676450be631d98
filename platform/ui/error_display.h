// The session error display: a window listing the errors pending in a
// session (severity, number, text, source), each message in full (wrapped),
// a message without a number of its own with none.  Showing it clears the
// list.  An error reported without any pending is shown in a message box
// whose text is the error's description alone, its number in the title.
#pragma once

#include <QDialog>

#include "kestav/session.h"

class QTreeWidget;

namespace kv::ui {

class ErrorDisplayDialog : public QDialog {
    Q_OBJECT
public:
    ErrorDisplayDialog(KvSession* session, QWidget* parent);
    QTreeWidget* list() const { return list_; }

private:
    QTreeWidget* list_;
};

namespace errordisplay {
// Shows the pending errors of session, if any, through the message service
// and clears them; answers whether it showed any.
bool show(KvSession* session, QWidget* parent = nullptr);
QString severityText(int severity);
// The title of a box that reports one error: title and the error's number
// ("Error 1036"); title alone for number 0.
QString errorTitle(const QString& title, int number);
}  // namespace errordisplay

}  // namespace kv::ui

namespace kv::ui {
class UiError;
// Reports a failure to the user: the session's pending errors through the
// error display, or, when none are pending, the error's description in a
// message box.
void reportError(const UiError& error, KvSession* session, QWidget* parent);
}  // namespace kv::ui
