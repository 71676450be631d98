// A site: a folder holding the system database `site.db` (users and their
// password hashes, security groups and their resources, assignments of users
// to groups per company, companies and where their data lives, profiles,
// customizations and per-user settings) and, for SQLite companies, one
// database file per company under companies/.
//
// Every operation answers an Outcome: a status (KV_OK, KV_NOT_FOUND for an
// unknown user, company or group, KV_DUPLICATE_KEY for one that exists,
// KV_INVALID_ARGUMENT for a malformed name, KV_DB_ERROR when the system
// database failed) and, when it is not KV_OK, a message that tells the user
// what to do.  A failed change leaves the system database as it was.
#ifndef KV_SITE_SITE_H
#define KV_SITE_SITE_H

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "kestav/status.h"
#include "site/password.h"
#include "site/sqlite_stmt.h"

namespace kv::site {

struct Outcome {
    KvStatus status = KV_OK;
    std::string message;
    bool ok() const { return status == KV_OK; }
};

inline constexpr const char* kSiteDatabase = "site.db";
inline constexpr const char* kBackendSqlite = "sqlite";
inline constexpr const char* kBackendPostgres = "postgres";

struct UserRecord {
    std::string name;
    std::optional<PasswordHash> password;  // none: the user signs on without one
};

struct CompanyRecord {
    std::string id;
    std::string name;
    std::string homeCurrency;
    bool security = true;
    std::string backend = kBackendSqlite;
    // SQLite: the database file relative to the site folder
    // ("companies/SAMLTD.db").  PostgreSQL: a libpq connection string without
    // password ("host=db1 dbname=samltd user=kestav").
    std::string location;
};

struct GroupRecord {
    std::string company;
    std::string group;
    std::vector<std::string> resources;  // "LX" followed by the padded name: "LXLXFBC     "
};

// A customization profile: a group of users for whom an administrator hides
// controls of a UI (the UIs keep the hidden controls per profile).
struct ProfileRecord {
    std::string id;
    std::string description;
    std::vector<std::string> users;  // its members, in name order
};

struct AssignmentRecord {
    std::string company;
    std::string user;
    std::string group;
};

struct SiteOptions {
    // Every user must have a password to sign on (lxadmin creates sites so).
    bool requirePasswords = false;
    std::optional<std::string> adminPassword;  // none: ADMIN starts without one
    int iterations = kDefaultPasswordIterations;
};

// The refusal of a sign-on that needs a password and was given none (the
// same wherever a password is needed); tools that check beforehand say it too.
std::string missingPasswordMessage(const std::string& user);

class Site {
public:
    // Creates dir (and its missing parents, 0700) with a new system database
    // (0600) and the ADMIN user.  The database is built under a temporary name
    // and appears as site.db only when complete: an interrupted create leaves
    // no site, and the next create in the folder succeeds.  Refuses a folder
    // that already holds a site.
    static Outcome create(const std::string& dir, std::unique_ptr<Site>& out,
                          const SiteOptions& options = {});
    static Outcome open(const std::string& dir, std::unique_ptr<Site>& out);

    const std::string& dir() const { return dir_; }
    // The site's identity, which every company database it creates records:
    // random, made with the site.  A site made before sites had one answers
    // empty, or with make gets one now.
    Outcome identity(std::string& out, bool make = false);

    // ---- users (site_users.cpp)
    Outcome addUser(const std::string& name, const std::optional<std::string>& password,
                    int iterations = kDefaultPasswordIterations);
    Outcome findUser(const std::string& name, UserRecord& out);
    Outcome listUsers(std::vector<UserRecord>& out);
    // Sets (or, with none, removes) the password of a user, ADMIN included.
    // Removing one is refused while the site requires passwords.
    Outcome setPassword(const std::string& name, const std::optional<std::string>& password,
                        int iterations = kDefaultPasswordIterations);
    // Removes a user with the user's group memberships, profile assignment and
    // settings.  ADMIN cannot be removed.
    Outcome removeUser(const std::string& name);
    // Whether every user needs a password to sign on.  Switching it on is
    // refused while a user has none (they are named).
    Outcome passwordsRequired(bool& on);
    Outcome setPasswordsRequired(bool on);

    // ---- companies (site_companies.cpp)
    // Records a company; a SQLite company's location defaults to
    // companies/<ID>.db, a PostgreSQL company's must be a connection string
    // without password (refused otherwise).
    Outcome addCompany(CompanyRecord company);
    Outcome findCompany(const std::string& id, CompanyRecord& out);
    Outcome listCompanies(std::vector<CompanyRecord>& out);
    Outcome setSecurity(const std::string& company, bool on);
    // Forgets a company that has no security group yet (a create that undoes
    // itself); its database is the caller's to remove.
    Outcome removeCompany(const std::string& id);
    // The SQLite database file of a company, checked to lie inside the site.
    Outcome companyDatabasePath(const CompanyRecord& company, std::string& path) const;

    // ---- groups and assignments (site_groups.cpp)
    // Creates the group of the company, or adds the resources to it.
    Outcome addGroup(const std::string& company, const std::string& group, const std::string& app,
                     const std::vector<std::string>& resources);
    Outcome assignUser(const std::string& company, const std::string& user,
                       const std::string& group);
    Outcome listGroups(std::vector<GroupRecord>& out);
    Outcome listAssignments(std::vector<AssignmentRecord>& out);
    // Number of groups of the company the user belongs to.
    Outcome userGroupCount(const std::string& company, const std::string& user, int& count);
    // The padded resource names of app that the user's groups in the company
    // hold; with app empty, those of every application, each after its code
    // ("LXLXFBC     ", "POPOMAINTAIN").
    Outcome userResources(const std::string& company, const std::string& user,
                          const std::string& app, std::vector<std::string>& out);

    // ---- customization profiles (site_profiles.cpp)
    // Creates a profile; refuses an ID that exists.  Descriptions hold up to
    // 60 characters.
    Outcome addProfile(const std::string& id, const std::string& description);
    Outcome listProfiles(std::vector<ProfileRecord>& out);
    // Makes the user a member of the profile; a user belongs to at most one
    // profile, so this replaces the user's former one.
    Outcome assignProfile(const std::string& user, const std::string& id);

private:
    explicit Site(std::string dir) : dir_(std::move(dir)) {}
    Outcome initialize(const std::string& databasePath, const SiteOptions& options);
    Outcome dbFailure(const std::string& doing) const;
    Outcome requireCompany(const std::string& id);

    std::string dir_;
    SqliteDb db_;
};

}  // namespace kv::site

#endif
