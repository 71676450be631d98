// KestavUiShell: the shell every embeddable UI control shares.  It publishes
// the control's automation interface and events to the host (late-bound,
// through the meta-object system), opens the application part with a session
// and closes it again while the widget stays alive, shows the closed-UI part
// in its place while it is closed, and offers the File and Help menus, the
// pop-up menu, import, export, help and the About box.  It knows nothing of a
// particular screen: the screen derives from it, creates its controls,
// registers them (addControl) and answers the callouts below, which the
// shell calls at fixed points of its protocol.
//
// Opening (OpenUIApp, run by the Show handler or by the host): session,
// localization, language layout and remembered size, then the open sequence
// InitDBLinks -> activateDataSources -> checkAccessRights -> InitAppControls
// (initAppCtlsCallout), rolled back in reverse order with the message of the
// failing step.  Closing (CloseUIApp) undoes it in the same order.
//
// Sizes and positions the host sees are twips (control_props.h).
#ifndef KV_TMPL_SHELL_H
#define KV_TMPL_SHELL_H

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <memory>
#include <optional>
#include <vector>

#include "customize_box.h"
#include "error_info.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_collections.h"
#include "layout_manager.h"
#include "tab_manager.h"
#include "ui_resources.h"

class QAction;
class QGroupBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPrinter;
class QPushButton;


namespace kv::tmpl {

// Who the control is: its class (the name map key of the language layout),
// application, version and program ID, its built-in display name, and the
// file name its UI-specific resource library starts with.
struct ShellIdentity {
    QString uiClass;       // "KESTAVLX2000UICtrl"
    QString appId;         // "LX"
    QString appVersion;    // "55A"
    QString programId;     // "LX2000"
    QString productName;   // "Veltran": built-in UI name before the libraries load
    QString uiLibrary;     // "KestavLX2000"
};

// Help context IDs of the shell's menus and buttons.
enum ShellHelpContext : int {
    kHelpMenus = 0,
    kHelpImport = 110,
    kHelpExport = 111,
    kHelpPrint = 120,
    kHelpClose = 140,
    kHelpCustomize = 150,
    kHelpContents = 601,
    kHelpUsingHelp = 613,
    kHelpAbout = 621,
    kHelpDeleteButton = 10070,
    kHelpSaveButton = 10080,
    kHelpUsingHelpTopic = 327680,
    // Contexts of the shell's own failure messages.
    kHelpLocalize = 10000,
    kHelpDBLinks = 10010,
    kHelpDataSources = 10020,
    kHelpAccessCheck = 10030,
    kHelpNoAccess = 10040,
    kHelpResizeInfo = 10050,
    kHelpSaveChanges = 10080,
    // An error reported without a help page of its own: the page on
    // messages and the error display.
    kHelpMessages = 10090,
};

class KestavUiShell : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("Interface", "_KESTAVLX2000UICtrl")
    Q_CLASSINFO("Events", "__KESTAVLX2000UICtrl")
    Q_CLASSINFO("TypeLibrary", "KestavLX2000 1.1 0x409")
    // Published properties, in the order of the interface.
    Q_PROPERTY(QColor BackColor READ BackColor WRITE setBackColor)
    Q_PROPERTY(QColor ForeColor READ ForeColor WRITE setForeColor)
    Q_PROPERTY(QColor MaskColor READ MaskColor WRITE setMaskColor)
    Q_PROPERTY(int BackStyle READ BackStyle WRITE setBackStyle)
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(QString CompanyID READ CompanyID)
    Q_PROPERTY(bool Enabled READ Enabled WRITE setEnabledProperty)
    Q_PROPERTY(QFont Font READ Font WRITE setFontProperty)
    Q_PROPERTY(qlonglong hWnd READ hWnd)
    Q_PROPERTY(QPixmap MaskPicture READ MaskPicture WRITE setMaskPicture)
    Q_PROPERTY(QPixmap Picture READ Picture WRITE setPicture)
    Q_PROPERTY(double MinimumHeight READ MinimumHeight)
    Q_PROPERTY(double MinimumWidth READ MinimumWidth)
    Q_PROPERTY(QString ObjectHandle READ ObjectHandle WRITE setObjectHandle)
    Q_PROPERTY(QString ObjectKey READ ObjectKey WRITE setObjectKey)
    Q_PROPERTY(QString ServerName READ ServerName WRITE setServerName)
    Q_PROPERTY(bool Resizable READ Resizable)
    Q_PROPERTY(QString ReturnValue READ ReturnValue)
    Q_PROPERTY(bool RightToLeft READ RightToLeft WRITE setRightToLeft)
    Q_PROPERTY(int SessionID READ SessionID WRITE setSessionID)
    Q_PROPERTY(double TwipsPerPixelX READ TwipsPerPixelX)
    Q_PROPERTY(double TwipsPerPixelY READ TwipsPerPixelY)
    Q_PROPERTY(QObject* UIAppControls READ UIAppControls)
    Q_PROPERTY(QObject* UIDSControls READ UIDSControls)
    Q_PROPERTY(QObject* UIDBLinks READ UIDBLinks)
    Q_PROPERTY(bool UIAppIsOpen READ UIAppIsOpen)
    Q_PROPERTY(QIcon UIIcon READ UIIcon)
    Q_PROPERTY(QString UIName READ UIName)
    Q_PROPERTY(QObject* UISession READ UISessionObject)

public:
    enum BackStyleChoice { Transparent = 0, Opaque = 1 };
    Q_ENUM(BackStyleChoice)
    enum BorderStyleChoice { None = 0, FixedSingle = 1 };
    Q_ENUM(BorderStyleChoice)

