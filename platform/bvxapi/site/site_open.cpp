// Creating and opening a site's system database.
#include <openssl/rand.h>
#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "site/names.h"
#include "site/private_files.h"
#include "site/site.h"
#include "site/site_schema.h"

namespace kv::site {
namespace fs = std::filesystem;

namespace {

int configure(SqliteDb& db) {
    // WAL lets sessions read while lxadmin writes; FULL makes each commit durable.
    int rc = db.exec("PRAGMA journal_mode=WAL");
    if (rc == SQLITE_OK) rc = db.exec("PRAGMA synchronous=FULL");
    if (rc == SQLITE_OK) rc = db.exec("PRAGMA foreign_keys=ON");
    return rc;
}

}  // namespace

Outcome Site::dbFailure(const std::string& doing) const {
    return {KV_DB_ERROR, "The site database " + (fs::path(dir_) / kSiteDatabase).string() +
                             " failed while " + doing + ": " + db_.errorText() +
                             ". Check that the file is writable and not damaged."};
}

Outcome Site::initialize(const std::string& path, const SiteOptions& options) {
    if (db_.open(path, false) != SQLITE_OK || configure(db_) != SQLITE_OK)
        return dbFailure("being created");
    std::optional<PasswordHash> adminHash;
    if (options.adminPassword) {
        std::string why;
        if (!acceptablePassword(*options.adminPassword, why))
            return {KV_INVALID_ARGUMENT, "The password of ADMIN " + why};
        adminHash = hashPassword(*options.adminPassword, options.iterations);
        if (!adminHash)
            return {KV_DB_ERROR, "The password of ADMIN could not be hashed (no random numbers "
                                 "available). Try again; check the system's OpenSSL installation."};
    } else if (options.requirePasswords) {
        return {KV_INVALID_ARGUMENT,
                "A site that requires passwords needs one for ADMIN. Give it, or create the site "
                "without required passwords."};
    }
    SqliteTransaction tx(db_);
    if (!tx.begun() || db_.exec(kSiteSchema) != SQLITE_OK) return dbFailure("creating its tables");
    SqliteStmt info(db_,
                    "INSERT INTO site_info(key, value) VALUES ('schema_version', ?1),"
                    " ('created', datetime('now')), ('passwords_required', ?2)");
    if (info.bind(1, std::to_string(kSiteSchemaVersion))
            .bind(2, std::string(options.requirePasswords ? "1" : "0"))
            .step() != SQLITE_DONE)
        return dbFailure("recording its version");
    std::string id;
    if (Outcome o = identity(id, true); !o.ok()) return o;
    SqliteStmt admin(db_, "INSERT INTO users(name, pw_iterations, pw_salt, pw_hash) VALUES (?1, ?2, ?3, ?4)");
    admin.bind(1, std::string(kAdminUser));
    if (adminHash)
        admin.bind(2, static_cast<int64_t>(adminHash->iterations)).bindBlob(3, adminHash->salt).bindBlob(4, adminHash->hash);
    else
        admin.bindNull(2).bindNull(3).bindNull(4);
    if (admin.step() != SQLITE_DONE) return dbFailure("adding the ADMIN user");
    if (tx.commit() != SQLITE_OK) return dbFailure("saving the new site");
    return {};
}

Outcome Site::create(const std::string& dir, std::unique_ptr<Site>& out, const SiteOptions& options) {
    if (dir.empty()) return {KV_INVALID_ARGUMENT, "Name the folder of the new site."};
    const std::string path = (fs::path(dir) / kSiteDatabase).string();
    std::error_code ec;
    if (fs::exists(path, ec))
        return {KV_DUPLICATE_KEY, "The folder " + dir +
                                      " already holds a site. Choose an empty or new folder."};
    std::string why = makePrivateFolders((fs::path(dir) / "companies").string());
    if (!why.empty()) return {KV_INVALID_ARGUMENT, why + " Check the folder's name and rights."};
    ::chmod(dir.c_str(), kPrivateFolderMode);

    // Built under a temporary name, the database appears as site.db only
    // when complete; what an interrupted create left goes first.
    removeInterruptedBuilds(path);
    std::string temp;
    why = makePrivateTempFile(path, temp);
    if (!why.empty()) return {KV_INVALID_ARGUMENT, why + " Check that the folder is writable."};
    std::unique_ptr<Site> site(new Site(dir));
    Outcome made = site->initialize(temp, options);
    site->db_.close();  // checkpoints the WAL into the file
    bool exists = false;
    if (made.ok()) {
        why = publishFile(temp, path, exists);
        if (exists)
            made = {KV_DUPLICATE_KEY,
                    "The folder " + dir + " already holds a site. Choose an empty or new folder."};
        else if (!why.empty())
            made = {KV_DB_ERROR, why + " Check that the folder is writable."};
    }
    if (!made.ok()) {
        removeDatabaseFiles(temp);
        return made;
    }
    if (site->db_.open(path, false) != SQLITE_OK || configure(site->db_) != SQLITE_OK)
        return site->dbFailure("being opened");
    out = std::move(site);
    return {};
}

Outcome Site::open(const std::string& dir, std::unique_ptr<Site>& out) {
    if (dir.empty())
        return {KV_INVALID_ARGUMENT, "Name the site folder (or set KESTAV_SITE)."};
    fs::path path = fs::path(dir) / kSiteDatabase;
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        return {KV_NOT_FOUND, "There is no site in " + dir +
                                  ". Create one with \"lxadmin site create " + dir +
                                  "\" or name the right folder."};
    std::unique_ptr<Site> site(new Site(dir));
    if (site->db_.open(path.string(), false) != SQLITE_OK || configure(site->db_) != SQLITE_OK)
        return site->dbFailure("being opened");
    SqliteStmt version(site->db_, "SELECT value FROM site_info WHERE key = 'schema_version'");
    if (version.step() != SQLITE_ROW) return site->dbFailure("reading its version");
    if (version.text(0) != std::to_string(kSiteSchemaVersion))
        return {KV_DEFINITION_MISMATCH,
                "The site in " + dir + " has schema version " + version.text(0) +
                    ", this program knows version " + std::to_string(kSiteSchemaVersion) +
                    ". Use the program version that created the site."};
    out = std::move(site);
    return {};
}

Outcome Site::identity(std::string& out, bool make) {
    out.clear();
    if (make) {
        unsigned char bytes[16];
        if (RAND_bytes(bytes, sizeof bytes) != 1)
            return {KV_DB_ERROR, "The site's identity could not be made (no random numbers available). Try "
                                 "again; check the system's OpenSSL installation."};
        std::string id;
        static const char kHex[] = "0123456789abcdef";
        for (unsigned char b : bytes) id += {kHex[b >> 4], kHex[b & 15]};
        // A site that has one keeps it.
        SqliteStmt add(db_, "INSERT OR IGNORE INTO site_info(key, value) VALUES ('site_id', ?1)");
        if (add.bind(1, id).step() != SQLITE_DONE) return dbFailure("recording its identity");
    }
    SqliteStmt q(db_, "SELECT value FROM site_info WHERE key = 'site_id'");
    const int rc = q.step();
    if (rc == SQLITE_ROW) out = q.text(0);
    else if (rc != SQLITE_DONE) return dbFailure("reading its identity");
    return {};
}

Outcome Site::requireCompany(const std::string& id) {
    SqliteStmt q(db_, "SELECT 1 FROM companies WHERE id = ?1");
    int rc = q.bind(1, id).step();
    if (rc == SQLITE_ROW) return {};
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "The site has no company " + id +
                                  ". Create it first with \"lxadmin company create\"."};
    return dbFailure("looking up company " + id);
}

}  // namespace kv::site
