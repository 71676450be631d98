// The profile maintenance program "AS8001": a dialog that lists the site's
// customization profiles and creates a new one.  Registered with the program
// registry when libkestavui loads, so that a UI starts it through its
// session's launch information and the modal UI host.
//
// Parameters (key-value list): the caller's entries (SUPPRESS_CUSTOMIZE=YES
// from a Customize box: this program has no Customize box of its own) and the
// session's object handle that KestavSession::LaunchInfo appends.
// Return text: "PROFILEID=<new ID>\n" when a profile was created, empty
// otherwise.  Creating profiles needs the administrator right ("**ADMIN**")
// in the session's company; without it the program says so and returns
// nothing.
#pragma once

#include <QDialog>

#include "program_registry.h"

class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace kv::ui {

inline constexpr const char* kProfileMaintenanceProgram = "AS8001";

class ProfileMaintenanceDialog : public QDialog {
    Q_OBJECT
public:
    ProfileMaintenanceDialog(const QString& siteDir, QWidget* parent = nullptr);

    // Creates the profile typed; false (after telling the user why) when the
    // site refused it.  On success the dialog is accepted.
    Q_INVOKABLE bool CreateProfile();
    QString profileId() const { return created_; }

    QLineEdit* idBox() const { return id_; }
    QLineEdit* descriptionBox() const { return description_; }
    QTreeWidget* list() const { return list_; }

private:
    void fill();
    QString siteDir_;
    QString created_;
    QTreeWidget* list_;
    QLineEdit* id_;
    QLineEdit* description_;
    QPushButton* create_;
};

// The program's entry as the registry runs it.
QString runProfileMaintenance(const UiLaunch& launch, const QString& server, QWidget* parent);

}  // namespace kv::ui