    // Answers of the object-safety queries.
    enum SafetyInterface { SafetyDispatch = 0, SafetyPersistStream, SafetyPersistStorage, SafetyPropertyBag, SafetyOther };
    enum SafetyOption : int { kSafeForUntrustedCaller = 1, kSafeForUntrustedData = 2 };

    KestavUiShell(ShellIdentity identity, QWidget* parent = nullptr);
    ~KestavUiShell() override;

    // ---- published methods, in the order of the interface
    Q_INVOKABLE bool QueryCloseUIApp();
    Q_INVOKABLE void CloseUIApp();
    Q_INVOKABLE void ShowMenus();
    Q_INVOKABLE void FireAfterCtlClick(const QString& strFormName, const QString& strCtlName);
    Q_INVOKABLE void FireBeforeCtlClick(const QString& strFormName, const QString& strCtlName, int* pStatus);
    Q_INVOKABLE void FireCloseSplashScreen();
    Q_INVOKABLE void FireOnLaunchObject(const QString& strTargetClass, const QString& strCodebase,
                                        const QString& strObjectHandle);
    Q_INVOKABLE void FireOnLaunchURL(const QString& strURL);
    Q_INVOKABLE void FireOnPopupClosed(const QString& strPopupName);
    Q_INVOKABLE void FireOnPopupOpened(const QString& strPopupName, QObject** PopupDSs, QObject** PopupCtls,
                                       QString* strPopupCaption, QPixmap* icoPopup);
    // Opens the application part (normally run by the Show handler).
    Q_INVOKABLE void OpenUIApp();

