// The About box (see about_box.h).
#include "about_box.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "kestav_session.h"
#include "message_service.h"

namespace kv::ui {

AboutBox::AboutBox(const QString& uiName, const QString& app, const QString& version, const QString& program,
                   KestavSession* session, const QIcon& icon, QWidget* parent)
    : QDialog(parent) {
    // The window title is "About " followed by the UI name given by the caller.
    setWindowTitle(QStringLiteral("About %1").arg(uiName));
    // text_ is what the label shows and text() answers; with a session, a fourth line adds the
    // company, the user and the session date in ISO form.
    text_ = QStringLiteral("%1\nApplication %2, version %3\nProgram %4").arg(uiName, app, version, program);
    if (session)
        text_ += QStringLiteral("\nCompany %1, user %2, session date %3")
                     .arg(session->companyId(), session->userId(), session->sessionDate().toString(Qt::ISODate));
    auto* picture = new QLabel(this);
    // A null icon leaves the picture label empty but still in the row, so the text keeps its
    // place.
    if (!icon.isNull()) picture->setPixmap(icon.pixmap(48, 48));
    auto* label = new QLabel(text_, this);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* row = new QHBoxLayout;
    row->addWidget(picture);
    // Stretch factor 1 gives the text label all extra width; the picture keeps its own size.
    row->addWidget(label, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addWidget(buttons);
}

int AboutBox::run(const QString& uiName, const QString& app, const QString& version, const QString& program,
                  KestavSession* session, const QIcon& icon, QWidget* parent) {
    // The box lives on the stack, so exec must finish, and the box close, before run returns its
    // result and the box is destroyed.
    AboutBox box(uiName, app, version, program, session, icon, parent);
    return MessageService::instance().exec(&box);
}

}  // namespace kv::ui
