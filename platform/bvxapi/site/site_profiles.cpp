// Customization profiles of a site and the users who belong to them.
#include "site/names.h"
#include "site/site.h"

namespace kv::site {

namespace {
constexpr size_t kDescriptionLength = 60;
}

Outcome Site::addProfile(const std::string& rawId, const std::string& description) {
    std::string why;
    auto id = normalizeProfile(rawId, why);
    if (!id) return {KV_INVALID_ARGUMENT, why};
    if (description.size() > kDescriptionLength)
        return {KV_INVALID_ARGUMENT, "The description of profile " + *id + " has " +
                                         std::to_string(description.size()) + " characters; shorten it to " +
                                         std::to_string(kDescriptionLength) + "."};
    SqliteStmt q(db_, "INSERT INTO profiles(profile_id, description) VALUES (?1, ?2)");
    const int rc = q.bind(1, *id).bind(2, description).step();
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return {KV_DUPLICATE_KEY, "The profile " + *id + " exists already. Choose another ID."};
    if (rc != SQLITE_DONE) return dbFailure("adding profile " + *id);
    return {};
}

Outcome Site::listProfiles(std::vector<ProfileRecord>& out) {
    out.clear();
    SqliteStmt q(db_, "SELECT profile_id, description FROM profiles ORDER BY profile_id");
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) out.push_back({q.text(0), q.text(1), {}});
    if (rc != SQLITE_DONE) return dbFailure("reading the profiles");
    SqliteStmt m(db_, "SELECT profile_id, user_name FROM profile_users ORDER BY user_name");
    while ((rc = m.step()) == SQLITE_ROW)
        for (ProfileRecord& p : out)
            if (p.id == m.text(0)) p.users.push_back(m.text(1));
    if (rc != SQLITE_DONE) return dbFailure("reading the members of the profiles");
    return {};
}

Outcome Site::assignProfile(const std::string& rawUser, const std::string& rawId) {
    std::string why;
    auto id = normalizeProfile(rawId, why);
    if (!id) return {KV_INVALID_ARGUMENT, why};
    UserRecord user;
    Outcome found = findUser(rawUser, user);
    if (!found.ok()) return found;
    SqliteStmt p(db_, "SELECT 1 FROM profiles WHERE profile_id = ?1");
    const int rc = p.bind(1, *id).step();
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "The site has no profile " + *id +
                                  ". Check the ID or add the profile with \"lxadmin profile add\"."};
    if (rc != SQLITE_ROW) return dbFailure("looking up profile " + *id);
    SqliteStmt q(db_,
                 "INSERT INTO profile_users(user_name, profile_id) VALUES (?1, ?2) "
                 "ON CONFLICT(user_name) DO UPDATE SET profile_id = excluded.profile_id");
    if (q.bind(1, user.name).bind(2, *id).step() != SQLITE_DONE)
        return dbFailure("putting user " + user.name + " into profile " + *id);
    return {};
}

}  // namespace kv::site