    // ---- published properties
    QColor BackColor() const { return backColor_; }
    void setBackColor(const QColor& c);
    QColor ForeColor() const { return foreColor_; }
    void setForeColor(const QColor& c);
    QColor MaskColor() const { return maskColor_; }
    void setMaskColor(const QColor& c);
    int BackStyle() const { return backStyle_; }
    void setBackStyle(int style);
    int BorderStyle() const { return borderStyle_; }
    void setBorderStyle(int style);
    QString CompanyID() const { return companyId_; }
    bool Enabled() const { return isEnabled(); }
    void setEnabledProperty(bool on);
    QFont Font() const { return font_; }
    void setFontProperty(const QFont& f);
    qlonglong hWnd() const { return static_cast<qlonglong>(winId()); }
    QPixmap MaskPicture() const { return maskPicture_; }
    void setMaskPicture(const QPixmap& p);
    QPixmap Picture() const { return picture_; }
    void setPicture(const QPixmap& p);
    double MinimumHeight() const { return minimumHeight_; }
    double MinimumWidth() const { return minimumWidth_; }
    QString ObjectHandle() const { return objectHandle_; }
    void setObjectHandle(const QString& h) { objectHandle_ = h; }
    QString ObjectKey() const { return objectKey_; }
    void setObjectKey(const QString& k) { objectKey_ = k; }
    QString ServerName() const { return serverName_; }
    void setServerName(const QString& s) { serverName_ = s; }
    bool Resizable() const { return true; }
    QString ReturnValue() const { return returnValue_; }
    bool RightToLeft() const { return layoutDirection() == Qt::RightToLeft; }
    void setRightToLeft(bool on);
    int SessionID() const { return sessionId_; }
    void setSessionID(int id) { sessionId_ = id; }
    double TwipsPerPixelX() const;
    double TwipsPerPixelY() const;
    QObject* UIAppControls() const { return appControls_; }
    QObject* UIDSControls() const { return dsControls_; }
    QObject* UIDBLinks() const { return dbLinks_; }
    bool UIAppIsOpen() const { return appIsOpen_; }
    QIcon UIIcon() const { return uiIcon_; }
    QString UIName() const { return uiName_; }
    QObject* UISessionObject() const;

    // ---- the container
    // Persisted properties: names and values as the container stores them.
    // readProperties also takes "ObjectHandle", "ServerName", "SessionID".
    QVariantMap writeProperties() const;
    void readProperties(const QVariantMap& bag);
    // Object safety: what the control supports and has enabled for an
    // interface, and whether a setting is accepted.
    static bool safetyOptions(SafetyInterface iface, int* supported, int* enabled);
    static bool setSafetyOptions(SafetyInterface iface, int mask, int enabled);
    // Run mode (the container's ambient UserMode); design mode shows the
    // application part without a session.
    bool runMode() const { return runMode_; }
    void setRunMode(bool on) { runMode_ = on; }

    // ---- for the screen and the tests
    kv::ui::KestavSession* uiSession() const { return session_; }
    kv::ui::KestavDBLink* dbLinkCmpRW() const { return dbLinkCmpRW_; }
    KESTAVControls* appControls() const { return appControls_; }
    KESTAVDSControls* dsControls() const { return dsControls_; }
    KESTAVDBLinks* dbLinks() const { return dbLinks_; }
    KESTAVControls* closedControls() const { return closedControls_; }
    KESTAVCustCtls* customControls() const { return custCtls_; }
    const UiResources& resources() const { return res_; }
    // Where the resource libraries are loaded from (default: the control's directory).
    void setResourceDirectory(const QString& dir);
    bool customizeAllowed() const { return customizeAllowed_; }
    QString helpFile() const { return helpFile_; }
    QString workingProfileId() const { return workingProfileId_; }
    bool resizeInfoAvailable() const { return resizeInfoAvailable_; }
    QMenuBar* menuBar() const { return menuBar_; }
    QMenu* popupMenu() const { return popup_; }
    QAction* action(const QString& name) const;
    QGroupBox* closedFrame() const { return closedFrame_; }
    QLabel* closedLabel() const { return closedLabel_; }
    // The text shown by the closed-UI part.
    QString closedText() const;
    // The top of the client area below the menu bar, in pixels.
    int clientTop() const;

