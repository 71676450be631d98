// The Customize box and the application of stored customizations (see
// customize_box.h).
#include "customize_box.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "control_props.h"
#include "error_format.h"
#include "error_handlers.h"
#include "help_viewer.h"
#include "kestav_session.h"
#include "kv_list.h"
#include "line_control.h"
#include "message_service.h"
#include "modal_ui_host.h"
#include "res_layout.h"
#include "ui_services.h"

namespace kv::tmpl {

namespace {

// Texts of the common library.
enum Text : int {
    // Ids passed to the common library's string lookup through text(). The header texts wrap the
    // caption in header().
    kTxtWarningTitle = 101,
    kTxtErrorTitle = 102,
    kTxtHeaderOpen = 2201,
    kTxtHeaderClose = 2202,
    kTxtSave = 2203,
    kTxtCancel = 2204,
    kTxtOK = 2205,
    kTxtCaption = 2206,
    kTxtDescription = 2207,
    kTxtOtherProfiles = 2208,
    kTxtShow = 2209,
    kTxtWorking = 2210,
    kTxtNoWorkingProfile = 2211,
    kTxtSetupFailed = 2212,
};
// Pictures and layout blocks of the common library.
constexpr int kBmpNewProfile = 2201;
// Layout block ids for getDesignSize and applyLayoutBlock in SetupForm. kBmpNewProfile goes to
// picture() instead.
constexpr int kBlockDesignSize = 2201;
constexpr int kBlockPlacement = 2202;

// Object name of the close button. isCustomizable turns it away, so no customization can hide it.
const QString kCloseButton = QStringLiteral("APP_Close_Button");
constexpr int kTagRole = Qt::UserRole;  // a node's control name, an item's profile description

// The form's design: the box's inner size and each control's place, in twips.
constexpr double kDesignWidth = 9165, kDesignHeight = 7215;

// Goes through ctlSetGeometry, so the design twips become pixels, e.g. a left of 150 twips gives
// 10 px.
void place(QWidget* w, double left, double top, double width, double height) {
    ctlSetGeometry(w, TwipsRect{left, top, width, height});
}

}  // namespace

// ---- which controls are customizable ------------------------------------------------------

bool isCustomizable(const QObject* ctl) {
    const auto* w = qobject_cast<const QWidget*>(ctl);
    // Only widgets qualify. Menus, menu bars, tab controls, tab bars, lines, scroll bars,
    // splitters, stacked widgets and scroll areas are left out, along with the close button.
    if (!w || w->objectName() == kCloseButton) return false;
    return !qobject_cast<const QMenu*>(w) && !qobject_cast<const QMenuBar*>(w) && !qobject_cast<const QTabWidget*>(w) &&
           !qobject_cast<const QTabBar*>(w) && !qobject_cast<const KESTAVLine*>(w) &&
           !qobject_cast<const QScrollBar*>(w) && !qobject_cast<const QSplitter*>(w) &&
           !qobject_cast<const QStackedWidget*>(w) && !qobject_cast<const QScrollArea*>(w);
}

void addCustomizableControls(KESTAVControls& all, KESTAVCustCtls& custom) {
    // Each entry of all is taken as a KESTAVControl and judged by the control it wraps. Qualifying
    // entries are added to custom in enumeration order.
    for (QObject* o : all.NewEnum()) {
        auto* actl = static_cast<KESTAVControl*>(o);
        if (isCustomizable(actl->wrappedControl())) custom.Add(actl);
    }
}

// ---- applying the stored customization ----------------------------------------------------

namespace {

void showThrough(const CustomizeTarget& t, const ErrorInfo& e) {
    stdKestavErrorHandler(e, t.uiControl, t.session, t.common, true, true);
}

void showAll(const CustomizeTarget& t) {
    // Resets every customizable control to visible and enabled, so controls hidden by an earlier
    // profile come back. One control's failure is reported and the others still go.
    for (KESTAVCustCtl* c : t.controls->NewEnum()) {
        try {
            c->setVisibleFlag(true);
            c->setEnabledFlag(true);
        } catch (const std::exception& e) {
            showThrough(t, errorInfoOf(e));
        }
    }
}

}  // namespace

void applySavedCustomizations(const CustomizeTarget& t) {
    // Needs both the control list and the session; without either it does nothing, not even the
    // reset. The session's list names the controls to hide. If that list can't be read, the error
    // is reported and every control stays shown.
    if (!t.controls || !t.session) return;
    showAll(t);
    QStringList hidden;
    try {
        hidden = t.session->UserCustomization(t.uiName);
    } catch (const std::exception& e) {
        showThrough(t, errorInfoOf(e));
        return;
    }
    for (const QString& name : hidden) {
        KESTAVCustCtl* c = nullptr;
        try {
            c = t.controls->Item(name);
        } catch (const std::exception& e) {
            // A control renamed or removed since the profile was saved.
            ErrorInfo info = errorInfoOf(e);
            // The explanation goes in front of the original description, separated by a blank
            // line, and Help points at the customize topic. The loop then moves on to the next
            // name.
            info.description = QStringLiteral("The customization of your profile hides the control \"%1\", which this "
                                              "screen no longer has. Ask an administrator to open File > Customize and "
                                              "save the profile's customization again.")
                                   .arg(name) +
                               QLatin1String(kCrLf) + QLatin1String(kCrLf) + info.description;
            info.helpFile = t.helpFile;
            info.helpContext = kCustomizeHelpContext;
            showThrough(t, info);
            continue;
        }
        try {
            c->setVisibleFlag(false);
            c->setEnabledFlag(false);
        } catch (const std::exception& e) {
            showThrough(t, errorInfoOf(e));
        }
    }
}

// ---- running the box --------------------------------------------------------------------

QString customizeBox(const CustomizeTarget& t, const QString& workingProfileId) {
    // QPointer becomes null if the widget is destroyed while the box runs, so the focus restore
    // below never touches a deleted widget.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    QString working = workingProfileId;
    {
        auto* ui = qobject_cast<QWidget*>(t.uiControl);
        // The box lives in this inner scope, so it is destroyed before focus is restored. It is
        // parented to the UI's top-level window, or has no parent when uiControl isn't a widget.
        KESTAVUICustomizeBox box(ui ? ui->window() : nullptr);
        // When setup fails, the box is never shown and the caller gets back the profile id it
        // passed in.
        if (box.SetupForm(t, workingProfileId)) {
            kv::ui::MessageService::instance().exec(&box);
            working = box.workingProfileId();
            // The box changed the live controls while previewing profiles, so the user's own
            // stored customization is applied again.
            applySavedCustomizations(t);
        }
    }
    // Focus goes back to where it was if that widget can still take it, else to the close button,
    // else it is left alone.
    if (focused && focused->isVisible() && focused->isEnabled()) focused->setFocus();
    else if (t.closeButton && t.closeButton->isVisible() && t.closeButton->isEnabled()) t.closeButton->setFocus();
    return working;
}

// ---- the box ----------------------------------------------------------------------------

KESTAVUICustomizeBox::KESTAVUICustomizeBox(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint),
      lblWorking_(new QLabel(this)),
      cboWorkingProfile_(new QComboBox(this)),
      cmdNewProfile_(new QToolButton(this)),
      lblDescription_(new QLabel(this)),
      txtWPDesc_(new QLineEdit(this)),
      lblShow_(new QLabel(this)),
      tvwShow_(new QTreeWidget(this)),
      lblOtherProfiles_(new QLabel(this)),
      lvwOtherProfiles_(new QListWidget(this)),
      cmdOK_(new QPushButton(this)),
      cmdCancel_(new QPushButton(this)),
      cmdSave_(new QPushButton(this)) {
    setObjectName(QStringLiteral("KESTAVUICustomizeBox"));
    struct Design {
        QWidget* w;
        const char* name;
        double left, top, width, height;
    };
    // Each control's place in twips at the design size, e.g. cmdOK at 5550, 6750 lands at 370, 450
    // px, and its 1065 x 315 twips become 71 x 21 px.
    const Design design[] = {
        {lblWorking_, "lblWorking", 150, 150, 1890, 315},
        {cboWorkingProfile_, "cboWorkingProfile", 2100, 150, 2865, 315},
        {cmdNewProfile_, "cmdNewProfile", 5010, 135, 240, 315},
        {lblDescription_, "lblDescription", 150, 600, 1890, 315},
        {txtWPDesc_, "txtWPDesc", 2100, 600, 6915, 315},
        {lblShow_, "lblShow", 150, 1125, 8865, 240},
        {tvwShow_, "tvwShow", 150, 1425, 8865, 3165},
        {lblOtherProfiles_, "lblOtherProfiles", 150, 4800, 8865, 240},
        {lvwOtherProfiles_, "lvwOtherProfiles", 150, 5100, 8865, 1515},
        {cmdOK_, "cmdOK", 5550, 6750, 1065, 315},
        {cmdCancel_, "cmdCancel", 6750, 6750, 1065, 315},
        {cmdSave_, "cmdSave", 7950, 6750, 1065, 315},
    };
    for (const Design& d : design) {
        d.w->setObjectName(QString::fromLatin1(d.name));
        place(d.w, d.left, d.top, d.width, d.height);
        d.w->setProperty("HelpContextID", kCustomizeHelpContext);
    }
    // 9165 x 7215 twips gives a fixed 611 x 481 px box until a localized design size changes it.
    setFixedSize(twipsToPixels(kDesignWidth), twipsToPixels(kDesignHeight));
    // F1 anywhere in the box opens its help topic.
    auto* f1 = new QShortcut(QKeySequence::HelpContents, this);
    // Reads target_.helpFile when F1 is pressed. release() keeps that field, so F1 still finds its
    // topic after the lists are emptied.
    connect(f1, &QShortcut::activated, this, [this] { kv::ui::help::show(target_.helpFile, kCustomizeHelpContext, this); });

    cboWorkingProfile_->setEditable(false);
    txtWPDesc_->setReadOnly(true);
    QPalette face = txtWPDesc_->palette();
    // Gives the read-only description box the button face colour as its background.
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    txtWPDesc_->setPalette(face);
    // NoFocus keeps it out of the tab order set up below.
    txtWPDesc_->setFocusPolicy(Qt::NoFocus);
    tvwShow_->setHeaderHidden(true);
    tvwShow_->setRootIsDecorated(true);
    tvwShow_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The other-profiles list sorts itself, so items put back by ChooseWorkingProfile land in
    // order.
    lvwOtherProfiles_->setSortingEnabled(true);
    lvwOtherProfiles_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lblWorking_->setBuddy(cboWorkingProfile_);
    lblShow_->setBuddy(tvwShow_);
    lblOtherProfiles_->setBuddy(lvwOtherProfiles_);
    // OK is the default button, so Enter confirms. Save and Cancel don't become the default when
    // they get focus.
    cmdOK_->setDefault(true);
    cmdOK_->setAutoDefault(true);
    cmdSave_->setAutoDefault(false);
    cmdCancel_->setAutoDefault(false);
    // Explicit tab order for the focusable controls. Labels and the read-only description aren't
    // in it.
    setTabOrder(cboWorkingProfile_, cmdNewProfile_);
    setTabOrder(cmdNewProfile_, tvwShow_);
    setTabOrder(tvwShow_, lvwOtherProfiles_);
    setTabOrder(lvwOtherProfiles_, cmdOK_);
    setTabOrder(cmdOK_, cmdCancel_);
    setTabOrder(cmdCancel_, cmdSave_);

    // The load state: no captions, nothing to edit until a profile is chosen.
    setEditing(false);
    // Profile choice and New stay off until SetupForm has filled the lists. Cancel stays on, so
    // the box can always be closed.
    cboWorkingProfile_->setEnabled(false);
    cmdNewProfile_->setEnabled(false);
    cmdCancel_->setEnabled(true);

    // activated fires only on a user's choice, not on setCurrentIndex from code, so filling the
    // combo doesn't re-enter ChooseWorkingProfile.
    connect(cboWorkingProfile_, &QComboBox::activated, this,
            [this](int i) { ChooseWorkingProfile(cboWorkingProfile_->itemText(i)); });
    connect(cmdNewProfile_, &QToolButton::clicked, this, [this] { NewProfile(); });
    // itemChanged also fires for setCheckState from code. nodeChanged ignores those while filling_
    // is set.
    connect(tvwShow_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* node, int) { nodeChanged(node); });
    connect(cmdSave_, &QPushButton::clicked, this, [this] {
        Save();
        if (isVisible()) cboWorkingProfile_->setFocus();
    });
    connect(cmdOK_, &QPushButton::clicked, this, [this] { OK(); });
    connect(cmdCancel_, &QPushButton::clicked, this, &QDialog::reject);  // Esc too
}

