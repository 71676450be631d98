// Users of a site: names and password hashes.
#include "site/names.h"
#include "site/site.h"

namespace kv::site {

namespace {
// The hash of a user's new password; a refusal naming the user when the
// system gives no random numbers for its salt.
Outcome hashUserPassword(const std::string& name, const std::string& password, int iterations,
                         std::optional<PasswordHash>& hash) {
    hash = hashPassword(password, iterations);
    if (hash) return {};
    return {KV_DB_ERROR, "The password of " + name +
                             " could not be hashed (no random numbers available). "
                             "Try again; check the system's OpenSSL installation."};
}
}  // namespace

// normalizeUser answers the normalized name, or nothing with the reason in why; every later check,
// message and the stored key use that normalized name, never rawName.
Outcome Site::addUser(const std::string& rawName, const std::optional<std::string>& password,
                      int iterations) {
    std::string why;
    auto name = normalizeUser(rawName, why);
    if (!name) return {KV_INVALID_ARGUMENT, why};
    // The password is judged before the site setting is read, so a bad password is refused without
    // touching the database.
    if (password && !acceptablePassword(*password, why))
        return {KV_INVALID_ARGUMENT, "The password of " + *name + " " + why};
    // Only a user without a password needs the site setting; a failure reading it is passed on
    // unchanged.
    if (!password) {
        bool required = false;
        Outcome o = passwordsRequired(required);
        if (!o.ok()) return o;
        if (required)
            return {KV_INVALID_ARGUMENT, "This site requires a password for every user: give " + *name +
                                             " one (lxadmin user add ... --password-stdin)."};
    }

    std::optional<PasswordHash> hash;
    // Hashing happens only when a password is given; otherwise hash stays empty and the three
    // password columns are stored as NULL.
    if (password) {
        Outcome o = hashUserPassword(*name, *password, iterations, hash);
        if (!o.ok()) return o;
    }
    SqliteStmt q(db_,
                 "INSERT INTO users(name, pw_iterations, pw_salt, pw_hash) VALUES (?1, ?2, ?3, ?4)");
    q.bind(1, *name);
    // The iteration count is stored beside salt and hash, so each hash is verified with the count
    // it was made with; a user without a password gets NULL in all three columns, which findUser
    // tests on pw_iterations.
    if (hash)
        q.bind(2, static_cast<int64_t>(hash->iterations)).bindBlob(3, hash->salt).bindBlob(4, hash->hash);
    else
        q.bindNull(2).bindNull(3).bindNull(4);
    int rc = q.step();
    // This extended code is reported only because SqliteDb::open turns on extended result codes; a
    // plain SQLITE_CONSTRAINT would fall through to dbFailure instead of naming the duplicate
    // user.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return {KV_DUPLICATE_KEY, "The user " + *name + " exists already. Choose another name."};
    if (rc != SQLITE_DONE) return dbFailure("adding user " + *name);
    return {};
}

Outcome Site::findUser(const std::string& rawName, UserRecord& out) {
    std::string why;
    auto name = normalizeUser(rawName, why);
    if (!name) return {KV_INVALID_ARGUMENT, why};
    SqliteStmt q(db_, "SELECT name, pw_iterations, pw_salt, pw_hash FROM users WHERE name = ?1");
    int rc = q.bind(1, *name).step();
    // No row at all means the name is unknown.
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "The site has no user " + *name +
                                  ". Check the name or add the user with \"lxadmin user add\"."};
    if (rc != SQLITE_ROW) return dbFailure("looking up user " + *name);
    out.name = q.text(0);
    // Cleared first so a reused out never keeps the previous user's hash when this user has none.
    out.password.reset();
    // NULL pw_iterations marks a user without a password; salt and hash are read only together
    // with it.
    if (!q.isNull(1))
        out.password = PasswordHash{static_cast<int>(q.integer(1)), q.blob(2), q.blob(3)};
    return {};
}

Outcome Site::listUsers(std::vector<UserRecord>& out) {
    out.clear();
    // The second column is 1 or 0, so the loop can tell whether a password exists without reading
    // salt or hash.
    SqliteStmt q(db_, "SELECT name, pw_iterations IS NOT NULL FROM users ORDER BY name");
    int rc;
    // The loop ends on the first result that is not a row; rc then decides at the end, and out
    // keeps the users read before an error.
    while ((rc = q.step()) == SQLITE_ROW) {
        UserRecord u;
        u.name = q.text(0);
        // Listings only tell whether there is a password; the hash stays in the database.
        if (q.integer(1)) u.password = PasswordHash{};
        // The empty PasswordHash only marks that a password exists; its fields are not the stored
        // values, so a listed record cannot verify a password.
        out.push_back(std::move(u));
    }
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("listing users");
}

namespace {
// Normalizes the name and checks that the user exists, answering the normalized name; a database
// error comes back as KV_DB_ERROR with no message, for the caller to turn into dbFailure.
std::optional<std::string> knownUser(SqliteDb& db, const std::string& rawName, Outcome& failure) {
    std::string why;
    auto name = normalizeUser(rawName, why);
    if (!name) {
        failure = {KV_INVALID_ARGUMENT, why};
        return std::nullopt;
    }
    SqliteStmt q(db, "SELECT 1 FROM users WHERE name = ?1");
    int rc = q.bind(1, *name).step();
    if (rc == SQLITE_ROW) return name;
    failure = rc == SQLITE_DONE
                  ? Outcome{KV_NOT_FOUND, "The site has no user " + *name + ". Check the name (lxadmin show)."}
                  : Outcome{KV_DB_ERROR, ""};
    return std::nullopt;
}
}  // namespace