    // Menu actions (what the File and Help entries and their pop-up twins run).
    void menuPrint();
    void menuPrintSetup();
    void menuCustomize();
    void menuImport() { importExport(true); }
    void menuExport() { importExport(false); }
    void menuClose();
    void helpContents();
    void helpUsingHelp();
    void helpAbout();
    // The Close button: lets pending events run, then closes when allowed.
    void closeButtonClicked();
    // Shows the help page of a context (0: the contents) in the platform's
    // help viewer; false when there is no help file or page.
    bool showHelp(int context);
    // F1: the help page of the focused control's context.
    void contextHelp();
    // The help context of a control: its own, else its nearest container's, else 0.
    int helpContextOf(const QWidget* w) const;

    // Commits the value of the control that has the focus.
    void SaveActiveCtlValue();
    // The hourglass pointer while a long operation runs.
    static bool busy();

    // Message helpers: header (text 1001, UIName, text 1002), CRLF, CRLF, text.
    QString messageHeader() const;
    QString commonText(int number) const;
    QString uiText(int number) const;
    QString moduleText(int number) const;
    int showMessage(int icon, const QString& title, const QString& text, int buttons, int helpContext);
    // Reports an error through the standard handler (shown or not), swallowed.
    void reportError(const UiError& e, bool show);
    void reportError(const std::exception& e, bool show);
    // The error with the UI's help file when it has none of its own (at its
    // context when the help has a page for it, else at kHelpMessages).
    kv::ui::ErrorInfo withHelp(kv::ui::ErrorInfo info) const;

signals:
    // Events, in the order of the event interface.
    void AfterCtlClick(const QString& strFormName, const QString& strCtlName);
    void BeforeCtlClick(const QString& strFormName, const QString& strCtlName, int* pStatus);
    void BeforeUIAppClosed();
    void BeforeUIAppOpened();
    void CloseSplashScreen();
    void OnLaunchObject(const QString& strTargetClass, const QString& strCodebase, const QString& strObjectHandle);
    void OnLaunchURL(const QString& strURL);
    void OnPopupClosed(const QString& strPopupName);
    void OnPopupOpened(const QString& strPopupName, QObject** PopupDSs, QObject** PopupCtls, QString* strPopupCaption,
                       QPixmap* icoPopup);
    void OnUIAppClosed();
    void OnUIAppOpened();
    void OnUIForceSize(float sNewWidth, float sNewHeight, float sTwipsPerPixelX, float sTwipsPerPixelY);

protected:
    // ---- the screen's callouts.  Failures are thrown (UiError).
    // Built-in texts of the screen before the libraries load.
    virtual void setDefaultResourcesCallout() {}
    // Opens the company link (default: the session's, read/write) and registers it.
    virtual void initDBLinks();
    virtual void activateDataSources() = 0;
    // Whether the user may open the UI; sets the maintain right.
    virtual bool checkAccessRights() = 0;
    virtual void initAppCtlsCallout() {}
    virtual void localResCallout() {}
    // The resizable controls and their anchor flags.
    virtual void initItemResizeInfo(std::vector<ItemResizeInfo>& items) { (void)items; }
    virtual void clearLookupInfo() {}
    virtual void clearCallout() {}
    virtual void deactivateDataSources() {}
    // Resets what checkAccessRights set (the shell resets CustomizeAllowed).
    virtual void resetAccessRights() {}
    // Runs after the application part is shown, before OnUIAppOpened.
    virtual void openEndStep() {}
    // The save-changes step before closing, printing, import and export:
    // true unless the user cancelled.  action names it in the question.
    virtual bool unsavedChangesExist() { return false; }
    virtual bool saveRecord() { return true; }
    virtual QString documentName() const { return {}; }
    // The Print button's action.
    virtual void printAction() {}
    // The views import (import true) or export offers, and a note on what
    // the window leaves out and why (empty: none).
    virtual QStringList importExportViewIds(bool import) const { (void)import; return {}; }
    virtual QString importExportNote(bool import) const { (void)import; return {}; }
    // Why this user may not import (export): a message to show; empty when allowed.
    virtual QString importExportRefusal(bool import) const { (void)import; return {}; }