KESTAVUICustomizeBox::~KESTAVUICustomizeBox() = default;

// Gives empty strings when no common library is attached, as after release().
QString KESTAVUICustomizeBox::text(int id) const { return target_.common ? target_.common->string(id) : QString(); }

// The caption framed by the library's opening and closing header texts, used at the top of the
// box's messages.
QString KESTAVUICustomizeBox::header() const {
    return text(kTxtHeaderOpen) + text(kTxtCaption) + text(kTxtHeaderClose);
}

// Always offers OK and Help, with Help pointing at the given topic in the target's help file.
void KESTAVUICustomizeBox::message(MessageIcon icon, const QString& title, const QString& body, int helpContext) const {
    MessageRequest m;
    m.icon = icon;
    m.title = title;
    m.text = body;
    m.buttons = kBtnOk | kBtnHelp;
    m.helpFile = target_.helpFile;
    m.helpContext = helpContext;
    m.parent = const_cast<KESTAVUICustomizeBox*>(this);
    uiServices().showMessage(m);
}

void KESTAVUICustomizeBox::report(const std::exception& e) const {
    stdKestavErrorHandler(errorInfoOf(e), target_.uiControl, target_.session, target_.common, true, true);
}

// Steps run in order: texts, layout, working profile, lists, tree, preview. Without a common
// library, or when any later step throws, it shows a message, releases and returns false, and the
// caller then skips exec.
bool KESTAVUICustomizeBox::SetupForm(const CustomizeTarget& target, const QString& workingProfileId) {
    target_ = target;
    // 1. the localized texts
    if (!target.common) {
        // The text is literal here because the localized texts are what is missing.
        message(MessageIcon::Critical, QStringLiteral("Error"),
                QStringLiteral("[\"Customize\" Box]") + QLatin1String(kCrLf) + QLatin1String(kCrLf) +
                    QStringLiteral("Localized resources aren't available."),
                kNoResourcesHelpContext);
        release();
        return false;
    }
    setWindowTitle(text(kTxtCaption));
    lblWorking_->setText(text(kTxtWorking));
    lblDescription_->setText(text(kTxtDescription));
    lblShow_->setText(text(kTxtShow));
    lblOtherProfiles_->setText(text(kTxtOtherProfiles));
    cmdOK_->setText(text(kTxtOK));
    cmdCancel_->setText(text(kTxtCancel));
    cmdSave_->setText(text(kTxtSave));
    cmdNewProfile_->setIcon(QIcon(QPixmap::fromImage(target.common->picture(kBmpNewProfile, PictureKind::Bitmap))));
    try {
        // 2. the localized layout: the design size, the places, the fonts
        double height = pixelsToTwips(this->height()), width = pixelsToTwips(this->width());
        const double h0 = height, w0 = width;
        if (getDesignSize(target.common, kBlockDesignSize, height, width))
            setFixedSize(this->width() + twipsToPixels(width - w0), this->height() + twipsToPixels(height - h0));
        QList<QObject*> controls;
        // Only the box's direct child widgets go to the layout block, not the internal parts of
        // the combo, tree or lists.
        for (QWidget* w : findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) controls << w;
        applyLayoutBlock(target.common, controls, kBlockPlacement);
        applyResFonts(target.common, this, true);
        // 3. the working profile
        workingProfile_ = workingProfileId;
        // 4. the profiles
        fillProfileLists();
        // 5. one node per customizable control
        filling_ = true;
        tvwShow_->clear();
        if (target.controls) {
            for (KESTAVCustCtl* c : target.controls->NewEnum()) {
                QString caption;
                // A control whose caption throws is listed with empty quotes after its name.
                try {
                    caption = c->caption();
                } catch (const std::exception&) {
                    // a control without a readable caption is listed by its name
                }
                const QString name = c->name();
                // The node reads like [cmdPrint]    "Print": the control name in brackets, four
                // spaces, then the quoted caption.
                auto* node = new QTreeWidgetItem(tvwShow_, {QLatin1Char('[') + name + QStringLiteral("]    \"") + caption +
                                                            QLatin1Char('"')});
                // The name is kept in the item's data, so Save and showWorkingProfile never parse
                // the display text.
                node->setData(0, kTagRole, name);
                node->setFlags(node->flags() | Qt::ItemIsUserCheckable);
                // Every node starts checked; showWorkingProfile unchecks the hidden ones.
                node->setCheckState(0, Qt::Checked);
            }
        }
        filling_ = false;
        // 6.
        showWorkingProfile();
        // 7.
        cboWorkingProfile_->setEnabled(true);
        // The comparison ignores case. When the box runs from the profile maintenance program
        // itself, the New button, which would launch that program, is disabled and hidden.
        const bool self = target.programId.compare(QLatin1String(kProfileMaintenanceId), Qt::CaseInsensitive) == 0;
        cmdNewProfile_->setEnabled(!self);
        cmdNewProfile_->setVisible(!self);
        return true;
    } catch (const std::exception&) {
        // Cleared here too, so a throw during the fill doesn't leave nodeChanged blocked.
        filling_ = false;
        message(MessageIcon::Critical, text(kTxtErrorTitle),
                header() + QLatin1String(kCrLf) + QLatin1String(kCrLf) + text(kTxtSetupFailed), kCustomizeHelpContext);
        release();
        return false;
    }
}

