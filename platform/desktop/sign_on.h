// Signing on to the desktop: site, company and user from the command line
// (or KESTAV_SITE), the password from KESTAV_PASSWORD or the sign-on dialog,
// never from the command line.  The refusals are the platform's own texts.
#pragma once

#include <QDialog>
#include <QString>

#include "kestav/session.h"

class QLabel;
class QLineEdit;

namespace kv::desk {

struct SignOnValues {
    QString site, company, user;
};

// Signs on; nullptr with why set when the platform refuses.
KvSession* signOn(const SignOnValues& values, const QString& password, QString& why);

// Signs on with the values given and the password of KESTAV_PASSWORD (read
// once and removed from the environment, so that programs started later do
// not inherit it).  interactive: the dialog asks for what is missing or was
// refused, until the user signs on or cancels.  Otherwise a refusal or a
// missing value is thrown as UiError.
KvSession* signOnDesktop(SignOnValues& values, bool interactive);

class SignOnDialog : public QDialog {
    Q_OBJECT
public:
    explicit SignOnDialog(const SignOnValues& values, QWidget* parent = nullptr);
    SignOnValues values() const;
    QString password() const;
    // The reason of the last refusal, shown above the fields.
    void setRefusal(const QString& text);

private:
    QLineEdit* site_;
    QLineEdit* company_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* refusal_;
};

}  // namespace kv::desk
