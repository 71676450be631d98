// Signing on (see sign_on.h).
#include "sign_on.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "kestav/status.h"
#include "message_service.h"
#include "ui_error.h"

namespace kv::desk {

using kv::ui::UiError;

// Company and user are sent trimmed and upper-cased, the site unchanged, an empty password as
// null; success needs status 0 and a session, else why gets the library's last sign-on error, or
// the status when that is empty.
KvSession* signOn(const SignOnValues& v, const QString& password, QString& why) {
    KvSession* s = nullptr;
    const QByteArray pw = password.toUtf8();
    const KvStatus st = kvSignOn(v.site.toLocal8Bit().constData(), v.company.trimmed().toUpper().toLatin1().constData(),
                                 v.user.trimmed().toUpper().toLatin1().constData(), pw.isEmpty() ? nullptr : pw.constData(), &s);
    if (st == 0 && s) return s;
    why = QString::fromUtf8(kvLastSignOnError());
    if (why.isEmpty()) why = QStringLiteral("The sign-on was refused (status %1).").arg(st);
    return nullptr;
}

KvSession* signOnDesktop(SignOnValues& values, bool interactive) {
    QString password = qEnvironmentVariable("KESTAV_PASSWORD");
    // Read once and removed from the environment, so processes started later do not inherit it.
    qunsetenv("KESTAV_PASSWORD");
    if (values.site.isEmpty()) values.site = qEnvironmentVariable("KESTAV_SITE");
    QString why;
    // With all three values given the sign-on is tried without a dialog; otherwise why says what
    // is missing.
    const bool complete = !values.site.isEmpty() && !values.company.isEmpty() && !values.user.isEmpty();
    if (complete) {
        if (KvSession* s = signOn(values, password, why)) return s;
    } else {
        why = QStringLiteral("Give the site (--site or KESTAV_SITE), the company (--company) and the user (--user).");
    }
    // Without a user to ask, the first refusal ends the run.
    if (!interactive) throw UiError(KV_NO_RIGHT, QStringLiteral("lxdesk"), why);
    SignOnDialog dialog(values);
    // The refusal is shown only when a sign-on was actually tried, not for missing values.
    if (complete) dialog.setRefusal(why);
    // Loops until a sign-on succeeds or the dialog is cancelled; values takes what was typed, so
    // the caller sees the site the session was made for.
    for (;;) {
        if (kv::ui::MessageService::instance().exec(&dialog) != QDialog::Accepted)
            throw UiError(KV_NO_RIGHT, QStringLiteral("lxdesk"), QStringLiteral("The sign-on was cancelled."));
        values = dialog.values();
        if (KvSession* s = signOn(values, dialog.password(), why)) return s;
        dialog.setRefusal(why);
    }
}

SignOnDialog::SignOnDialog(const SignOnValues& values, QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Sign on"));
    site_ = new QLineEdit(values.site, this);
    company_ = new QLineEdit(values.company, this);
    user_ = new QLineEdit(values.user, this);
    password_ = new QLineEdit(this);
    password_->setEchoMode(QLineEdit::Password);
    password_->setPlaceholderText(tr("only when the user has one"));
    refusal_ = new QLabel(this);
    refusal_->setWordWrap(true);
    refusal_->setStyleSheet(QStringLiteral("color: #a00000"));
    refusal_->hide();

    auto* browse = new QToolButton(this);
    browse->setText(QStringLiteral("..."));
    browse->setToolTip(tr("Choose the site folder"));
    // Cancelling the folder dialog leaves the site text unchanged.
    connect(browse, &QToolButton::clicked, this, [this] {
        const QString dir = QFileDialog::getExistingDirectory(this, tr("Site folder"), site_->text());
        if (!dir.isEmpty()) site_->setText(dir);
    });
    auto* siteRow = new QHBoxLayout;
    siteRow->addWidget(site_);
    siteRow->addWidget(browse);

    auto* form = new QFormLayout;
    form->addRow(tr("&Site:"), siteRow);
    form->addRow(tr("&Company:"), company_);
    form->addRow(tr("&User:"), user_);
    form->addRow(tr("&Password:"), password_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(refusal_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    // The first field still to fill gets the focus.
    QLineEdit* first = password_;
    // The first empty field among site, company and user gets the focus; when all are filled, the
    // password does.
    for (QLineEdit* e : {site_, company_, user_})
        if (e->text().isEmpty()) {
            first = e;
            break;
        }
    first->setFocus();
}

SignOnValues SignOnDialog::values() const {
    // Fields are trimmed here; the password is kept as typed.
    return {site_->text().trimmed(), company_->text().trimmed(), user_->text().trimmed()};
}

QString SignOnDialog::password() const { return password_->text(); }

void SignOnDialog::setRefusal(const QString& text) {
    refusal_->setText(text);
    // An empty text hides the label again; the password is cleared for each new try.
    refusal_->setVisible(!text.isEmpty());
    password_->clear();
}

}  // namespace kv::desk
