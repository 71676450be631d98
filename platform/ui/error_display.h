// The session error display: a window listing the errors pending in a
// session (severity, number, text, source).  Showing it clears the list.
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
}  // namespace errordisplay

}  // namespace kv::ui

namespace kv::ui {
class UiError;
// Reports a failure to the user: the session's pending errors through the
// error display, or, when none are pending, the error's description in a
// message box.
void reportError(const UiError& error, KvSession* session, QWidget* parent);
}  // namespace kv::ui
