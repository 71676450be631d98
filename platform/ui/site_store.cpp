// Profiles, customizations and per-user properties in site.db (see site_store.h).
#include "site_store.h"

#include <sqlite3.h>

#include <QDir>
#include <QFileInfo>
#include <initializer_list>

#include "kestav/status.h"
#include "ui_error.h"

namespace kv::ui {

namespace {

// One prepared statement with its parameters bound as texts.
class Stmt {
public:
    // Parameters bind in order to ?1, ?2 and so on. After the first failure binding stops and ok_
    // stays false, which makes step answer SQLITE_ERROR, so each caller's return-code check
    // reports the failure. SQLITE_TRANSIENT makes SQLite copy each value, which is needed because
    // the UTF-8 buffer dies at the end of each iteration.
    Stmt(sqlite3* db, const char* sql, std::initializer_list<QString> params) : db_(db) {
        ok_ = sqlite3_prepare_v2(db, sql, -1, &st_, nullptr) == SQLITE_OK;
        int i = 1;
        for (const QString& p : params) {
            const QByteArray b = p.toUtf8();
            if (ok_) ok_ = sqlite3_bind_text(st_, i++, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT) == SQLITE_OK;
        }
    }
    // Finalizing a statement that failed to prepare, and is therefore null, is a harmless no-op in
    // SQLite.
    ~Stmt() { sqlite3_finalize(st_); }
    // Copying is forbidden so that each statement is finalized exactly once.
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    bool ok() const { return ok_; }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return ok_ ? sqlite3_step(st_) : SQLITE_ERROR; }
    // A NULL column comes back as a null pointer, which reads as an empty string.
    QString text(int col) const {
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st_, col)));
    }

private:
    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    bool ok_ = false;
};

// Passes no callback and asks for no error text, so a failure shows only as false. A caller that
// needs the reason reads sqlite3_errmsg.
bool exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

}  // namespace

SiteStore::SiteStore(const QString& siteDir) {
    const QString path = QDir(siteDir).filePath(QStringLiteral("site.db"));
    // The open below passes no create flag, so it would fail on a missing file anyway. Checking
    // first gives a message that names the site folder.
    if (!QFileInfo::exists(path))
        throw UiError(KV_NOT_FOUND, QStringLiteral("KestavSession"),
                      QStringLiteral("The site folder %1 holds no site database; check the site the desktop signed on to.").arg(siteDir));
    // On failure SQLite usually still returns a handle, so fail can read its error text; when the
    // handle is null, fail reports out of memory.
    if (sqlite3_open_v2(path.toUtf8().constData(), &db_, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) fail(QStringLiteral("opening the site database"));
    // Another connection's lock is waited on for up to 5 seconds before SQLITE_BUSY is returned.
    sqlite3_busy_timeout(db_, 5000);
    // Foreign key enforcement is off by default in SQLite and is set per connection, so it is
    // switched on for each open. Its result is not checked.
    exec(db_, "PRAGMA foreign_keys = ON");
}

SiteStore::~SiteStore() { sqlite3_close(db_); }

void SiteStore::fail(const QString& doing) {
    const QString why = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("out of memory");
    throw UiError(KV_DB_ERROR, QStringLiteral("KestavSession"),
                  QStringLiteral("The site database failed while %1 (%2). Check that the site folder is writable and try again.").arg(doing, why));
}

void SiteStore::profiles(QStringList& ids, QStringList& descriptions) {
    // Both lists are cleared first, so they hold only this read. A read that fails partway throws
    // with the lists partly filled.
    ids.clear();
    descriptions.clear();
    Stmt st(db_, "SELECT profile_id, description FROM profiles ORDER BY profile_id", {});
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) {
        ids << st.text(0);
        descriptions << st.text(1);
    }
    // SQLITE_DONE is the only normal end of the loop; any other code means the read stopped early.
    if (rc != SQLITE_DONE) fail(QStringLiteral("reading the profiles"));
}

QStringList SiteStore::customization(const QString& profileId, const QString& uiName) {
    QStringList out;
    Stmt st(db_, "SELECT control FROM customizations WHERE profile_id = ?1 AND ui_name = ?2 ORDER BY control",
            {profileId, uiName});
    int rc;
    while ((rc = st.step()) == SQLITE_ROW) out << st.text(0);
    if (rc != SQLITE_DONE) fail(QStringLiteral("reading a customization"));
    return out;
}

