// Companies of a site: name, home currency, security switch and where the
// company's data lives (a file in the site, or a PostgreSQL connection string
// that never holds a password).
#include <filesystem>

#include "site/names.h"
#include "site/site.h"
#include "storage/links.h"

namespace kv::site {
namespace fs = std::filesystem;

// Normalizes the ID and home currency and refuses malformed ones; the backend must be sqlite or
// postgres, and the name defaults to the ID. A PostgreSQL company needs a connection string that
// storage accepts for storing; a SQLite location defaults to a file under companies/ and must pass
// companyDatabasePath.
Outcome Site::addCompany(CompanyRecord company) {
    std::string why;
    auto id = normalizeCompany(company.id, why);
    if (!id) return {KV_INVALID_ARGUMENT, why};
    auto currency = normalizeCurrency(company.homeCurrency, why);
    if (!currency) return {KV_INVALID_ARGUMENT, why};
    if (company.backend != kBackendSqlite && company.backend != kBackendPostgres)
        return {KV_NOT_SUPPORTED, "Company databases of kind \"" + company.backend +
                                      "\" are not supported. Use sqlite or postgres."};
    // The normalized forms are stored; findCompany normalizes too, so "samltd" finds SAMLTD.
    company.id = *id;
    company.homeCurrency = *currency;
    if (company.name.empty()) company.name = company.id;
    if (company.backend == kBackendPostgres) {
        if (company.location.empty())
            return {KV_INVALID_ARGUMENT, "A PostgreSQL company needs the connection string of its "
                                         "database, e.g. \"host=db1 dbname=samltd user=kestav\"."};
        if (!kv::storage::postgresConninfoStorable(company.location, why)) return {KV_INVALID_ARGUMENT, why};
    } else {
        // For example, ID SAMLTD gives companies/SAMLTD.db.
        if (company.location.empty()) company.location = "companies/" + company.id + ".db";
        std::string path;
        // Called only for its check; the path itself is not used.
        Outcome inside = companyDatabasePath(company, path);
        if (!inside.ok()) return inside;
    }

    SqliteStmt q(db_,
                 "INSERT INTO companies(id, name, home_currency, security, backend, location)"
                 " VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
    int rc = q.bind(1, company.id)
                 .bind(2, company.name)
                 .bind(3, company.homeCurrency)
                 .bind(4, int64_t{company.security ? 1 : 0})
                 .bind(5, company.backend)
                 .bind(6, company.location)
                 .step();
    // Only a primary-key conflict counts as a duplicate; any other result except SQLITE_DONE is a
    // database failure.
    if (rc == SQLITE_CONSTRAINT_PRIMARYKEY)
        return {KV_DUPLICATE_KEY,
                "The company " + company.id + " exists already. Choose another ID."};
    if (rc != SQLITE_DONE) return dbFailure("adding company " + company.id);
    return {};
}

Outcome Site::removeCompany(const std::string& id) {
    // Refused while the company has any security group; the id is used as given, without
    // normalizeCompany.
    SqliteStmt groups(db_, "SELECT 1 FROM sec_groups WHERE company = ?1");
    const int rc = groups.bind(1, id).step();
    if (rc == SQLITE_ROW)
        return {KV_INVALID_ARGUMENT, "The company " + id + " has security groups; it is not removed."};
    if (rc != SQLITE_DONE) return dbFailure("looking up the groups of company " + id);
    SqliteStmt q(db_, "DELETE FROM companies WHERE id = ?1");
    if (q.bind(1, id).step() != SQLITE_DONE) return dbFailure("removing company " + id);
    return {};
}

Outcome Site::findCompany(const std::string& rawId, CompanyRecord& out) {
    std::string why;
    auto id = normalizeCompany(rawId, why);
    if (!id) return {KV_INVALID_ARGUMENT, why};
    SqliteStmt q(db_,
                 "SELECT id, name, home_currency, security, backend, location FROM companies"
                 " WHERE id = ?1");
    int rc = q.bind(1, *id).step();
    if (rc == SQLITE_DONE)
        return {KV_NOT_FOUND, "The site has no company " + *id +
                                  ". Check the ID or create it with \"lxadmin company create\"."};
    if (rc != SQLITE_ROW) return dbFailure("looking up company " + *id);
    // The column order matches CompanyRecord's fields: id, name, homeCurrency, security, backend,
    // location.
    out = {q.text(0), q.text(1), q.text(2), q.integer(3) != 0, q.text(4), q.text(5)};
    return {};
}

Outcome Site::listCompanies(std::vector<CompanyRecord>& out) {
    out.clear();
    SqliteStmt q(db_,
                 "SELECT id, name, home_currency, security, backend, location FROM companies"
                 " ORDER BY id");
    int rc;
    // The loop ends at SQLITE_DONE or at an error; on an error, out keeps the rows read so far.
    while ((rc = q.step()) == SQLITE_ROW)
        out.push_back({q.text(0), q.text(1), q.text(2), q.integer(3) != 0, q.text(4), q.text(5)});
    return rc == SQLITE_DONE ? Outcome{} : dbFailure("listing companies");
}

Outcome Site::setSecurity(const std::string& rawId, bool on) {
    std::string why;
    auto id = normalizeCompany(rawId, why);
    if (!id) return {KV_INVALID_ARGUMENT, why};
    // Needed because an UPDATE that matches no row still ends in SQLITE_DONE, so an unknown ID
    // would pass silently.
    Outcome known = requireCompany(*id);
    if (!known.ok()) return known;
    SqliteStmt q(db_, "UPDATE companies SET security = ?2 WHERE id = ?1");
    if (q.bind(1, *id).bind(2, int64_t{on ? 1 : 0}).step() != SQLITE_DONE)
        return dbFailure("switching the security of " + *id);
    return {};
}

Outcome Site::companyDatabasePath(const CompanyRecord& company, std::string& path) const {
    // The location comes from the site database, which other programs may
    // have written: only a relative path that stays inside the site is used.
    fs::path rel(company.location);
    bool inside = !rel.empty() && rel.is_relative();
    // Refuses an empty path, an absolute one and any ".." part: "companies/SAMLTD.db" passes,
    // while "/tmp/x.db" and "../x.db" fail.
    for (const auto& part : rel) inside = inside && part != "..";
    // A company that is not a SQLite company has no file, so it is refused here too.
    if (company.backend != kBackendSqlite || !inside)
        return {KV_INVALID_ARGUMENT, "The database of company " + company.id + " (\"" +
                                         company.location +
                                         "\") is not a file inside the site folder. "
                                         "Correct the company's location."};
    path = (fs::path(dir_) / rel).string();
    return {};
}

}  // namespace kv::site
