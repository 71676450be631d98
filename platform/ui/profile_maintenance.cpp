// The profile maintenance program (see profile_maintenance.h).
#include "profile_maintenance.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <memory>

#include "kestav_session.h"
#include "kv_list.h"
#include "message_service.h"
#include "site/site.h"
#include "ui_error.h"

namespace kv::ui {

namespace {

// The title of the dialog and of every message the program shows.
const QString kTitle = QStringLiteral("Profile Maintenance");
// The security resource that an administrator's link must pass.
const QString kAdminResource = QStringLiteral("**ADMIN**");

void tell(QWidget* parent, QMessageBox::Icon icon, const QString& text) {
    // Messages go through the message service so that a script can answer them.
    MessageService::instance().message(parent, icon, kTitle, text);
}

// On failure why receives the outcome's message; callers test the returned pointer, not the text.
std::unique_ptr<site::Site> openSite(const QString& dir, QString& why) {
    std::unique_ptr<site::Site> s;
    const site::Outcome o = site::Site::open(dir.toStdString(), s);
    if (!o.ok()) why = QString::fromStdString(o.message);
    // The site is returned to the caller, who owns it and closes it when the pointer goes out of
    // scope.
    return s;
}

}  // namespace

ProfileMaintenanceDialog::ProfileMaintenanceDialog(const QString& siteDir, QWidget* parent)
    : QDialog(parent), siteDir_(siteDir), list_(new QTreeWidget(this)), id_(new QLineEdit(this)),
      description_(new QLineEdit(this)), create_(new QPushButton(QStringLiteral("&Create"), this)) {
    setWindowTitle(kTitle);
    setObjectName(QStringLiteral("AS8001"));
    list_->setObjectName(QStringLiteral("lvwProfiles"));
    list_->setHeaderLabels({QStringLiteral("Profile"), QStringLiteral("Description")});
    list_->setRootIsDecorated(false);
    list_->header()->setSectionResizeMode(1, QHeaderView::Stretch);
    id_->setObjectName(QStringLiteral("txtProfileID"));
    id_->setMaxLength(8);
    // At most eight letters, digits, "_" or "-"; lower case is accepted here and upper-cased when
    // the profile is created.
    id_->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z0-9_-]{0,8}")), id_));
    description_->setObjectName(QStringLiteral("txtDescription"));
    description_->setMaxLength(60);
    create_->setObjectName(QStringLiteral("cmdCreate"));
    create_->setDefault(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("New &profile ID:"), id_);
    form->addRow(QStringLiteral("&Description:"), description_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->addButton(create_, QDialogButtonBox::AcceptRole);
    // Create is handled here rather than through the button box's accepted signal, so the dialog
    // is accepted only when CreateProfile succeeds and stays open after a failure.
    connect(create_, &QPushButton::clicked, this, [this] { CreateProfile(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Profiles of this site:"), this));
    layout->addWidget(list_);
    layout->addLayout(form);
    layout->addWidget(buttons);
    resize(480, 320);
    fill();
}

// The site is opened afresh on each fill, so the list shows the profiles as the site holds them
// now.
void ProfileMaintenanceDialog::fill() {
    list_->clear();
    QString why;
    auto s = openSite(siteDir_, why);
    std::vector<site::ProfileRecord> profiles;
    const site::Outcome o = s ? s->listProfiles(profiles) : site::Outcome{KV_NOT_FOUND, why.toStdString()};
    if (!o.ok()) {
        // On failure the list holds one row with the error text in the Description column.
        new QTreeWidgetItem(list_, {QString(), QString::fromStdString(o.message)});
        return;
    }
    for (const auto& p : profiles)
        new QTreeWidgetItem(list_, {QString::fromStdString(p.id), QString::fromStdString(p.description)});
}

bool ProfileMaintenanceDialog::CreateProfile() {
    // The ID is trimmed and upper-cased: " ab-1 " becomes "AB-1".
    const QString id = id_->text().trimmed().toUpper();
    if (id.isEmpty()) {
        tell(this, QMessageBox::Warning, QStringLiteral("Type the ID of the new profile (up to 8 letters, digits, _ or -)."));
        return false;
    }
    QString why;
    auto s = openSite(siteDir_, why);
    // The profile is added through a newly opened site; a site that does not open is reported with
    // its open message as KV_NOT_FOUND.
    const site::Outcome o = s ? s->addProfile(id.toStdString(), description_->text().toStdString())
                              : site::Outcome{KV_NOT_FOUND, why.toStdString()};
    if (!o.ok()) {
        tell(this, QMessageBox::Warning, QString::fromStdString(o.message));
        return false;
    }
    // Kept so that profileId() can answer it after the dialog closes.
    created_ = id;
    accept();
    return true;
}

QString runProfileMaintenance(const UiLaunch& launch, const QString& server, QWidget* parent) {
    // The program works in the session that launched it, and only for an
    // administrator of that session's company.
    KestavSessionMgr mgr;
    try {
        // A UiError from opening the session, opening the link or the check lands in the catch
        // below and ends the program with an empty return.
        mgr.Open(launch.parameters, QStringLiteral("AS"), QStringLiteral("55A"), launch.programId, server);
        // The link is owned here and closed when this block ends; the session manager stays open
        // for the dialog.
        std::unique_ptr<KestavDBLink> link(mgr.OpenDBLink(1, 0));
        if (!link->SecurityCheck(kAdminResource)) {
            tell(parent, QMessageBox::Warning,
                 QStringLiteral("Only an administrator of company %1 can create profiles. Ask your system administrator for the "
                                "**ADMIN** right, or to create the profile with \"lxadmin profile add\".")
                     .arg(mgr.companyId()));
            return {};
        }
    } catch (const UiError& e) {
        tell(parent, QMessageBox::Critical, e.description());
        return {};
    }
    // The dialog works on the site directory of the session that launched the program.
    ProfileMaintenanceDialog dialog(mgr.Session()->siteDir(), parent);
    // An empty return text means the dialog was cancelled or no profile was created.
    if (MessageService::instance().exec(&dialog) != QDialog::Accepted || dialog.profileId().isEmpty()) return {};
    // The return text is a one-entry key-value list, PROFILEID with the new ID.
    return kvlist::pair(QStringLiteral("PROFILEID"), dialog.profileId());
}

namespace {
// A built-in program of the platform.
[[maybe_unused]] const bool registered = (programs::registerProgram(QString::fromLatin1(kProfileMaintenanceProgram), runProfileMaintenance), true);
}  // namespace

}  // namespace kv::ui
