// The About box: the UI's name and icon, the application, its version and
// program ID, the company and the user of the session, run modally through
// the message service.
#pragma once

#include <QDialog>
#include <QIcon>

namespace kv::ui {

class KestavSession;

class AboutBox : public QDialog {
    Q_OBJECT
public:
    AboutBox(const QString& uiName, const QString& app, const QString& version, const QString& program,
             KestavSession* session, const QIcon& icon, QWidget* parent);
    QString text() const { return text_; }
    // Shows the box modally; answers the dialog's result.
    static int run(const QString& uiName, const QString& app, const QString& version, const QString& program,
                   KestavSession* session, const QIcon& icon, QWidget* parent);

private:
    QString text_;
};

}  // namespace kv::ui