    // The save-changes step (question 1047 when changes exist).  The value
    // being typed is stored first, unless the step runs while that very
    // value is being stored (commitActive false).
    bool querySaveChanges(const QString& action, bool commitActive = true);
    static QString actionVerb(QString caption);

    // ---- for the screen's constructor
    // Registers a control of the UI (widget, menu entry or data source) in
    // its creation order; the collections are built from this list.
    void addControl(QObject* ctl);
    const QList<QPointer<QObject>>& controls() const { return controls_; }
    // The last step of the screen's constructor: built-in texts, the
    // collections and the container's extender properties; a failure shows
    // the 1032 message and leaves the closed-UI part up.
    void initializeUi();
    void setCustomizeAllowed(bool on) { customizeAllowed_ = on; }
    void setReturnValue(const QString& v) { returnValue_ = v; }
    void setMinimumSizeTwips(double width, double height);
    // The application controls' Tmpl flags: shown or hidden (and the closed-UI part the opposite).
    void EnableApp(bool show);

    // Life cycle.
    void showEvent(QShowEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void changeEvent(QEvent* e) override;

private:
    void buildShellControls();
    void hideEveryControl();
    void setDefaultResources();
    void InitCollections();
    void ClearCollections();
    void InitExtenderProperties();
    bool openSession();
    void releaseSession();
    bool LocalizeUI(bool opening);
    void applyLocalizedTexts();
    void SetHelpFile();
    void DisplayLocalizeFailure(const QString& library);
    void DoLangLayout();
    void CustomResizeUI();
    void saveUISize();
    void buildResizeInfo();
    bool runOpenSequence();
    void InitAppControls();
    // What the Customize box and the stored customization work on.
    CustomizeTarget customizeTarget();
    void CloseDBLinks();
    void clearAppControls();
    void setTmplFlags(KESTAVControl* ctl, bool show);
    void layoutClosedPart();
    void resizeToArea(double widthTwips, double heightTwips);
    void forceSize(double widthTwips, double heightTwips);
    void importExport(bool import);
    bool menuAllowed() const { return runMode_ && appIsOpen_; }
    void applyColors();
    QList<QObject*> liveControls() const;

    ShellIdentity id_;
    bool runMode_ = true;
    bool appIsOpen_ = false;
    bool eventRaised_ = false;
    bool collectionsBuilt_ = false;
    bool inShowOpen_ = false;
    QString companyId_, serverName_, objectHandle_, objectKey_, returnValue_;
    int sessionId_ = 0;
    QString uiName_;
    QIcon uiIcon_;
    QString helpFile_;
    QString workingProfileId_;
    std::unique_ptr<QPrinter> printer_;  // Print Setup's, for this opening
    bool customizeAllowed_ = false;
    double minimumWidth_ = 0, minimumHeight_ = 0;
    std::vector<ItemResizeInfo> itemsResizeInfo_;
    bool resizeInfoAvailable_ = false;
    QColor backColor_, foreColor_, maskColor_;
    int backStyle_ = Opaque;
    int borderStyle_ = None;
    QFont font_;
    QPixmap maskPicture_, picture_;

    UiResources res_;
    kv::ui::KestavSessionMgr* mgr_ = nullptr;
    QPointer<kv::ui::KestavSession> session_;
    QPointer<kv::ui::KestavDBLink> dbLinkCmpRW_;

    KESTAVDBLinks* dbLinks_;
    KESTAVDSControls* dsControls_;
    KESTAVControls* appControls_;
    KESTAVControls* closedControls_;
    KESTAVCustCtls* custCtls_;
    QList<QPointer<QObject>> controls_;

    QMenuBar* menuBar_ = nullptr;
    QMenu* popup_ = nullptr;
    QGroupBox* closedFrame_ = nullptr;
    QLabel* closedLabel_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    clsTabManager tabManager_;
    QString defaultHeader_, defaultInitFailure_;
};

}  // namespace kv::tmpl

#endif
