// Users of a site: names and password hashes.
#include "site/names.h"
#include "site/site.h"

namespace kv::site {

Outcome Site::addUser(const std::string& rawName, const std::optional<std::string>& password,
                      int iterations) {
    std::string why;
    auto name = normalizeUser(rawName, why);
    if (!name) return {KV_INVALID_ARGUMENT, why};
    if (password && password->empty())
        return {KV_INVALID_ARGUMENT,
                "The password of " + *name + " is empty. Give a password or none at all."};

    std::optional<PasswordHash> hash;
    if (password) {
        hash = hashPassword(*password, iterations);
        if (!hash)
            return {KV_DB_ERROR, "The password of " + *name +
                                     " could not be hashed (no random numbers available). "
                                     "Try again; check the system's OpenSSL installation."};
    }
    SqliteStmt q(db_,
                 "INSERT INTO users(name, pw_iterations, pw_salt, pw_hash) VALUES (?1, ?2, ?3, ?4)");
    q.bind(1, *name);
    if (hash)
        q.bind(2, static_cast<int64_t>(hash->iterations)).bindBlob(3, hash->salt).bindBlob(4, hash->hash);
    else
        q.bindNull(2).bindNull(3).bindNull(4);
    int rc = q.step();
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
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "The site has no user " + *name +
                                  ". Check the name or add the user with \"lxadmin user add\"."};
    if (rc != SQLITE_ROW) return dbFailure("looking up user " + *name);
    out.name = q.text(0);
    out.password.reset();
    if (!q.isNull(1))
        out.password = PasswordHash{static_cast<int>(q.integer(1)), q.blob(2), q.blob(3)};
    return {};
}

Outcome Site::listUsers(std::vector<UserRecord>& out) {
    out.clear();
    SqliteStmt q(db_, "SELECT name, pw_iterations IS NOT NULL FROM users ORDER BY name");
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        UserRecord u;
        u.name = q.text(0);
        // Listings only tell whether there is a password; the hash stays in the database.
        if (q.integer(1)) u.password = PasswordHash{};
        out.push_back(std::move(u));
    }
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("listing users");
}

}  // namespace kv::site
