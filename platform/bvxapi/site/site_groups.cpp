// Security groups of a company, the resources they hold per application, and
// the assignment of users to them.

#include "site/names.h"
#include "site/site.h"

namespace kv::site {

Outcome Site::addGroup(const std::string& rawCompany, const std::string& rawGroup,
                       const std::string& rawApp, const std::vector<std::string>& rawResources) {
    std::string why;
    auto company = normalizeCompany(rawCompany, why);
    if (!company) return {KV_INVALID_ARGUMENT, why};
    auto group = normalizeGroup(rawGroup, why);
    if (!group) return {KV_INVALID_ARGUMENT, why};
    auto app = normalizeApplication(rawApp, why);
    if (!app) return {KV_INVALID_ARGUMENT, why};
    std::vector<std::string> resources;
    for (const auto& r : rawResources) {
        auto padded = normalizeResource(r, why);
        if (!padded) return {KV_INVALID_ARGUMENT, why};
        resources.push_back(*padded);
    }
    Outcome known = requireCompany(*company);
    if (!known.ok()) return known;

    SqliteTransaction tx(db_);
    if (!tx.begun()) return dbFailure("starting to add group " + *group);
    SqliteStmt g(db_, "INSERT OR IGNORE INTO sec_groups(company, group_id) VALUES (?1, ?2)");
    if (g.bind(1, *company).bind(2, *group).step() != SQLITE_DONE)
        return dbFailure("adding group " + *group);
    for (const auto& resource : resources) {
        SqliteStmt r(db_,
                     "INSERT OR IGNORE INTO group_resources(company, group_id, app, resource)"
                     " VALUES (?1, ?2, ?3, ?4)");
        if (r.bind(1, *company).bind(2, *group).bind(3, *app).bind(4, resource).step() !=
            SQLITE_DONE)
            return dbFailure("adding resource " + resource + " to group " + *group);
    }
    if (tx.commit() != SQLITE_OK) return dbFailure("saving group " + *group);
    return {};
}

Outcome Site::assignUser(const std::string& rawCompany, const std::string& rawUser,
                         const std::string& rawGroup) {
    std::string why;
    auto company = normalizeCompany(rawCompany, why);
    if (!company) return {KV_INVALID_ARGUMENT, why};
    auto group = normalizeGroup(rawGroup, why);
    if (!group) return {KV_INVALID_ARGUMENT, why};
    UserRecord user;
    Outcome found = findUser(rawUser, user);
    if (!found.ok()) return found;
    Outcome known = requireCompany(*company);
    if (!known.ok()) return known;

    SqliteStmt g(db_, "SELECT 1 FROM sec_groups WHERE company = ?1 AND group_id = ?2");
    int rc = g.bind(1, *company).bind(2, *group).step();
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "Company " + *company + " has no security group " + *group +
                                  ". Add it first with \"lxadmin group add\"."};
    if (rc != SQLITE_ROW) return dbFailure("looking up group " + *group);

    SqliteStmt q(db_,
                 "INSERT OR IGNORE INTO user_groups(company, user_name, group_id) VALUES (?1, ?2, ?3)");
    if (q.bind(1, *company).bind(2, user.name).bind(3, *group).step() != SQLITE_DONE)
        return dbFailure("assigning " + user.name + " to group " + *group);
    return {};
}

Outcome Site::listGroups(std::vector<GroupRecord>& out) {
    out.clear();
    SqliteStmt q(db_,
                 "SELECT g.company, g.group_id, r.app || r.resource FROM sec_groups g"
                 " LEFT JOIN group_resources r ON r.company = g.company AND r.group_id = g.group_id"
                 " ORDER BY g.company, g.group_id, r.app, r.resource");
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) {
        if (out.empty() || out.back().company != q.text(0) || out.back().group != q.text(1))
            out.push_back({q.text(0), q.text(1), {}});
        if (!q.isNull(2)) out.back().resources.push_back(q.text(2));
    }
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("listing groups");
}

Outcome Site::listAssignments(std::vector<AssignmentRecord>& out) {
    out.clear();
    SqliteStmt q(db_,
                 "SELECT company, user_name, group_id FROM user_groups"
                 " ORDER BY company, user_name, group_id");
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) out.push_back({q.text(0), q.text(1), q.text(2)});
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("listing assignments");
}

Outcome Site::userGroupCount(const std::string& company, const std::string& user, int& count) {
    SqliteStmt q(db_, "SELECT count(*) FROM user_groups WHERE company = ?1 AND user_name = ?2");
    if (q.bind(1, company).bind(2, user).step() != SQLITE_ROW)
        return dbFailure("counting the groups of " + user);
    count = static_cast<int>(q.integer(0));
    return {};
}

Outcome Site::userResources(const std::string& company, const std::string& user,
                            const std::string& app, std::vector<std::string>& out) {
    out.clear();
    // With no application: every application's resources, each after its code.
    SqliteStmt q(db_,
                 "SELECT DISTINCT CASE WHEN ?3 = '' THEN r.app || r.resource ELSE r.resource END AS held"
                 " FROM user_groups u JOIN group_resources r"
                 " ON r.company = u.company AND r.group_id = u.group_id"
                 " WHERE u.company = ?1 AND u.user_name = ?2 AND (?3 = '' OR r.app = ?3) ORDER BY held");
    q.bind(1, company).bind(2, user).bind(3, app);
    int rc;
    while ((rc = q.step()) == SQLITE_ROW) out.push_back(q.text(0));
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("reading the rights of " + user);
}

}  // namespace kv::site
