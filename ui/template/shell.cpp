// The UI control shell (see shell.h).
#include "shell.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QFocusEvent>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>

#include "about_box.h"
#include "control_props.h"
#include "customize_box.h"
#include "error_format.h"
#include "error_handlers.h"
#include "help_viewer.h"
#include "import_export.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_field_edit.h"
#include "kestav_session.h"
#include "kestav_view_list.h"
#include "line_control.h"
#include "message_service.h"
#include "page_layout_text.h"
#include "res_layout.h"
#include "substitute_args.h"

namespace kv::tmpl {

using kv::ui::KestavDataSource;
using kv::ui::KestavDBLink;
using kv::ui::KestavFieldEditControl;
using kv::ui::KestavSession;
using kv::ui::KestavSessionMgr;
using kv::ui::KestavViewList;
using kv::ui::MessageService;

namespace {

// This separator comes between a message header and its text, and between the two parts of the
// closed-UI label.
const QString kCrLf2 = QStringLiteral("\r\n\r\n");
// These fixed English texts are used exactly when the localized libraries could not be loaded, so
// they cannot come from a library.
const QString kNoResources = QStringLiteral("Localized resources aren't available.");
const QString kDllMissing = QStringLiteral("Localized resource DLL missing:");
const QString kReopenText =
    QStringLiteral("Before reopening the UI, you need to close its host window (or remove the UI from its host window).");
// These are the object names of the Close button and of the closed-UI frame and label. The frame
// and label are the only members InitCollections puts in the closed collection.
const QString kCloseButton = QStringLiteral("APP_Close_Button");
const QString kClosedFrame = QStringLiteral("KESTAVUICLOSED_frame");
const QString kClosedLabel = QStringLiteral("KESTAVUICLOSED_lblMsg");
// F1 reads this dynamic property through helpContextOf. A value of 0 makes the search go on to the
// parent.
const char* kHelpContextProperty = "helpContextID";

// Message box icons by the shell's own numbering.
enum { kIconNone = 0, kIconCritical = 1, kIconWarning = 2, kIconQuestion = 3, kIconInformation = 4 };
// Only kButtonsYesNoCancel changes the buttons; any other value gives OK alone.
enum { kButtonsOk = 0, kButtonsYesNoCancel = 3 };

// Any number outside 1 to 4, kIconNone included, gives a box without an icon.
QMessageBox::Icon boxIcon(int icon) {
    switch (icon) {
        case kIconCritical: return QMessageBox::Critical;
        case kIconWarning: return QMessageBox::Warning;
        case kIconQuestion: return QMessageBox::Question;
        case kIconInformation: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

// The entries of the File and Help menus: name suffix, caption text of the
// menu bar, of the pop-up menu, help context.  A separator has no texts.
struct MenuEntry {
    // The name is appended to the menu's prefix: "mnuFile" + "_" + "Print" gives "mnuFile_Print",
    // the name the handler table looks for.
    const char* name;
    // This is a string number in the common library; 0 marks a separator. applyLocalizedTexts
    // later puts the string into the action's text.
    int barText;
    // This number is used instead of barText for the pop-up menu's copy of the entry.
    int popupText;
    int helpContext;
};
// The separators s1 to s3 have barText 0, so the builders create separators for them and the text
// pass skips them. Their names still take part in the name lookups, for example "mnuFile_s2".
constexpr MenuEntry kFileEntries[] = {
    {"Print", 1004, 1016, kHelpPrint},       {"PrintSetup", 1005, 1017, kHelpPrint},
    {"s1", 0, 0, 0},                          {"Customize", 1006, 1018, kHelpCustomize},
    {"s2", 0, 0, 0},                          {"Import", 1007, 1019, kHelpImport},
    {"Export", 1008, 1020, kHelpExport},      {"s3", 0, 0, 0},
    {"Close", 1009, 1021, kHelpClose},
};
constexpr MenuEntry kHelpEntries[] = {
    {"Contents", 1011, 1023, kHelpContents},
    {"UsingHelp", 1012, 1024, kHelpUsingHelp},
    {"s1", 0, 0, 0},
    {"About", 1013, 1025, kHelpAbout},
};

// A control's place for the colour rules: no container, on a tab page, in a
// frame, or elsewhere.
enum class Place { Free, TabPage, Frame, Other };
// Walks up from the parent towards the shell, and the nearest tab widget or group box decides. A
// group box inside a tab page therefore counts as Frame. *frame is written only in the Frame case,
// so callers must start it at null.
Place placeOf(const QWidget* w, const QWidget* shell, const QWidget** frame) {
    const QWidget* p = w->parentWidget();
    if (!p || p == shell) return Place::Free;
    for (const QWidget* q = p; q && q != shell; q = q->parentWidget()) {
        if (qobject_cast<const QTabWidget*>(q)) return Place::TabPage;
        if (qobject_cast<const QGroupBox*>(q)) {
            *frame = q;
            return Place::Frame;
        }
    }
    return Place::Other;
}

// Only these kinds of widget get their palette from applyColors; all others keep their own.
bool takesColors(const QObject* o) {
    return qobject_cast<const KestavFieldEditControl*>(o) || qobject_cast<const QLabel*>(o) ||
           qobject_cast<const QGroupBox*>(o) || qobject_cast<const QTabWidget*>(o) ||
           qobject_cast<const QCheckBox*>(o) || qobject_cast<const QRadioButton*>(o);
}

}  // namespace

// ------------------------------------------------------------ construction

KestavUiShell::KestavUiShell(ShellIdentity identity, QWidget* parent)
    : QWidget(parent),
      id_(std::move(identity)),
      res_(UiResources::Names{id_.uiLibrary, id_.appId, id_.appVersion}),
      dbLinks_(new KESTAVDBLinks(this)),
      dsControls_(new KESTAVDSControls(this)),
      appControls_(new KESTAVControls(this)),
      closedControls_(new KESTAVControls(this)),
      custCtls_(new KESTAVCustCtls(this)) {
    // Starting colours come from the button roles of the palette, and the mask colour starts equal
    // to the foreground colour.
    backColor_ = palette().color(QPalette::Button);
    foreColor_ = palette().color(QPalette::ButtonText);
    maskColor_ = foreColor_;
    // font_ holds the font that writeProperties saves and setFontProperty replaces.
    font_ = QWidget::font();
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    // The menus, the closed-UI part and the Close button exist from construction, before
    // initializeUi sorts them into collections.
    buildShellControls();
}

// A destructor must not throw, so every exception from CloseUIApp is swallowed. The collections
// are emptied before the session goes, and the session is released even when the UI was never
// opened.
KestavUiShell::~KestavUiShell() {
    // A host that destroys the control without closing it: release in order.
    if (appIsOpen_) {
        try {
            CloseUIApp();
        } catch (...) {
        }
    }
    ClearCollections();
    releaseSession();
}

// Builds every control the shell owns and registers each in controls_, where liveControls, action
// and the collections find it. Caption texts stay empty here; only the string numbers are stored,
// in the "kvBarText" property.
void KestavUiShell::buildShellControls() {
    menuBar_ = new QMenuBar(this);
    menuBar_->setObjectName(QStringLiteral("KESTAVMenuBar"));
    menuBar_->setNativeMenuBar(false);
    // The height comes from the bar's font, so it is known before any caption is loaded.
    menuBar_->setGeometry(0, 0, width(), clientTop());
    popup_ = new QMenu(this);
    popup_->setObjectName(QStringLiteral("popmnuTopLevel"));
    // The pop-up's own action carries the same name, so name lookups through controls_ can find
    // it.
    popup_->menuAction()->setObjectName(QStringLiteral("popmnuTopLevel"));

    // Creates a submenu under `into` whose entries are named prefix + entry name, for example
    // "popmnuFile_" + "Print". When popup is set, each entry stores its pop-up text number. The
    // submenu's action gets help context 0.
    auto build = [this](const QString& prefix, const QString& menuName, QMenu* into,
                        const MenuEntry* entries, size_t count, bool popup) {
        QMenu* menu = into->addMenu(QString());
        menu->setObjectName(menuName);
        menu->menuAction()->setObjectName(menuName);
        menu->menuAction()->setProperty(kHelpContextProperty, 0);
        addControl(menu->menuAction());
        for (size_t i = 0; i < count; ++i) {
            const MenuEntry& e = entries[i];
            QAction* a = e.barText == 0 ? menu->addSeparator() : menu->addAction(QString());
            a->setObjectName(prefix + QLatin1String(e.name));
            a->setProperty(kHelpContextProperty, e.helpContext);
            // Only the string number is stored here; applyLocalizedTexts turns it into text with
            // commonText.
            a->setProperty("kvBarText", popup ? e.popupText : e.barText);
            addControl(a);
        }
        return menu;
    };

    // Menu bar: File and Help, each a menu of its table's entries.
    const auto addBarMenu = [&](const char* name, int barText, const auto& entries) {
        QMenu* menu = new QMenu(menuBar_);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        menu->menuAction()->setProperty("kvBarText", barText);
        menuBar_->addMenu(menu);
        addControl(menu->menuAction());
        for (const MenuEntry& e : entries) {
            QAction* a = e.barText == 0 ? menu->addSeparator() : menu->addAction(QString());
            // Bar entries are named menu name, underscore, entry name, for example
            // "mnuHelp_About", which matches "mnu" + "Help_About" in the handler table.
            a->setObjectName(QLatin1String(name) + QLatin1Char('_') + QLatin1String(e.name));
            a->setProperty(kHelpContextProperty, e.helpContext);
            a->setProperty("kvBarText", e.barText);
            addControl(a);
        }
    };
    // 1003 and 1010 are the common-library string numbers of the two bar menus' captions.
    addBarMenu("mnuFile", 1003, kFileEntries);
    addBarMenu("mnuHelp", 1010, kHelpEntries);
    // Pop-up menu: copies of both.
    popup_->menuAction()->setProperty("kvBarText", 1014);
    QMenu* pfile = build(QStringLiteral("popmnuFile_"), QStringLiteral("popmnuFile"), popup_, kFileEntries,
                         std::size(kFileEntries), true);
    pfile->menuAction()->setProperty("kvBarText", 1015);
    QMenu* phelp = build(QStringLiteral("popmnuHelp_"), QStringLiteral("popmnuHelp"), popup_, kHelpEntries,
                         std::size(kHelpEntries), true);
    phelp->menuAction()->setProperty("kvBarText", 1022);

    // Each entry runs its handler; a pop-up entry that of its File or Help twin.
    const QList<std::pair<QString, std::function<void()>>> handlers = {
        {QStringLiteral("File_Print"), [this] { menuPrint(); }},
        {QStringLiteral("File_PrintSetup"), [this] { menuPrintSetup(); }},
        {QStringLiteral("File_Customize"), [this] { menuCustomize(); }},
        {QStringLiteral("File_Import"), [this] { menuImport(); }},
        {QStringLiteral("File_Export"), [this] { menuExport(); }},
        {QStringLiteral("File_Close"), [this] { menuClose(); }},
        {QStringLiteral("Help_Contents"), [this] { helpContents(); }},
        {QStringLiteral("Help_UsingHelp"), [this] { helpUsingHelp(); }},
        {QStringLiteral("Help_About"), [this] { helpAbout(); }},
    };
    // Each suffix is looked up with both prefixes: "mnu" + "File_Print" and "popmnu" +
    // "File_Print". A missing action is skipped, so both copies of an entry run the same handler.
    for (const auto& [suffix, run] : handlers) {
        for (const QString& prefix : {QStringLiteral("mnu"), QStringLiteral("popmnu")}) {
            if (QAction* a = action(prefix + suffix)) {
                // Queued: the menu closes before a modal window opens over it.
                connect(a, &QAction::triggered, this, [run] { run(); }, Qt::QueuedConnection);
            }
        }
    }

    // F1 opens the help page of the focused control's context (the contents
    // when neither it nor a container has one).
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this, nullptr, nullptr, Qt::WidgetWithChildrenShortcut);
    // The shortcut works while focus is anywhere inside the shell, because of
    // Qt::WidgetWithChildrenShortcut.
    connect(f1, &QShortcut::activated, this, &KestavUiShell::contextHelp);

    // The frame and its label start disabled. They are made visible by EnableApp(false), a failed
    // initialization or a localize failure.
    closedFrame_ = new QGroupBox(this);
    closedFrame_->setObjectName(kClosedFrame);
    closedFrame_->setEnabled(false);
    closedLabel_ = new QLabel(closedFrame_);
    closedLabel_->setObjectName(kClosedLabel);
    closedLabel_->setWordWrap(true);
    closedLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    closedLabel_->setEnabled(false);
    addControl(closedFrame_);
    addControl(closedLabel_);

    // The Close button carries its own help context for F1. A click goes through
    // closeButtonClicked, which asks QueryCloseUIApp before CloseUIApp.
    closeButton_ = new QPushButton(this);
    closeButton_->setObjectName(kCloseButton);
    closeButton_->setProperty(kHelpContextProperty, static_cast<int>(kHelpClose));
    connect(closeButton_, &QPushButton::clicked, this, &KestavUiShell::closeButtonClicked);
    addControl(closeButton_);
}

// A null control is ignored. controls_ holds guarded pointers, so a deleted control later reads as
// null.
void KestavUiShell::addControl(QObject* ctl) {
    if (ctl) controls_.append(ctl);
}

// Returns a snapshot without destroyed controls; loops over it are unaffected by deletions during
// the loop.
QList<QObject*> KestavUiShell::liveControls() const {
    QList<QObject*> out;
    for (const QPointer<QObject>& c : controls_)
        if (c) out.append(c.data());
    return out;
}

// Returns the first action whose name matches exactly, case included, or null.
QAction* KestavUiShell::action(const QString& name) const {
    for (const QPointer<QObject>& c : controls_)
        if (auto* a = qobject_cast<QAction*>(c.data()); a && a->objectName() == name) return a;
    return nullptr;
}

// Default texts come first so that a failed initialization still has a message header and
// captions. If building the collections fails, the error is reported without display and a
// critical box shown. Then every control is hidden, the closed part is shown with texts 1032 and
// 1030, and OnUIAppClosed is emitted. Otherwise the order is extender flags, captions, resize
// margins, the closed state and the closed-part layout.
void KestavUiShell::initializeUi() {
    setDefaultResources();
    try {
        InitCollections();
    } catch (const std::exception& e) {
        reportError(e, false);
        // commonText is empty while no common library is loaded, so each text falls back to a
        // built-in one.
        showMessage(kIconCritical, commonText(102).isEmpty() ? QStringLiteral("Error") : commonText(102),
                    messageHeader() + kCrLf2 + (commonText(1032).isEmpty() ? defaultInitFailure_ : commonText(1032)),
                    kButtonsOk, 0);
        hideEveryControl();
        closedLabel_->setText(commonText(1032) + kCrLf2 + commonText(1030));
        closedFrame_->setVisible(true);
        closedLabel_->setVisible(true);
        // Until this flag is set, QueryCloseUIApp answers false, so no close is allowed before an
        // open or close event has reached the host.
        eventRaised_ = true;
        emit OnUIAppClosed();
        return;
    }
    InitExtenderProperties();
    // Captions in the user's language while closed; the session's language
    // replaces them when the application part opens.
    try {
        // With opening false, LocalizeUI rethrows a load failure, so it has to be caught here.
        LocalizeUI(false);
    } catch (const std::exception&) {
        // The built-in texts stay; opening reports the missing library.
    }
    // Margins are recorded before EnableApp hides the application controls, while they still stand
    // at their design places.
    buildResizeInfo();
    EnableApp(false);
    layoutClosedPart();
}

// Hides and disables every visible control (data sources have no such state).
void KestavUiShell::hideEveryControl() {
    // Only widgets and actions are touched; data sources and other objects keep their state.
    for (QObject* c : liveControls()) {
        if (!qobject_cast<QWidget*>(c) && !qobject_cast<QAction*>(c)) continue;
        ctlSetVisible(c, false);
        ctlSetEnabled(c, false);
    }
}

// ------------------------------------------------------------ collections

void KestavUiShell::InitCollections() {
    // Clearing first makes a repeated call rebuild the collections instead of adding duplicates.
    // Data sources are checked first, the two closed-UI controls next, and every other widget or
    // action becomes an application control.
    ClearCollections();
    for (QObject* c : liveControls()) {
        if (qobject_cast<KestavDataSource*>(c)) {
            dsControls_->Add(c);
        } else if (c == closedFrame_ || c == closedLabel_) {
            closedControls_->Add(c);
        } else if (qobject_cast<QWidget*>(c) || qobject_cast<QAction*>(c)) {
            appControls_->Add(c);
        }
        // Other non-visual objects (timers, finders) stay out of the collections.
    }
    // Menus, the Close button, tab controls, lines and scroll bars are not customizable.
    addCustomizableControls(*appControls_, *custCtls_);
    // OpenUIApp and showEvent refuse to open while this flag is false.
    collectionsBuilt_ = true;
}

// Empties all five collections and marks them unbuilt, so opening is refused until InitCollections
// runs again.
void KestavUiShell::ClearCollections() {
    custCtls_->clear();
    appControls_->clear();
    closedControls_->clear();
    dsControls_->clear();
    dbLinks_->clear();
    collectionsBuilt_ = false;
}

// Both the application and the closed-UI controls start with template visibility and enabling off;
// EnableApp later decides which group shows. Only in run mode does each data source get the
// program ID as its "ProgramName".
void KestavUiShell::InitExtenderProperties() {
    for (QObject* o : appControls_->NewEnum()) {
        auto* w = static_cast<KESTAVControl*>(o);
        w->setTmplVisibleFlag(false);
        w->setTmplEnabledFlag(false);
    }
    for (QObject* o : closedControls_->NewEnum()) {
        auto* w = static_cast<KESTAVControl*>(o);
        w->setTmplVisibleFlag(false);
        w->setTmplEnabledFlag(false);
    }
    if (runMode_) {
        for (QObject* c : liveControls())
            if (auto* ds = qobject_cast<KestavDataSource*>(c)) ds->setProperty("ProgramName", id_.programId);
    }
}

// ------------------------------------------------------------ resources and texts

void KestavUiShell::setDefaultResources() {
    // The built-in texts use the product name; the header becomes the name in brackets, as
    // "[Name]". Every non-separator action is left without text until a library is applied.
    uiName_ = id_.productName;
    uiIcon_ = QIcon();
    defaultHeader_ = QStringLiteral("[") + id_.productName + QStringLiteral("]");
    defaultInitFailure_ = QStringLiteral("Failed to initialize the UI.");
    for (QObject* c : liveControls())
        if (auto* a = qobject_cast<QAction*>(c); a && !a->isSeparator()) a->setText(QString());
    closeButton_->setText(QString());
    closedFrame_->setTitle(id_.productName);
    closedLabel_->setText(QString());
    setDefaultResourcesCallout();
}

// The same three library names as in the constructor, looked up in the given directory.
void KestavUiShell::setResourceDirectory(const QString& dir) {
    res_ = UiResources(UiResources::Names{id_.uiLibrary, id_.appId, id_.appVersion}, dir);
}

// Each getter answers an empty string when its library is not loaded or has no string with that
// number.
QString KestavUiShell::commonText(int n) const { return res_.common() ? res_.common()->string(n) : QString(); }
QString KestavUiShell::uiText(int n) const { return res_.ui() ? res_.ui()->string(n) : QString(); }
QString KestavUiShell::moduleText(int n) const { return res_.module() ? res_.module()->string(n) : QString(); }

// With the common library loaded, the header is string 1001, the UI name and string 1002; without
// it, the bracketed product name.
QString KestavUiShell::messageHeader() const {
    if (!res_.common()) return defaultHeader_;
    return commonText(1001) + uiName_ + commonText(1002);
}

QString KestavUiShell::closedText() const { return closedLabel_->text(); }

// A Help button is added only when both a context and a help file exist, and the help file is
// passed only in that case. The answer is the button MessageService reports.
int KestavUiShell::showMessage(int icon, const QString& title, const QString& text, int buttons, int helpContext) {
    QMessageBox::StandardButtons b = buttons == kButtonsYesNoCancel
                                         ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                                         : QMessageBox::StandardButtons(QMessageBox::Ok);
    const bool offerHelp = helpContext != 0 && !helpFile_.isEmpty();
    if (offerHelp) b |= QMessageBox::Help;
    return MessageService::instance().message(this, boxIcon(icon), title, text, b, QMessageBox::NoButton,
                                              offerHelp ? helpFile_ : QString(), helpContext);
}

// An error without a help file of its own gets the UI's, at its context or,
// without one, at the page on messages: a Help button always has a page.
void KestavUiShell::reportError(const UiError& e, bool show) {
    // Both overloads pass the session (null when closed) and the common library to the standard
    // handler after withHelp fills in the help file.
    stdKestavErrorHandler(withHelp(e.info()), this, session_.data(), res_.common(), show, true);
}

void KestavUiShell::reportError(const std::exception& e, bool show) {
    stdKestavErrorHandler(withHelp(errorInfoOf(e)), this, session_.data(), res_.common(), show, true);
}

// Fills in help only for an error that has no help file of its own, and only when the UI has one.
// For example, context 0, or context 4711 without a page in the book, becomes kHelpMessages. An
// error with its own help file is returned unchanged.
kv::ui::ErrorInfo KestavUiShell::withHelp(kv::ui::ErrorInfo info) const {
    if (info.helpFile.isEmpty() && !helpFile_.isEmpty()) {
        info.helpFile = helpFile_;
        if (info.helpContext == 0 || !kv::ui::help::hasPage(helpFile_, info.helpContext)) info.helpContext = kHelpMessages;
    }
    return info;
}

// Loads the libraries of the session's language (opening) or of the user's
// setting (closed).  False when it had to display the localize failure.
bool KestavUiShell::LocalizeUI(bool opening) {
    // The session's language is offered only when opening with a session; otherwise chooseLanguage
    // gets no language and picks from the user's setting.
    const QString code = chooseLanguage(opening && session_ ? std::optional<QString>(session_->languageCode())
                                                            : std::nullopt);
    // Whether every library was loaded, and which language, are recorded before localize can
    // replace the libraries.
    const bool hadAll = res_.complete();
    const QString previous = res_.code();
    bool loaded = false;
    try {
        loaded = res_.localize(code);
    } catch (const UiError&) {
        const QString missing = res_.failedLibrary();
        // This branch keeps the UI open: it sets the help file, applies texts, closes the splash
        // screen and warns with the missing library's name. It answers true, so OpenUIApp carries
        // on.
        if (opening && hadAll && !res_.load(previous)) {
            // The previous texts stay; say which library is missing.
            SetHelpFile();
            applyLocalizedTexts();
            FireCloseSplashScreen();
            showMessage(kIconWarning, commonText(101), messageHeader() + kCrLf2 + commonText(1038) + QLatin1Char(' ') + missing,
                        kButtonsOk, kHelpLocalize);
            return true;
        }
        // When closed, the failure goes back to initializeUi, which keeps the built-in texts.
        if (!opening) throw;
        // When opening otherwise, every library is released and DisplayLocalizeFailure closes the
        // UI. The false answer makes OpenUIApp stop.
        res_.release();
        DisplayLocalizeFailure(missing);
        return false;
    }
    SetHelpFile();
    // Texts are applied when localize loaded something new, and always when closed. An opening
    // that loaded nothing new keeps the current texts.
    if (loaded || !opening) applyLocalizedTexts();
    return true;
}

// Needs every library; without them it releases them all and shows the fixed English error
// instead. Otherwise it applies icon 101, name 101 when not empty, each action's stored text
// number, the Close caption and the closed-part texts. Then it runs the callout.
void KestavUiShell::applyLocalizedTexts() {
    if (!res_.complete()) {
        res_.release();
        FireCloseSplashScreen();
        MessageService::instance().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                                           defaultHeader_ + kCrLf2 + kNoResources + QStringLiteral("\r\n") + kDllMissing);
        return;
    }
    const QImage icon = res_.ui()->picture(101, PictureKind::Icon);
    uiIcon_ = icon.isNull() ? QIcon() : QIcon(QPixmap::fromImage(icon));
    if (!uiText(101).isEmpty()) uiName_ = uiText(101);
    for (QObject* c : liveControls()) {
        auto* a = qobject_cast<QAction*>(c);
        if (!a || a->isSeparator()) continue;
        const int n = a->property("kvBarText").toInt();
        // Actions without a "kvBarText" number read 0 and keep their text.
        if (n > 0) a->setText(commonText(n));
    }
    closeButton_->setText(commonText(1026));
    closedFrame_->setTitle(uiName_);
    closedLabel_->setText(commonText(1031) + kCrLf2 + commonText(1030));
    try {
        // A callout failure is shown, but the texts already applied stay.
        localResCallout();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// The help file is set only with a complete set of libraries, an open UI and a session; otherwise
// it is cleared. With location "L", appId "A", version "1" and language "X", the book is "LA1X".
// If that folder is missing and X is not the default language, the default language's book is used
// instead.
void KestavUiShell::SetHelpFile() {
    if (!res_.complete()) {
        res_.release();
        helpFile_.clear();
        return;
    }
    if (!appIsOpen_ || !session_) {
        helpFile_.clear();
        return;
    }
    // A help book is a folder of pages named by context ID.
    const QString location = session_->helpLocation();
    const QString book = location + id_.appId + id_.appVersion + res_.code();
    helpFile_ = res_.code() == QLatin1String(kDefaultLanguage) || QFileInfo(book).isDir()
                    ? book
                    : location + id_.appId + id_.appVersion + QLatin1String(kDefaultLanguage);
}

// Leaves the UI closed without running CloseUIApp's steps: the session is released and the open
// flag and help file are reset. The closed part is enabled and shown with the reopen text and the
// missing library. Hiding every control first means only the closed part reappears.
void KestavUiShell::DisplayLocalizeFailure(const QString& library) {
    hideEveryControl();
    FireCloseSplashScreen();
    MessageService::instance().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                                       defaultHeader_ + kCrLf2 + kNoResources + QStringLiteral("\r\n") + kDllMissing +
                                           QLatin1Char(' ') + library);
    releaseSession();
    companyId_.clear();
    appIsOpen_ = false;
    helpFile_.clear();
    closedFrame_->setEnabled(true);
    closedLabel_->setEnabled(true);
    closedFrame_->setVisible(true);
    closedLabel_->setVisible(true);
    closedLabel_->setText(kReopenText + kCrLf2 + kDllMissing + QLatin1Char(' ') + library);
    layoutClosedPart();
    eventRaised_ = true;
    emit OnUIAppClosed();
}

// ------------------------------------------------------------ layout

// The menu bar's height does not depend on whether its captions are loaded yet.
int KestavUiShell::clientTop() const { return menuBar_->fontMetrics().height() + 12; }

// Both axes use one fixed ratio, the one OnUIForceSize reports to the host.
double KestavUiShell::TwipsPerPixelX() const { return kTwipsPerPixel; }
double KestavUiShell::TwipsPerPixelY() const { return kTwipsPerPixel; }

// The minimum is kept in twips for layout and passed to Qt in pixels.
void KestavUiShell::setMinimumSizeTwips(double width, double height) {
    minimumWidth_ = width;
    minimumHeight_ = height;
    setMinimumSize(twipsToPixels(width), twipsToPixels(height));
}

// Runs once; after success, resizeInfoAvailable_ stops later calls. Margins are measured against
// the design area (0 to the minimum size), so the controls must still be at their design places.
// On failure, sizeItems never runs and controls stay put. A widget already larger than the design
// area is laid out at once.
void KestavUiShell::buildResizeInfo() {
    if (resizeInfoAvailable_) return;
    try {
        itemsResizeInfo_.clear();
        initItemResizeInfo(itemsResizeInfo_);
        // Margins against the design area: the controls stand at their design places.
        KESTAVLayoutManager::initItemSizeInfo(0, minimumWidth_, 0, minimumHeight_, itemsResizeInfo_);
        resizeInfoAvailable_ = true;
    } catch (const std::exception& e) {
        reportError(e, false);
        showMessage(kIconWarning, commonText(101), messageHeader() + kCrLf2 + commonText(1037), kButtonsOk,
                    kHelpResizeInfo);
    }
    if (width() > twipsToPixels(minimumWidth_) || height() > twipsToPixels(minimumHeight_))
        resizeToArea(pixelsToTwips(width()), pixelsToTwips(height()));
}

// Controls move only when margins were recorded; the menu bar and the closed part are laid out in
// every case.
void KestavUiShell::resizeToArea(double w, double h) {
    if (resizeInfoAvailable_) KESTAVLayoutManager::sizeItems(0, w, 0, h, itemsResizeInfo_);
    menuBar_->setGeometry(0, 0, twipsToPixels(w), clientTop());
    layoutClosedPart();
}

// The frame stands 150 twips in from the left and 150 below the menu bar, 300 narrower than the
// widget and 1590 high. For a width of 9600, the frame is 9300 wide and the label 9000 by 990. The
// label is sized from the frame's geometry as read back, so it fits the frame as placed.
void KestavUiShell::layoutClosedPart() {
    const double w = pixelsToTwips(width());
    const double top = 150 + pixelsToTwips(clientTop());
    ctlSetGeometry(closedFrame_, {150, top, std::max(0.0, w - 300), 1590});
    const TwipsRect f = ctlGeometry(closedFrame_);
    ctlSetGeometry(closedLabel_, {150, 300, std::max(0.0, f.width - 300), std::max(0.0, f.height - 600)});
}

// Resizes in pixels, then tells the host the new size and the twips-per-pixel ratio in twips.
void KestavUiShell::forceSize(double w, double h) {
    resize(twipsToPixels(w), twipsToPixels(h));
    emit OnUIForceSize(static_cast<float>(w), static_cast<float>(h), static_cast<float>(TwipsPerPixelX()),
                       static_cast<float>(TwipsPerPixelY()));
}

// A minimum of 0 sets no limit. Below a minimum, controls are laid out at the minimum and the host
// is asked for it. For example, with minimum width 9600 and an actual width of 8000, the layout
// uses 9600 and forceSize(9600, h) follows.
void KestavUiShell::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    const double w = pixelsToTwips(width());
    const double h = pixelsToTwips(height());
    if ((minimumWidth_ > 0 && w < minimumWidth_) || (minimumHeight_ > 0 && h < minimumHeight_)) {
        const double nw = std::max(w, minimumWidth_);
        const double nh = std::max(h, minimumHeight_);
        resizeToArea(nw, nh);
        forceSize(nw, nh);
        return;
    }
    resizeToArea(w, h);
}

// Block 101 maps the UI class to n and n + 1. Block n may give a new design size, and block n + 1
// moves the controls to their localized design places. Margins are then measured again, against
// the new size when it changed and the old minimum otherwise. A changed size becomes the new
// minimum, and the widget is grown to at least that size.
void KestavUiShell::DoLangLayout() {
    int n = 0, n1 = 0;
    if (!getLangLayoutIDs(id_.uiClass, res_.ui(), n, n1)) return;
    double h = minimumHeight_, w = minimumWidth_;
    const bool sizeChanged = getDesignSize(res_.ui(), n, h, w);
    // Margins are measured again only when the placement block was applied and earlier margins
    // exist.
    if (applyLayoutBlock(res_.ui(), liveControls(), n1) && resizeInfoAvailable_)
        KESTAVLayoutManager::initItemSizeInfo(0, sizeChanged ? w : minimumWidth_, 0, sizeChanged ? h : minimumHeight_,
                                              itemsResizeInfo_);
    if (sizeChanged) {
        setMinimumSizeTwips(w, h);
        // For example, a design width of 10000 with the widget at 9000 twips forces 10000; a
        // widget already at 11000 keeps 11000.
        forceSize(std::max(w, pixelsToTwips(width())), std::max(h, pixelsToTwips(height())));
    }
}

// A stored size is taken only when it is larger than the current one; a stored value not above it
// is cleared. A stored value that is not a number, empty included, is ignored. Height is read
// before width, and forceSize runs only when at least one was taken.
void KestavUiShell::CustomResizeUI() {
    if (!session_) return;
    double w = pixelsToTwips(width());
    double h = pixelsToTwips(height());
    bool taken = false;
    auto take = [&](const char* key, double& value) {
        try {
            bool ok = false;
            const double stored = session_->GetUserProperty(id_.programId, QLatin1String(key)).toDouble(&ok);
            if (!ok) return;
            if (stored > value) {
                value = stored;
                taken = true;
            } else {
                session_->SetUserProperty(id_.programId, QLatin1String(key), QString());
            }
        } catch (const std::exception&) {
            // The size store is a convenience: its failures are ignored.
        }
    };
    take("UI_HEIGHT", h);
    take("UI_WIDTH", w);
    if (taken) forceSize(w, h);
}

// Nothing is stored while the top window is maximized or minimized. A size at or below the minimum
// is stored as empty, which CustomResizeUI ignores because it does not parse as a number.
void KestavUiShell::saveUISize() {
    if (!session_) return;
    const QWidget* top = window();
    if (!top || top->isMaximized() || top->isMinimized()) return;
    const double h = pixelsToTwips(height());
    const double w = pixelsToTwips(width());
    try {
        session_->SetUserProperty(id_.programId, QStringLiteral("UI_HEIGHT"),
                                  h > minimumHeight_ ? QString::number(h) : QString());
        session_->SetUserProperty(id_.programId, QStringLiteral("UI_WIDTH"),
                                  w > minimumWidth_ ? QString::number(w) : QString());
    } catch (const std::exception&) {
    }
}

// ------------------------------------------------------------ open and close

void KestavUiShell::showEvent(QShowEvent* e) {
    QWidget::showEvent(e);
    // Only shows caused by the program, not by the window system, start an opening, and only while
    // closed, not already scheduled, and with collections built.
    if (e->spontaneous() || appIsOpen_ || inShowOpen_ || !collectionsBuilt_) return;
    // Opened after the event returns, so that the host has finished showing it.
    inShowOpen_ = true;
    // The single-shot timer defers opening until the host has finished showing the control.
    // Visibility and the open flag are checked again because either can change before the timer
    // fires.
    QTimer::singleShot(0, this, [this] {
        inShowOpen_ = false;
        if (!isVisible() || appIsOpen_) return;
        emit BeforeUIAppOpened();
        OpenUIApp();
    });
}

// The manager is created once, and the session is opened only when none exists. Success needs both
// an open manager and a session. On an exception the error is reported, the session released and
// the company ID cleared.
bool KestavUiShell::openSession() {
    try {
        if (!mgr_) mgr_ = new KestavSessionMgr(this);
        if (!session_) {
            mgr_->Open(objectHandle_, id_.appId, id_.appVersion, id_.programId, serverName_);
            session_ = mgr_->Session();
        }
        return mgr_->isOpen() && session_;
    } catch (const std::exception& e) {
        reportError(e, false);
        releaseSession();
        companyId_.clear();
        return false;
    }
}

// Errors from Close are swallowed, the manager is deleted, and session_ is cleared even when no
// manager existed.
void KestavUiShell::releaseSession() {
    if (mgr_) {
        try {
            mgr_->Close();
        } catch (...) {
        }
        delete mgr_;
        mgr_ = nullptr;
    }
    session_ = nullptr;
}

QObject* KestavUiShell::UISessionObject() const { return session_.data(); }

// In design mode it only enables the controls. In run mode the order is: hide flags, session,
// localize, language layout, stored size, fonts, open sequence, enable, end step, then
// OnUIAppOpened. The layout, size, font and end steps report a failure and go on; a failed
// session, localize or open sequence ends the opening.
void KestavUiShell::OpenUIApp() {
    if (!runMode_) {
        EnableApp(true);
        return;
    }
    if (appIsOpen_) return;
    if (!collectionsBuilt_) return;  // initialization failed: the closed-UI part says so
    // Visibility flags go off before the session opens, so no control shows during the opening.
    for (QObject* o : appControls_->NewEnum()) static_cast<KESTAVControl*>(o)->setTmplVisibleFlag(false);
    for (QObject* o : closedControls_->NewEnum()) static_cast<KESTAVControl*>(o)->setTmplVisibleFlag(false);

    // Without a session, string 1039 is shown, the closed state restored and OnUIAppClosed
    // emitted.
    if (!openSession()) {
        FireCloseSplashScreen();
        showMessage(kIconNone, uiName_, commonText(1039), kButtonsOk, 0);
        releaseSession();
        EnableApp(false);
        eventRaised_ = true;
        emit OnUIAppClosed();
        return;
    }
    appIsOpen_ = true;
    companyId_ = session_->companyId();
    // A false answer means DisplayLocalizeFailure already closed the UI and emitted OnUIAppClosed.
    if (!LocalizeUI(true)) return;
    try {
        DoLangLayout();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
    try {
        CustomResizeUI();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
    try {
        // Fonts come from the common library's block 101, and propagate false changes only the
        // shell's own font.
        applyResFonts(res_.common(), this, false);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
    // A false answer means runOpenSequence already undid its steps and emitted OnUIAppClosed.
    if (!runOpenSequence()) return;
    EnableApp(true);
    try {
        openEndStep();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
    eventRaised_ = true;
    emit OnUIAppOpened();
}

// The link is owned by the shell. If adding it to the collection throws, it is deleted and the
// exception rethrown. dbLinkCmpRW_ is set only after the add succeeded.
void KestavUiShell::initDBLinks() {
    KestavDBLink* link = session_->OpenDBLink(1, 0);
    link->setParent(this);
    try {
        dbLinks_->Add(link, QStringLiteral("mDBLinkCmpRW"));
    } catch (...) {
        delete link;
        throw;
    }
    dbLinkCmpRW_ = link;
}

// done counts finished steps, so cleanup undoes just those, newest first. For example, a failure
// while activating data sources leaves done = 1: message 1034, then the links are closed. An
// access refusal leaves done = 2: message 1033, access rights reset, lookups cleared and data
// sources deactivated. Every failure path then releases the session and emits OnUIAppClosed.
bool KestavUiShell::runOpenSequence() {
    int done = 0;  // steps that succeeded
    bool denied = false;
    try {
        initDBLinks();
        done = 1;
        activateDataSources();
        done = 2;
        if (!checkAccessRights()) {
            denied = true;
            throw UiError(0, id_.uiClass, QStringLiteral("Access denied."));
        }
        done = 3;
        InitAppControls();
        return true;
    } catch (const std::exception& e) {
        FireCloseSplashScreen();
        // A refusal is not passed to the error handler; it has its own message, 1033.
        if (!denied) reportError(e, false);
    }
    const QString error = commonText(102);
    // A failure in InitAppControls shows no message of its own here; it only turns customizing off
    // before the shared cleanup.
    if (done == 3) {
        customizeAllowed_ = false;
        resetAccessRights();
    }
    if (done == 2) {
        if (denied)
            showMessage(kIconCritical, error, messageHeader() + kCrLf2 + commonText(1033), kButtonsOk, kHelpNoAccess);
        else
            showMessage(kIconCritical, error, messageHeader() + kCrLf2 + commonText(1035), kButtonsOk,
                        kHelpAccessCheck);
        customizeAllowed_ = false;
        resetAccessRights();
    }
    if (done >= 2) {
        try {
            clearLookupInfo();
        } catch (const std::exception& e) {
            reportError(e, false);
        }
        try {
            deactivateDataSources();
        } catch (const std::exception& e) {
            reportError(e, false);
        }
    }
    if (done == 1)
        showMessage(kIconCritical, error, messageHeader() + kCrLf2 + commonText(1034), kButtonsOk, kHelpDataSources);
    if (done >= 1) {
        CloseDBLinks();
    } else {
        showMessage(kIconCritical, error, messageHeader() + kCrLf2 + commonText(1036), kButtonsOk, kHelpDBLinks);
        // With no link opened, only the collection is emptied.
        dbLinks_->clear();
    }
    companyId_.clear();
    releaseSession();
    appIsOpen_ = false;
    helpFile_.clear();
    EnableApp(false);
    eventRaised_ = true;
    emit OnUIAppClosed();
    return false;
}

// Macro and UI flags go on for every application control; the saved customizations and the callout
// then decide what stays visible or enabled.
void KestavUiShell::InitAppControls() {
    for (QObject* o : appControls_->NewEnum()) {
        auto* w = static_cast<KESTAVControl*>(o);
        w->setMacroEnabledFlag(true);
        w->setUIEnabledFlag(true);
        w->setMacroVisibleFlag(true);
        w->setUIVisibleFlag(true);
    }
    applySavedCustomizations(customizeTarget());
    initAppCtlsCallout();
}

// Collects everything the customize box and applySavedCustomizations need, including the current
// help file and session.
CustomizeTarget KestavUiShell::customizeTarget() {
    CustomizeTarget t;
    t.controls = custCtls_;
    t.session = session_.data();
    t.uiControl = this;
    t.common = res_.common();
    t.helpFile = helpFile_;
    t.serverName = serverName_;
    t.programId = id_.programId;
    t.uiName = id_.productName;
    t.closeButton = closeButton_;
    return t;
}

// The collection is emptied first, then the link is closed (a failure is reported without display)
// and deleted. The pointer is cleared even when there was no link.
void KestavUiShell::CloseDBLinks() {
    dbLinks_->clear();
    if (dbLinkCmpRW_) {
        try {
            dbLinkCmpRW_->Close();
        } catch (const std::exception& e) {
            reportError(e, false);
        }
        delete dbLinkCmpRW_.data();
    }
    dbLinkCmpRW_ = nullptr;
}

// Outside run mode the application controls always show. The closed-UI controls always get the
// opposite of the application controls. Disabling and enabling the shell again makes the top menus
// refresh.
void KestavUiShell::EnableApp(bool show) {
    const bool app = show || !runMode_;
    for (QObject* o : appControls_->NewEnum()) setTmplFlags(static_cast<KESTAVControl*>(o), app);
    for (QObject* o : closedControls_->NewEnum()) setTmplFlags(static_cast<KESTAVControl*>(o), !app);
    // Refresh the top menus.
    setEnabled(false);
    setEnabled(true);
    update();
}

// The Customize entries and the separator before them show only while customizeAllowed_ is set.
// Enabling comes before showing, and hiding before disabling.
void KestavUiShell::setTmplFlags(KESTAVControl* ctl, bool show) {
    static const QStringList customizeEntries = {QStringLiteral("mnuFile_Customize"), QStringLiteral("mnuFile_s2"),
                                                 QStringLiteral("popmnuFile_Customize"), QStringLiteral("popmnuFile_s2")};
    if (customizeEntries.contains(ctl->Name())) show = show && customizeAllowed_;
    if (show) {
        ctl->setTmplEnabledFlag(true);
        ctl->setTmplVisibleFlag(true);
    } else {
        ctl->setTmplVisibleFlag(false);
        ctl->setTmplEnabledFlag(false);
    }
}

// The UI counts as busy while a wait cursor is set as the application's override cursor.
bool KestavUiShell::busy() {
    const QCursor* c = QApplication::overrideCursor();
    return c && c->shape() == Qt::WaitCursor;
}

// False before any open or close event reached the host, and while busy. A closed UI may always
// close. An open one asks about unsaved changes with the Close caption (1026) as the verb.
bool KestavUiShell::QueryCloseUIApp() {
    if (!eventRaised_ || busy()) return false;
    if (!appIsOpen_) return true;
    return querySaveChanges(actionVerb(commonText(1026)));
}

// A command's caption as the verb of the save-changes question ("&Print..." -> "print").
QString KestavUiShell::actionVerb(QString caption) {
    // "&Close" becomes "close" the same way.
    return caption.remove(QLatin1Char('&')).remove(QStringLiteral("...")).trimmed().toLower();
}

// The focused control's value is committed first when asked. If checking for changes fails, the
// answer is false, as for Cancel. With changes, question 1047 gets the document name and the verb.
// Yes returns whether the save succeeded, No returns true and Cancel returns false.
bool KestavUiShell::querySaveChanges(const QString& action, bool commitActive) {
    if (commitActive) SaveActiveCtlValue();
    bool changed = false;
    try {
        changed = unsavedChangesExist();
    } catch (const std::exception& e) {
        reportError(e, true);
        return false;
    }
    if (!changed) return true;
    const QString text = substituteArgs(commonText(1047), {documentName(), action});
    const int answer = showMessage(kIconQuestion, uiName_, text, kButtonsYesNoCancel, kHelpSaveChanges);
    if (answer == QMessageBox::Yes) {
        try {
            return saveRecord();
        } catch (const std::exception& e) {
            reportError(e, true);
            return false;
        }
    }
    return answer == QMessageBox::No;
}

// Lookups are cleared first. Field edits use their Clear slot when they have one and otherwise get
// an empty text; view lists are cleared only through such a slot. A failure on one control is
// shown, and the loop goes on.
void KestavUiShell::clearAppControls() {
    try {
        clearLookupInfo();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
    for (QObject* c : liveControls()) {
        try {
            if (auto* f = qobject_cast<KestavFieldEditControl*>(c)) {
                // indexOfMethod needs the normalized signature, hence "Clear()" with parentheses,
                // while invokeMethod takes the bare name.
                if (f->metaObject()->indexOfMethod("Clear()") >= 0) QMetaObject::invokeMethod(f, "Clear");
                else f->setText(QString());
            } else if (auto* v = qobject_cast<KestavViewList*>(c)) {
                if (v->metaObject()->indexOfMethod("Clear()") >= 0) QMetaObject::invokeMethod(v, "Clear");
            }
        } catch (const std::exception& e) {
            reportError(e, true);
        }
    }
    try {
        clearCallout();
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// Outside run mode, or when already closed, it only clears the open flag and emits nothing. Each
// step runs inside `step`, so a failure is shown and the next step still runs. Releasing the
// session, resetting state and emitting OnUIAppClosed happen in every case.
void KestavUiShell::CloseUIApp() {
    if (!runMode_ || !appIsOpen_) {
        appIsOpen_ = false;
        return;
    }
    emit BeforeUIAppClosed();
    auto step = [this](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            reportError(e, true);
        }
    };
    step([this] { workingProfileId_.clear(); });
    printer_.reset();  // the next opening may be another user's
    step([this] { clearAppControls(); });
    step([this] {
        customizeAllowed_ = false;
        resetAccessRights();
    });
    step([this] { deactivateDataSources(); });
    step([this] { CloseDBLinks(); });
    // The size is saved before the session is released because it is stored through the session.
    step([this] { saveUISize(); });
    companyId_.clear();
    releaseSession();
    appIsOpen_ = false;
    helpFile_.clear();
    EnableApp(false);
    eventRaised_ = true;
    emit OnUIAppClosed();
}

// Pending events are processed before the close question is asked.
void KestavUiShell::closeButtonClicked() {
    QCoreApplication::processEvents();
    if (QueryCloseUIApp()) CloseUIApp();
}

// ------------------------------------------------------------ events to the host

void KestavUiShell::FireAfterCtlClick(const QString& form, const QString& ctl) { emit AfterCtlClick(form, ctl); }
// Handlers may set *pStatus to 1 to cancel the command, as menuPrint and importExport check.
void KestavUiShell::FireBeforeCtlClick(const QString& form, const QString& ctl, int* pStatus) {
    emit BeforeCtlClick(form, ctl, pStatus);
}
void KestavUiShell::FireCloseSplashScreen() { emit CloseSplashScreen(); }
void KestavUiShell::FireOnLaunchObject(const QString& cls, const QString& codebase, const QString& handle) {
    emit OnLaunchObject(cls, codebase, handle);
}
void KestavUiShell::FireOnLaunchURL(const QString& url) { emit OnLaunchURL(url); }
void KestavUiShell::FireOnPopupClosed(const QString& name) { emit OnPopupClosed(name); }
void KestavUiShell::FireOnPopupOpened(const QString& name, QObject** dss, QObject** ctls, QString* caption,
                                      QPixmap* icon) {
    emit OnPopupOpened(name, dss, ctls, caption, icon);
}

// ------------------------------------------------------------ menus

void KestavUiShell::ShowMenus() {
    // The pop-up opens at the shell's top-left corner on the screen.
    if (menuAllowed()) popup_->popup(mapToGlobal(QPoint(0, 0)));
}

// The control is one stop of its host's tab order that leads on to its own
// controls: Tab into it goes to the first of them, not to the control's
// empty surface (Shift+Tab is the tab manager's: the last of them).
void KestavUiShell::focusInEvent(QFocusEvent* e) {
    // If no child can take focus, the shell keeps focus the normal way.
    if (e->reason() == Qt::TabFocusReason && focusNextPrevChild(true)) return;
    QWidget::focusInEvent(e);
}

void KestavUiShell::mousePressEvent(QMouseEvent* e) {
    // A right click opens the pop-up at the cursor and is not passed on.
    if (e->button() == Qt::RightButton && menuAllowed()) {
        popup_->popup(e->globalPosition().toPoint());
        e->accept();
        return;
    }
    QWidget::mousePressEvent(e);
}

void KestavUiShell::keyReleaseEvent(QKeyEvent* e) {
    // The menu key acts on release and opens the pop-up at the mouse cursor, not at the focused
    // control.
    if (e->key() == Qt::Key_Menu && menuAllowed()) {
        popup_->popup(QCursor::pos());
        e->accept();
        return;
    }
    QWidget::keyReleaseEvent(e);
}

void KestavUiShell::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    if (e->type() == QEvent::FontChange && font() != font_) {
        // Someone replaced the font underneath: the control keeps its own.
    }
}

// The order is: the save question with the Print caption (1004) as the verb, BeforeCtlClick
// (status 1 cancels), printing, then AfterCtlClick.
void KestavUiShell::menuPrint() {
    if (!menuAllowed()) return;
    try {
        if (!querySaveChanges(actionVerb(commonText(1004)))) return;
        int status = 0;
        FireBeforeCtlClick(QString(), QStringLiteral("mnuFile_Print"), &status);
        if (status == 1) return;
        printAction();
        FireAfterCtlClick(QString(), QStringLiteral("mnuFile_Print"));
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// Print Setup: the page layout of the user's printing, kept on the printer
// of this opening and as the user's setting, where the screen's report
// program finds it too.
void KestavUiShell::menuPrintSetup() {
    // The printer is created once per opening and starts from the user's stored layout. A stored
    // text that does not parse leaves Qt's default layout. The setting is written only when the
    // dialog is accepted.
    if (!menuAllowed() || !session_) return;
    try {
        if (!printer_) {
            printer_ = std::make_unique<QPrinter>(QPrinter::HighResolution);
            const QString stored = session_->GetUserProperty(id_.programId, QLatin1String(kv::ui::kPageLayoutSetting));
            if (const std::optional<QPageLayout> layout = kv::ui::pageLayoutFromText(stored))
                printer_->setPageLayout(*layout);
        }
        QPageSetupDialog dialog(printer_.get(), this);
        dialog.setObjectName(QStringLiteral("KESTAVPageSetup"));
        // The title is the Print Setup caption without '&' and "...".
        dialog.setWindowTitle(commonText(1005).remove(QLatin1Char('&')).remove(QStringLiteral("...")));
        if (MessageService::instance().exec(&dialog) != QDialog::Accepted) return;
        session_->SetUserProperty(id_.programId, QLatin1String(kv::ui::kPageLayoutSetting),
                                  kv::ui::pageLayoutToText(printer_->pageLayout()));
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// The refusal check comes before any question or dialog. Without a link or session it stops
// silently after the save question. The component is destroyed before AfterCtlClick is emitted.
void KestavUiShell::importExport(bool import) {
    if (!menuAllowed()) return;
    const QString name = import ? QStringLiteral("mnuFile_Import") : QStringLiteral("mnuFile_Export");
    try {
        // A hidden entry can still be triggered: the screen says whether this
        // user may, before anything is asked or opened.
        const QString refusal = importExportRefusal(import);
        if (!refusal.isEmpty()) {
            showMessage(kIconWarning, uiName_, refusal, kButtonsOk, import ? kHelpImport : kHelpExport);
            return;
        }
        if (!querySaveChanges(actionVerb(commonText(import ? 1007 : 1008)))) return;
        if (!dbLinkCmpRW_ || !session_) return;
        auto component = std::make_unique<kv::ui::KestavImportExport>(session_->session(), dbLinkCmpRW_->link());
        int status = 0;
        FireBeforeCtlClick(QString(), name, &status);
        if (status == 1) return;
        component->RunModal(this, importExportViewIds(import), import, importExportNote(import));
        component.reset();
        FireAfterCtlClick(QString(), name);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// The profile ID the box returns is kept for its next call; CloseUIApp clears it.
void KestavUiShell::menuCustomize() {
    if (!menuAllowed() || !customizeAllowed_) return;
    try {
        // The box reports its own failures; the stored customization is
        // applied again whatever closed it.
        workingProfileId_ = customizeBox(customizeTarget(), workingProfileId_);
    } catch (const std::exception& e) {
        reportError(e, true);
    }
}

// Takes the same path as the Close button, save question included.
void KestavUiShell::menuClose() {
    if (menuAllowed()) closeButtonClicked();
}

// False when there is no help file or the viewer could not show the page.
bool KestavUiShell::showHelp(int context) {
    return !helpFile_.isEmpty() && kv::ui::help::show(helpFile_, context, this);
}

void KestavUiShell::helpContents() {
    if (!menuAllowed()) return;
    // Context 0 asks for the book's contents; without help, string 1040 is shown.
    if (!showHelp(0)) showMessage(kIconNone, uiName_, commonText(1040), kButtonsOk, 0);
}

void KestavUiShell::helpUsingHelp() {
    if (!menuAllowed()) return;
    if (helpFile_.isEmpty()) {
        showMessage(kIconNone, uiName_, commonText(1040), kButtonsOk, 0);
        return;
    }
    // The topic itself, not the contents the viewer falls back to.
    if (!kv::ui::help::hasPage(helpFile_, kHelpUsingHelpTopic) || !showHelp(kHelpUsingHelpTopic))
        showMessage(kIconNone, uiName_, commonText(1041), kButtonsOk, 0);
}

// Walks from the widget up to, but not including, the shell, and reads both property spellings.
// The first nonzero value wins. For example, a field without a context on a page whose container
// has 300 gets 300. With no focus widget or no context, the answer is kHelpMenus.
int KestavUiShell::helpContextOf(const QWidget* w) const {
    for (; w && w != this; w = w->parentWidget()) {
        for (const char* name : {kHelpContextProperty, "HelpContextID"}) {
            bool ok = false;
            const int context = w->property(name).toInt(&ok);
            if (ok && context != 0) return context;
        }
    }
    return kHelpMenus;
}

void KestavUiShell::contextHelp() {
    if (!menuAllowed()) return;
    if (!showHelp(helpContextOf(QApplication::focusWidget())))
        showMessage(kIconNone, uiName_, commonText(1040), kButtonsOk, 0);
}

// Incomplete libraries are thrown into the same catch as any About box failure, which shows a
// fixed English message with help on localizing.
void KestavUiShell::helpAbout() {
    if (!menuAllowed()) return;
    try {
        if (!res_.complete()) throw UiError(kErrResourcesMissing, id_.uiClass, kNoResources);
        kv::ui::AboutBox::run(uiName_, id_.appId, id_.appVersion, id_.programId, session_.data(), uiIcon_, this);
    } catch (const std::exception&) {
        MessageService::instance().message(this, QMessageBox::Critical, QStringLiteral("Error"),
                                           QStringLiteral("[About ") + id_.productName + QStringLiteral("]") + kCrLf2 +
                                               kNoResources,
                                           QMessageBox::Ok, QMessageBox::NoButton, helpFile_, kHelpLocalize);
    }
}

// The nearest field edit or view list above the focus widget commits, and the walk stops there. A
// failure also stops it without a further message.
void KestavUiShell::SaveActiveCtlValue() {
    QWidget* focus = QApplication::focusWidget();
    for (QWidget* w = focus; w && w != this; w = w->parentWidget()) {
        try {
            if (auto* f = qobject_cast<KestavFieldEditControl*>(w)) {
                f->SaveValueToField();
                return;
            }
            if (auto* v = qobject_cast<KestavViewList*>(w)) {
                v->SaveRecord();
                return;
            }
        } catch (const std::exception&) {
            return;  // the control told the user already
        }
    }
}

// ------------------------------------------------------------ appearance

void KestavUiShell::applyColors() {
    // The shell's own Window roles get its colours. Each colour-taking control gets them too when
    // it is free or elsewhere, the system button colours on a tab page, and its frame's colours in
    // a frame. A tab widget's own text always uses the system button text colour.
    QPalette own = palette();
    own.setColor(QPalette::Window, backColor_);
    own.setColor(QPalette::WindowText, foreColor_);
    setPalette(own);
    const QColor face = QApplication::palette().color(QPalette::Button);
    const QColor faceText = QApplication::palette().color(QPalette::ButtonText);
    for (QObject* c : liveControls()) {
        auto* w = qobject_cast<QWidget*>(c);
        if (!w || !takesColors(w)) continue;
        const QWidget* frame = nullptr;
        QColor back = backColor_, fore = foreColor_;
        switch (placeOf(w, this, &frame)) {
            case Place::TabPage:
                back = face;
                fore = faceText;
                break;
            case Place::Frame:
                back = frame->palette().color(QPalette::Window);
                fore = frame->palette().color(QPalette::WindowText);
                break;
            default: break;
        }
        if (qobject_cast<QTabWidget*>(w)) fore = faceText;
        QPalette p = w->palette();
        p.setColor(QPalette::Window, back);
        p.setColor(QPalette::WindowText, fore);
        w->setPalette(p);
    }
}

// Assignment and applyColors failures go to the property error handler under the property name, as
// a property write.
void KestavUiShell::setBackColor(const QColor& c) {
    try {
        backColor_ = c;
        applyColors();
    } catch (const std::exception& e) {
        uiPropKestavErrorHandler(errorInfoOf(e), QStringLiteral("BackColor"), kProcPropertyLet, QString());
    }
}

void KestavUiShell::setForeColor(const QColor& c) {
    try {
        foreColor_ = c;
        applyColors();
    } catch (const std::exception& e) {
        uiPropKestavErrorHandler(errorInfoOf(e), QStringLiteral("ForeColor"), kProcPropertyLet, QString());
    }
}

void KestavUiShell::setMaskColor(const QColor& c) { maskColor_ = c; }

// Any value other than Transparent counts as Opaque. Field edits fill their background only when
// opaque; labels never do.
void KestavUiShell::setBackStyle(int style) {
    backStyle_ = style == Transparent ? Transparent : Opaque;
    setAutoFillBackground(backStyle_ == Opaque);
    for (QObject* c : liveControls())
        if (auto* w = qobject_cast<QWidget*>(c); w && (qobject_cast<KestavFieldEditControl*>(w) || qobject_cast<QLabel*>(w)))
            w->setAutoFillBackground(backStyle_ == Opaque && !qobject_cast<QLabel*>(w));
}

// Any value other than FixedSingle counts as None.
void KestavUiShell::setBorderStyle(int style) {
    borderStyle_ = style == FixedSingle ? FixedSingle : None;
    update();
}

void KestavUiShell::setEnabledProperty(bool on) { QWidget::setEnabled(on); }

// A default-constructed font means the application's font. Menus, scroll bars and lines keep their
// own fonts.
void KestavUiShell::setFontProperty(const QFont& f) {
    font_ = f == QFont() ? QApplication::font() : f;
    setFont(font_);
    for (QObject* c : liveControls()) {
        auto* w = qobject_cast<QWidget*>(c);
        if (!w || qobject_cast<QMenu*>(w) || qobject_cast<QScrollBar*>(w) || qobject_cast<KESTAVLine*>(w)) continue;
        w->setFont(font_);
    }
}

void KestavUiShell::setMaskPicture(const QPixmap& p) { maskPicture_ = p; }
void KestavUiShell::setPicture(const QPixmap& p) {
    picture_ = p;
    update();
}

// Every widget among the controls gets the direction; actions are not widgets and are skipped.
void KestavUiShell::setRightToLeft(bool on) {
    const Qt::LayoutDirection d = on ? Qt::RightToLeft : Qt::LeftToRight;
    setLayoutDirection(d);
    for (QObject* c : liveControls())
        if (auto* w = qobject_cast<QWidget*>(c)) w->setLayoutDirection(d);
}

// ------------------------------------------------------------ container

QVariantMap KestavUiShell::writeProperties() const {
    // The same eight keys readProperties reads back; ObjectHandle, ServerName and SessionID are
    // read but not written here.
    return {{QStringLiteral("BackColor"), backColor_},   {QStringLiteral("BackStyle"), backStyle_},
            {QStringLiteral("BorderStyle"), borderStyle_}, {QStringLiteral("Font"), font_},
            {QStringLiteral("ForeColor"), foreColor_},   {QStringLiteral("MaskColor"), maskColor_},
            {QStringLiteral("MaskPicture"), maskPicture_}, {QStringLiteral("Picture"), picture_}};
}

// Missing keys fall back to the system button colours, BackStyle 1 and BorderStyle 0. The font
// changes only when the bag has one. Extender flags are reset last, after the new properties are
// in place.
void KestavUiShell::readProperties(const QVariantMap& bag) {
    const QPalette sys = QApplication::palette();
    setBackColor(bag.value(QStringLiteral("BackColor"), sys.color(QPalette::Button)).value<QColor>());
    setBackStyle(bag.value(QStringLiteral("BackStyle"), 1).toInt());
    setBorderStyle(bag.value(QStringLiteral("BorderStyle"), 0).toInt());
    if (bag.contains(QStringLiteral("Font"))) setFontProperty(bag.value(QStringLiteral("Font")).value<QFont>());
    setForeColor(bag.value(QStringLiteral("ForeColor"), sys.color(QPalette::ButtonText)).value<QColor>());
    setMaskColor(bag.value(QStringLiteral("MaskColor"), sys.color(QPalette::ButtonText)).value<QColor>());
    setMaskPicture(bag.value(QStringLiteral("MaskPicture")).value<QPixmap>());
    setPicture(bag.value(QStringLiteral("Picture")).value<QPixmap>());
    objectHandle_ = bag.value(QStringLiteral("ObjectHandle"), QString()).toString();
    serverName_ = bag.value(QStringLiteral("ServerName"), QString()).toString();
    sessionId_ = bag.value(QStringLiteral("SessionID"), 0).toInt();
    InitExtenderProperties();
}

// False for SafetyOther. Otherwise both option bits are reported as supported, and as enabled only
// the one that belongs to the interface.
bool KestavUiShell::safetyOptions(SafetyInterface iface, int* supported, int* enabled) {
    if (iface == SafetyOther) return false;
    *supported = kSafeForUntrustedCaller | kSafeForUntrustedData;
    *enabled = iface == SafetyDispatch ? kSafeForUntrustedCaller : kSafeForUntrustedData;
    return true;
}

// Succeeds only when mask and enabled both equal exactly the option that belongs to the interface.
bool KestavUiShell::setSafetyOptions(SafetyInterface iface, int mask, int enabled) {
    if (iface == SafetyOther) return false;
    const int option = iface == SafetyDispatch ? kSafeForUntrustedCaller : kSafeForUntrustedData;
    return mask == option && enabled == option;
}

}  // namespace kv::tmpl
