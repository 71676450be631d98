// Customization profiles: the Customize box (form KESTAVUICustomizeBox) and
// the application of the stored customization to the UI.
//
// An administrator hides controls of a UI for a profile (a group of users).
// The session stores, per profile ID and UI name ("Veltran"), the names of
// the controls to hide (KestavSession::ProfileCustomization / SaveCustomization).
// The UI applies the signed-on user's list when its application part opens
// and whenever the box closes (applySavedCustomizations); the box edits the
// list of one working profile and can save it for further profiles in one
// call.  A control is hidden through its customization flags
// (KESTAVCustCtl::setVisibleFlag / setEnabledFlag), so that the other
// requesters of KESTAVControl keep their say.
//
// Use from the UI control (the shell):
//   InitCollections:  addCustomizableControls(appControls, custCtls)
//   opening:          applySavedCustomizations(target)
//   File > Customize: workingProfile = customizeBox(target, workingProfile)
//                     (only while the application part is open and the user
//                     holds "**ADMIN**"; the shell checks that)
//   closing:          workingProfile.clear()
// All failures are shown through the template's general error handler and
// swallowed: customization never stops the UI.
#ifndef KV_TMPL_CUSTOMIZE_BOX_H
#define KV_TMPL_CUSTOMIZE_BOX_H

#include <QDialog>
#include <QPointer>

#include "kestav_collections.h"
#include "resource_library.h"
#include "ui_services.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace kv::ui {
class KestavSession;
}

namespace kv::tmpl {

inline constexpr const char* kCustomizeUiName = "Veltran";     // the key the lists are stored under
inline constexpr const char* kProfileMaintenanceId = "AS8001"; // creates profiles
inline constexpr int kCustomizeHelpContext = 150;
inline constexpr int kNoResourcesHelpContext = 10000;

// What customization needs from the UI control.
struct CustomizeTarget {
    KESTAVCustCtls* controls = nullptr;           // the customizable controls (mCustomCtls)
    kv::ui::KestavSession* session = nullptr;     // the open session
    QObject* uiControl = nullptr;                 // for the error handler (splash screen); when a
                                                  // widget, its window owns the box
    const kv::ui::ResourceLibrary* common = nullptr;  // the common template library (texts 2201-2212)
    QString helpFile;                             // the application's help file
    QString serverName;                           // the UI control's ServerName
    QString programId = QStringLiteral("LX2000"); // this UI's program ID
    QString uiName = QString::fromLatin1(kCustomizeUiName);
    QPointer<QWidget> closeButton;                // takes the focus when the focused control went
};

// Whether a control of the UI may be hidden by customization: every control
// but menus, the Close button ("APP_Close_Button"), tab controls, lines,
// scroll bars, and the structural containers (splitters, stacked widgets,
// scroll areas); non-widgets (data sources, timers) are not controls here.
bool isCustomizable(const QObject* ctl);
// Adds the customizable controls of `all` to `custom`, in order.
void addCustomizableControls(KESTAVControls& all, KESTAVCustCtls& custom);

// Shows the Customize box modally and applies the stored customization
// afterwards, whatever closed the box.  Answers the working profile to keep
// for the next opening (the one given when the box could not be shown).
QString customizeBox(const CustomizeTarget& target, const QString& workingProfileId);

// Makes every customizable control visible and enabled, then hides those the
// signed-on user's profile lists.  A listed name the UI no longer has is
// reported (shown) and skipped.
void applySavedCustomizations(const CustomizeTarget& target);

class KESTAVUICustomizeBox : public QDialog {
    Q_OBJECT
    Q_PROPERTY(QString WorkingProfileID READ workingProfileId)
public:
    explicit KESTAVUICustomizeBox(QWidget* owner = nullptr);
    ~KESTAVUICustomizeBox() override;

    // Loads the texts and the layout, fills the lists and the tree and shows
    // the working profile; false (after telling the user) when the box
    // cannot be shown.
    bool SetupForm(const CustomizeTarget& target, const QString& workingProfileId);
    QString workingProfileId() const { return workingProfile_; }

    // The box's controls, by their form names (tests and macros reach them
    // by objectName too).
    QLabel* lblWorking() const { return lblWorking_; }
    QComboBox* cboWorkingProfile() const { return cboWorkingProfile_; }
    QToolButton* cmdNewProfile() const { return cmdNewProfile_; }
    QLabel* lblDescription() const { return lblDescription_; }
    QLineEdit* txtWPDesc() const { return txtWPDesc_; }
    QLabel* lblShow() const { return lblShow_; }
    QTreeWidget* tvwShow() const { return tvwShow_; }
    QLabel* lblOtherProfiles() const { return lblOtherProfiles_; }
    QListWidget* lvwOtherProfiles() const { return lvwOtherProfiles_; }
    QPushButton* cmdOK() const { return cmdOK_; }
    QPushButton* cmdCancel() const { return cmdCancel_; }
    QPushButton* cmdSave() const { return cmdSave_; }

    // The buttons' actions, as a click runs them.
    Q_INVOKABLE void ChooseWorkingProfile(const QString& profileId);
    Q_INVOKABLE void NewProfile();
    Q_INVOKABLE void Save();
    Q_INVOKABLE void OK();

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    QString text(int id) const;
    QString header() const;
    void message(MessageIcon icon, const QString& title, const QString& text, int helpContext) const;
    void report(const std::exception& e) const;
    void fillProfileLists();
    void showWorkingProfile();
    void setEditing(bool on);
    void nodeChanged(QTreeWidgetItem* node);
    void release();
    QListWidgetItem* otherProfileItem(const QString& id) const;

    QLabel* lblWorking_;
    QComboBox* cboWorkingProfile_;
    QToolButton* cmdNewProfile_;
    QLabel* lblDescription_;
    QLineEdit* txtWPDesc_;
    QLabel* lblShow_;
    QTreeWidget* tvwShow_;
    QLabel* lblOtherProfiles_;
    QListWidget* lvwOtherProfiles_;
    QPushButton* cmdOK_;
    QPushButton* cmdCancel_;
    QPushButton* cmdSave_;

    CustomizeTarget target_;
    QString workingProfile_;
    QString workingDescription_;
    bool filling_ = false;
};

}  // namespace kv::tmpl

#endif