QString SiteStore::userProfile(const QString& user) {
    // The name is upper-cased before the lookup, so a stored user name matches only if it is
    // upper-case. Only the first row is read.
    Stmt st(db_, "SELECT profile_id FROM profile_users WHERE user_name = ?1", {user.toUpper()});
    const int rc = st.step();
    if (rc == SQLITE_ROW) return st.text(0);
    if (rc != SQLITE_DONE) fail(QStringLiteral("reading the user's profile"));
    return {};
}

QStringList SiteStore::userCustomization(const QString& user, const QString& uiName) {
    const QString profile = userProfile(user);
    // A user without a profile gets an empty list, and no customization query runs.
    return profile.isEmpty() ? QStringList() : customization(profile, uiName);
}

void SiteStore::saveCustomization(const QStringList& profileIds, const QString& uiName, const QStringList& hidden) {
    // BEGIN IMMEDIATE takes the write lock at the start, so the deletes and inserts for every
    // profile commit together or not at all.
    if (!exec(db_, "BEGIN IMMEDIATE")) fail(QStringLiteral("starting to save a customization"));
    bool ok = true;
    for (const QString& p : profileIds) {
        // Each profile's old list is deleted before the new one is inserted, so an empty hidden
        // list clears that profile's list.
        Stmt del(db_, "DELETE FROM customizations WHERE profile_id = ?1 AND ui_name = ?2", {p, uiName});
        ok = del.step() == SQLITE_DONE;
        for (const QString& c : hidden) {
            if (!ok) break;
            // INSERT OR IGNORE skips a row that would break a uniqueness constraint instead of
            // failing, so a control repeated in hidden is not an error.
            Stmt ins(db_, "INSERT OR IGNORE INTO customizations (profile_id, ui_name, control) VALUES (?1, ?2, ?3)",
                     {p, uiName, c});
            ok = ins.step() == SQLITE_DONE;
        }
        if (!ok) break;
    }
    if (!ok || !exec(db_, "COMMIT")) {
        // The error text is read before ROLLBACK, because the rollback could replace it with its
        // own status.
        const QString why = QString::fromUtf8(sqlite3_errmsg(db_));
        exec(db_, "ROLLBACK");
        throw UiError(KV_DB_ERROR, QStringLiteral("KestavSession"),
                      QStringLiteral("The customization was not saved (%1). Check that every profile exists and try again.").arg(why));
    }
}

QString SiteStore::userProperty(const QString& user, const QString& program, const QString& key, bool* found) {
    Stmt st(db_, "SELECT value FROM user_settings WHERE user_name = ?1 AND program = ?2 AND key = ?3",
            {user.toUpper(), program, key});
    const int rc = st.step();
    // found tells a stored empty value apart from a missing one. It is set to false before a read
    // error throws.
    if (found) *found = rc == SQLITE_ROW;
    if (rc == SQLITE_ROW) return st.text(0);
    if (rc != SQLITE_DONE) fail(QStringLiteral("reading a user setting"));
    return {};
}

void SiteStore::setUserProperty(const QString& user, const QString& program, const QString& key, const QString& value) {
    // One statement either inserts the row or replaces its value. SQLite accepts this ON CONFLICT
    // target only when a unique index covers those three columns.
    Stmt st(db_,
            "INSERT INTO user_settings (user_name, program, key, value) VALUES (?1, ?2, ?3, ?4) "
            "ON CONFLICT (user_name, program, key) DO UPDATE SET value = excluded.value",
            {user.toUpper(), program, key, value});
    if (st.step() != SQLITE_DONE) fail(QStringLiteral("storing a user setting"));
}

void SiteStore::deleteUserProperty(const QString& user, const QString& program, const QString& key) {
    Stmt st(db_, "DELETE FROM user_settings WHERE user_name = ?1 AND program = ?2 AND key = ?3",
            {user.toUpper(), program, key});
    // A DELETE that matches no row still ends with SQLITE_DONE, so removing an absent setting
    // passes.
    if (st.step() != SQLITE_DONE) fail(QStringLiteral("deleting a user setting"));
}

}  // namespace kv::ui
