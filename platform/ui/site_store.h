// The UI's stores in the site's system database (site.db): customization
// profiles, the hidden-control lists per profile and UI name, and the
// per-user properties per program.  Tables (created by the site):
//   profiles(profile_id, description)
//   profile_users(user_name, profile_id)      a user has at most one profile
//   customizations(profile_id, ui_name, control)
//   user_settings(user_name, program, key, value)
// Every value is bound, never spliced into SQL.  A change runs in one
// transaction: on failure the database is as it was.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

namespace kv::ui {

class SiteStore {
public:
    // Opens <siteDir>/site.db; throws UiError when it cannot.
    explicit SiteStore(const QString& siteDir);
    ~SiteStore();
    SiteStore(const SiteStore&) = delete;
    SiteStore& operator=(const SiteStore&) = delete;

    // Profiles in ID order: two parallel lists.
    void profiles(QStringList& ids, QStringList& descriptions);
    QStringList customization(const QString& profileId, const QString& uiName);
    // The list of the user's profile; empty when the user has none.
    QStringList userCustomization(const QString& user, const QString& uiName);
    QString userProfile(const QString& user);
    // Replaces the list of uiName for every profile given, in one transaction.
    void saveCustomization(const QStringList& profileIds, const QString& uiName, const QStringList& hidden);

    QString userProperty(const QString& user, const QString& program, const QString& key, bool* found = nullptr);
    void setUserProperty(const QString& user, const QString& program, const QString& key, const QString& value);
    // Removes the setting; a setting that is not stored is no error.
    void deleteUserProperty(const QString& user, const QString& program, const QString& key);

private:
    [[noreturn]] void fail(const QString& doing);
    sqlite3* db_ = nullptr;
};

}  // namespace kv::ui