QListWidgetItem* KESTAVUICustomizeBox::otherProfileItem(const QString& id) const {
    // Case-insensitive linear search of the other-profiles list by id. Returns null when the id is
    // absent.
    for (int i = 0; i < lvwOtherProfiles_->count(); ++i)
        if (lvwOtherProfiles_->item(i)->text().compare(id, Qt::CaseInsensitive) == 0) return lvwOtherProfiles_->item(i);
    return nullptr;
}

void KESTAVUICustomizeBox::fillProfileLists() {
    // Fills the combo and the list with the same ids, then takes the working profile out of the
    // list. A missing description reads as empty. An empty or unknown working id leaves no profile
    // chosen.
    QStringList ids, descriptions;
    if (target_.session) target_.session->profiles(ids, descriptions);
    for (qsizetype i = 0; i < ids.size(); ++i) {
        cboWorkingProfile_->addItem(ids[i]);
        auto* item = new QListWidgetItem(ids[i], lvwOtherProfiles_);
        item->setData(kTagRole, descriptions.value(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    cboWorkingProfile_->model()->sort(0);
    QListWidgetItem* own = workingProfile_.isEmpty() ? nullptr : otherProfileItem(workingProfile_);
    if (!own) {
        workingProfile_.clear();
        workingDescription_.clear();
        cboWorkingProfile_->setCurrentIndex(-1);
        txtWPDesc_->clear();
        return;
    }
    // Takes the id's spelling from the session's list, e.g. "admin" becomes "Admin" when that is
    // how the session stores it.
    workingProfile_ = own->text();
    workingDescription_ = own->data(kTagRole).toString();
    txtWPDesc_->setText(workingDescription_);
    // Deleting the item also removes it from the list widget.
    delete own;
    // MatchFixedString ignores case here because MatchCaseSensitive isn't given.
    cboWorkingProfile_->setCurrentIndex(cboWorkingProfile_->findText(workingProfile_, Qt::MatchFixedString));
}

void KESTAVUICustomizeBox::setEditing(bool on) {
    // Editing covers the tree, the other-profiles list, Save and OK. The profile combo and the New
    // button are switched separately.
    tvwShow_->setEnabled(on);
    lvwOtherProfiles_->setEnabled(on);
    cmdSave_->setEnabled(on);
    cmdOK_->setEnabled(on);
}

void KESTAVUICustomizeBox::showWorkingProfile() {
    // Previews the working profile on the live screen: every control is shown, then the ones the
    // profile hides are unchecked and hidden. Updates are suspended and filling_ is set, so those
    // check changes don't travel back through nodeChanged.
    if (!target_.controls || !target_.session) {
        setEditing(false);
        return;
    }
    tvwShow_->setUpdatesEnabled(false);
    filling_ = true;
    showAll(target_);
    const auto checkAll = [this] {
        for (int i = 0; i < tvwShow_->topLevelItemCount(); ++i) tvwShow_->topLevelItem(i)->setCheckState(0, Qt::Checked);
    };
    if (!workingProfile_.isEmpty()) {
        QStringList hidden;
        try {
            // A failed read is reported and then treated as hiding nothing.
            hidden = target_.session->ProfileCustomization(workingProfile_, target_.uiName);
        } catch (const std::exception& e) {
            report(e);
        }
        checkAll();
        for (int i = 0; i < tvwShow_->topLevelItemCount(); ++i) {
            QTreeWidgetItem* node = tvwShow_->topLevelItem(i);
            const QString name = node->data(0, kTagRole).toString();
            // Control names are matched ignoring case.
            if (!hidden.contains(name, Qt::CaseInsensitive)) continue;
            node->setCheckState(0, Qt::Unchecked);
            try {
                KESTAVCustCtl* c = target_.controls->Item(name);
                c->setVisibleFlag(false);
                c->setEnabledFlag(false);
            } catch (const std::exception& e) {
                report(e);
            }
        }
        setEditing(true);
    } else {
        // With no working profile, every node is checked and editing is off, so nothing can be
        // saved.
        checkAll();
        setEditing(false);
    }
    filling_ = false;
    tvwShow_->setUpdatesEnabled(true);
}

void KESTAVUICustomizeBox::nodeChanged(QTreeWidgetItem* node) {
    // Applies a user's check change to the live control at once. Checked enables, then shows;
    // unchecked hides, then disables. Ignored while filling_ is set.
    if (filling_ || !node || !target_.controls) return;
    try {
        KESTAVCustCtl* c = target_.controls->Item(node->data(0, kTagRole).toString());
        if (node->checkState(0) == Qt::Checked) {
            c->setEnabledFlag(true);
            c->setVisibleFlag(true);
        } else {
            c->setVisibleFlag(false);
            c->setEnabledFlag(false);
        }
    } catch (const std::exception& e) {
        report(e);
    }
}

void KESTAVUICustomizeBox::ChooseWorkingProfile(const QString& chosen) {
    // Choosing the current profile again changes nothing, except that editing is switched off when
    // there is no profile.
    if (chosen.compare(workingProfile_, Qt::CaseInsensitive) == 0) {
        if (workingProfile_.isEmpty()) setEditing(false);
        return;
    }
    if (!workingProfile_.isEmpty()) {
        // The old working profile goes back into the list with its description. The loop below
        // sets its check state with all the others.
        auto* back = new QListWidgetItem(workingProfile_, lvwOtherProfiles_);
        back->setData(kTagRole, workingDescription_);
        back->setFlags(back->flags() | Qt::ItemIsUserCheckable);
    }
    workingProfile_ = chosen;
    workingDescription_.clear();
    if (QListWidgetItem* own = otherProfileItem(chosen)) {
        workingProfile_ = own->text();
        workingDescription_ = own->data(kTagRole).toString();
        delete own;
    }
    txtWPDesc_->setText(workingDescription_);
    // The list is hidden while its checks are cleared, so picks made for the previous profile
    // don't carry over. It is shown again only if it was showing.
    const bool shown = lvwOtherProfiles_->isVisible();
    if (shown) lvwOtherProfiles_->hide();
    for (int i = 0; i < lvwOtherProfiles_->count(); ++i) lvwOtherProfiles_->item(i)->setCheckState(Qt::Unchecked);
    if (shown) lvwOtherProfiles_->show();
    // The combo moves only if the chosen id is found; the match ignores case.
    const int at = cboWorkingProfile_->findText(workingProfile_, Qt::MatchFixedString);
    if (at >= 0) cboWorkingProfile_->setCurrentIndex(at);
    showWorkingProfile();
}

void KESTAVUICustomizeBox::NewProfile() {
    // Disabled while it runs, so a second click can't start another launch. Every step below
    // catches its own errors, so the button is always re-enabled at the end.
    cmdNewProfile_->setEnabled(false);
    // Each step runs whatever the one before did: a failed launch leaves the box as it was.
    QStringList launch;
    QString returned;
    try {
        // SUPPRESS_CUSTOMIZE=YES goes to the launched profile maintenance program. A failed lookup
        // leaves launch empty, and the host is still started with it.
        launch = target_.session->LaunchInfo(QLatin1String(kProfileMaintenanceId),
                                             kv::ui::kvlist::pair(QStringLiteral("SUPPRESS_CUSTOMIZE"), QStringLiteral("YES")));
    } catch (const std::exception&) {
    }
    try {
        kv::ui::KestavModalUIHost host;
        host.Init(launch, target_.serverName);
        returned = host.RunModal(this);
        host.End();
    } catch (const std::exception&) {
    }
    // No new profile (cancelled, or the program failed): the working profile stays.
    QString created;
    if (kv::ui::kvlist::value(returned, QStringLiteral("PROFILEID"), created) && !created.isEmpty()) workingProfile_ = created;
    try {
        // The lists are rebuilt from the session, so a profile the program created shows up.
        // fillProfileLists drops the working id if the session no longer has it.
        cboWorkingProfile_->clear();
        lvwOtherProfiles_->clear();
        txtWPDesc_->clear();
        fillProfileLists();
    } catch (const std::exception&) {
    }
    for (int i = 0; i < lvwOtherProfiles_->count(); ++i) lvwOtherProfiles_->item(i)->setCheckState(Qt::Unchecked);
    showWorkingProfile();
    cboWorkingProfile_->show();
    cboWorkingProfile_->setFocus();
    cmdNewProfile_->setEnabled(true);
}

void KESTAVUICustomizeBox::Save() {
    // Saves to the working profile and to each checked other profile in one call. The hidden list
    // holds every unchecked node's name. A failure is reported, and editing stays on.
    if (workingProfile_.isEmpty() || !target_.session || !target_.controls) {
        setEditing(false);
        return;
    }
    // The working profile always comes first in the list passed to the session.
    QStringList profiles{workingProfile_};
    for (int i = 0; i < lvwOtherProfiles_->count(); ++i)
        if (lvwOtherProfiles_->item(i)->checkState() == Qt::Checked) profiles << lvwOtherProfiles_->item(i)->text();
    QStringList hidden;
    for (int i = 0; i < tvwShow_->topLevelItemCount(); ++i)
        if (tvwShow_->topLevelItem(i)->checkState(0) != Qt::Checked)
            hidden << tvwShow_->topLevelItem(i)->data(0, kTagRole).toString();
    try {
        target_.session->SaveCustomization(profiles, target_.uiName, hidden);
    } catch (const std::exception& e) {
        report(e);
    }
    setEditing(true);
}

void KESTAVUICustomizeBox::OK() {
    // With no working profile there is nothing to save, so a warning is shown, and the box closes
    // anyway.
    if (!workingProfile_.isEmpty()) {
        Save();
    } else {
        message(MessageIcon::Warning, text(kTxtWarningTitle),
                header() + QLatin1String(kCrLf) + QLatin1String(kCrLf) + text(kTxtNoWorkingProfile),
                kCustomizeHelpContext);
    }
    // accept goes through done, which releases the box's lists and references.
    accept();
}

void KESTAVUICustomizeBox::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Focus starts on the profile combo each time the box is shown.
    cboWorkingProfile_->setFocus();
}

void KESTAVUICustomizeBox::done(int result) {
    // OK, Cancel, Esc and the window's close button all end in done, so release runs on every
    // close.
    release();
    QDialog::done(result);
}

// Unloading: the lists are emptied and the references let go; the working
// profile stays readable for the caller.
void KESTAVUICustomizeBox::release() {
    // filling_ is set while clearing, so the tree's signals do nothing.
    filling_ = true;
    cboWorkingProfile_->hide();
    cboWorkingProfile_->clear();
    tvwShow_->clear();
    lvwOtherProfiles_->clear();
    filling_ = false;
    // Keeps only the help file, so the F1 shortcut still finds its topic. The session, controls
    // and library are let go, and text() returns empty strings afterwards.
    const QString helpFile = target_.helpFile;
    target_ = CustomizeTarget{};
    target_.helpFile = helpFile;
}

}  // namespace kv::tmpl