Outcome Site::setPassword(const std::string& rawName, const std::optional<std::string>& password,
                          int iterations) {
    Outcome failure;
    auto name = knownUser(db_, rawName, failure);
    // The KV_DB_ERROR from knownUser carries no message, so it is replaced here by dbFailure
    // naming the raw name.
    if (!name) return failure.status == KV_DB_ERROR ? dbFailure("looking up user " + rawName) : failure;
    std::string why;
    // The user's existence is checked first, so an unknown user is reported before a bad password.
    if (password && !acceptablePassword(*password, why))
        return {KV_INVALID_ARGUMENT, "The password of " + *name + " " + why};
    std::optional<PasswordHash> hash;
    if (password) {
        Outcome o = hashUserPassword(*name, *password, iterations, hash);
        if (!o.ok()) return o;
    } else {
        bool required = false;
        Outcome o = passwordsRequired(required);
        if (!o.ok()) return o;
        if (required)
            return {KV_INVALID_ARGUMENT, "This site requires a password for every user, so the one of " +
                                             *name + " cannot be removed. Switch the requirement off "
                                             "first (lxadmin passwords DIR optional)."};
    }
    // The same rule as addUser: either all three columns hold the new hash or all three become
    // NULL.
    SqliteStmt q(db_, "UPDATE users SET pw_iterations = ?2, pw_salt = ?3, pw_hash = ?4 WHERE name = ?1");
    q.bind(1, *name);
    if (hash)
        q.bind(2, static_cast<int64_t>(hash->iterations)).bindBlob(3, hash->salt).bindBlob(4, hash->hash);
    else
        q.bindNull(2).bindNull(3).bindNull(4);
    if (q.step() != SQLITE_DONE) return dbFailure("changing the password of " + *name);
    return {};
}

Outcome Site::removeUser(const std::string& rawName) {
    Outcome failure;
    auto name = knownUser(db_, rawName, failure);
    if (!name) return failure.status == KV_DB_ERROR ? dbFailure("looking up user " + rawName) : failure;
    // The comparison runs on the normalized name, so any raw spelling that normalizes to
    // kAdminUser is refused.
    if (*name == kAdminUser)
        return {KV_INVALID_ARGUMENT, "ADMIN, the site administrator, cannot be removed. Give ADMIN a "
                                     "password instead (lxadmin user password)."};
    // Every early return below leaves the transaction uncommitted, and its destructor then rolls
    // back the deletes already done.
    SqliteTransaction tx(db_);
    if (!tx.begun()) return dbFailure("removing user " + *name);
    // The rows in the other tables that name the user go first; the users row is deleted last.
    for (const char* sql : {"DELETE FROM user_groups WHERE user_name = ?1",
                            "DELETE FROM profile_users WHERE user_name = ?1",
                            "DELETE FROM user_settings WHERE user_name = ?1",
                            "DELETE FROM users WHERE name = ?1"}) {
        SqliteStmt q(db_, sql);
        if (q.bind(1, *name).step() != SQLITE_DONE) return dbFailure("removing user " + *name);
    }
    // A failed commit also leaves the transaction to be rolled back by its destructor.
    if (tx.commit() != SQLITE_OK) return dbFailure("removing user " + *name);
    return {};
}

Outcome Site::passwordsRequired(bool& on) {
    SqliteStmt q(db_, "SELECT value FROM site_info WHERE key = 'passwords_required'");
    int rc = q.step();
    // SQLITE_DONE means the site has no such row, which counts as passwords not required.
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) return dbFailure("reading its password setting");
    // Sites made before the setting existed did not require passwords.
    on = rc == SQLITE_ROW && q.text(0) == "1";
    return {};
}

Outcome Site::setPasswordsRequired(bool on) {
    // BEGIN IMMEDIATE holds the write lock from the check of users until the setting is written,
    // so other connections' writes wait in between.
    SqliteTransaction tx(db_);
    if (!tx.begun()) return dbFailure("changing its password setting");
    if (on) {
        // Only switching the requirement on needs every user to have a password; switching it off
        // writes at once.
        SqliteStmt q(db_, "SELECT name FROM users WHERE pw_hash IS NULL ORDER BY name");
        // Names are joined in order with ", ": users B and C without hash give "B, C".
        std::string without;
        int rc;
        while ((rc = q.step()) == SQLITE_ROW) without += (without.empty() ? "" : ", ") + q.text(0);
        if (rc != SQLITE_DONE) return dbFailure("listing users without password");
        // The refusal returns before anything is written, and the transaction is rolled back.
        if (!without.empty())
            return {KV_INVALID_ARGUMENT, "These users have no password yet: " + without +
                                             ". Give each one (lxadmin user password DIR USER), then "
                                             "require passwords."};
    }
    // INSERT OR REPLACE also creates the row on sites that never had the setting; "1" is the only
    // value passwordsRequired reads as on.
    SqliteStmt q(db_, "INSERT OR REPLACE INTO site_info(key, value) VALUES ('passwords_required', ?1)");
    if (q.bind(1, std::string(on ? "1" : "0")).step() != SQLITE_DONE)
        return dbFailure("changing its password setting");
    if (tx.commit() != SQLITE_OK) return dbFailure("changing its password setting");
    return {};
}

}  // namespace kv::site
