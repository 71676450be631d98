// lxadmin's access to company databases (see company_db.h).
#include "company_db.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "ap_data.h"
#include "company/company_store.h"
#include "ic_data.h"
#include "po_data.h"
#include "site/private_files.h"
#include "storage/links.h"

namespace lxadmin {

// Opens a link owned by ADMIN to the company's database, carrying the site's identity. A
// PostgreSQL company is opened from the connection string in company.location. A SQLite company's
// file must already exist. When only its pending ".new" file is there, the message points to
// activate --repair, because the create stopped before the file got its final name.
kv::site::Outcome openCompanyLink(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  KvLink& link) {
    kv::storage::LinkOwner owner{"ADMIN", company.id, company.homeCurrency};
    owner.existing = true;
    if (kv::site::Outcome o = site.identity(owner.siteId); !o.ok()) return o;
    if (company.backend == kv::site::kBackendPostgres) {
        KvStatus st = kv::storage::openPostgresLink(company.location, owner, &link);
        if (st != KV_OK)
            return {st, "The database of company " + company.id + " could not be opened: " +
                            kv::storage::lastOpenError()};
        return {};
    }
    std::string path;
    kv::site::Outcome o = site.companyDatabasePath(company, path);
    if (!o.ok()) return o;
    std::error_code ec;
    // The error_code overloads make a filesystem error read as false instead of throwing, so such
    // an error is reported as a missing database.
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (std::filesystem::is_regular_file(pendingDatabasePath(path), ec))
            return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                      ") was not finished: its creation was interrupted. Complete it with "
                                      "\"lxadmin activate --repair " + site.dir() + " " + company.id + "\"."};
        return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                  ") is missing. Restore it or create the company again."};
    }
    KvStatus st = kv::storage::openSqliteLink(path, owner, &link);
    if (st != KV_OK)
        return {st, "The database of company " + company.id +
                        " could not be opened: " + kv::storage::lastOpenError()};
    return {};
}

// companies/ACME.db is built as companies/ACME.db.new; openCompanyLink and completeCompanyCreation
// look for this same name.
std::string pendingDatabasePath(const std::string& finalPath) { return finalPath + ".new"; }

// e.size tells dbLastError how large the struct is; the text is copied into a std::string before e
// goes out of scope.
std::string lastError(KvLink link) {
    KvDbError e{};
    e.size = sizeof e;
    dbLastError(link, &e);
    return e.text;
}

// Every step runs inside one transaction begun at level, and each runs only while o is ok. So the
// first failure skips the rest and rolls back everything, a failed commit included. The profile
// takes the company ID as its name when none was given, SP as its rate type, and the home currency
// with 2 decimals.
kv::site::Outcome setUpCompanyDatabase(KvLink link, kv::site::Site& site, const kv::site::CompanyRecord& company) {
    kv::storage::CompanyIdentity identity{company.id, "", site.dir()};
    if (kv::site::Outcome o = site.identity(identity.siteId, true); !o.ok()) return o;
    int32_t level = 0;
    KvStatus st = txBegin(link, &level);
    if (st != KV_OK) return {st, "A transaction could not be started: " + lastError(link)};
    kv::site::Outcome o;
    std::string problem;
    if ((st = kv::storage::recordCompanyIdentity(link, identity)) != KV_OK)
        o = {st, lastError(link)};
    if (o.ok()) {
        kv::company::Outcome stored = kv::company::putProfile(
            link, {company.id, company.name.empty() ? company.id : company.name, company.homeCurrency, "SP", ""});
        if (stored.ok()) stored = kv::company::putCurrency(link, {company.homeCurrency, "Home currency", 2});
        o = {stored.status, stored.message};
    }
    // The other modules' tables that the landed-cost screen and posting open.
    if (o.ok() && kvStatusStops(st = po::createPurchasingTables(link)))
        o = {st, "Creating the purchasing tables failed: " + lastError(link)};
    if (o.ok() && kvStatusStops(st = ap::createTables(link, &problem)))
        o = {st, "Creating the payables tables failed: " + problem};
    if (o.ok() && kvStatusStops(st = ic::createTables(link, &problem)))
        o = {st, "Creating the inventory tables failed: " + problem};
    if (o.ok() && (st = txCommit(link, level)) != KV_OK) o = {st, "Committing the new company failed: " + lastError(link)};
    if (!o.ok()) txRollback(link, level);
    return o;
}

// The site forgets the company first; if that fails, the database is left as it is. On PostgreSQL
// the tables are dropped over a link opened for this and closed again, and a drop failure is
// returned. On SQLite the files at the database path are removed, and the outcome of looking up
// that path is returned.
kv::site::Outcome undoCompanyCreation(kv::site::Site& site, const kv::site::CompanyRecord& company) {
    kv::site::Outcome o = site.removeCompany(company.id);
    if (!o.ok()) return o;
    if (company.backend == kv::site::kBackendPostgres) {
        KvLink link = 0;
        KvStatus st = kv::storage::openPostgresLink(company.location, {"ADMIN", company.id, company.homeCurrency}, &link);
        if (st != KV_OK) return {st, kv::storage::lastOpenError()};
        st = kv::storage::dropCompanyTables(link);
        if (st != KV_OK) o = {st, lastError(link)};
        kv::storage::closeLink(link);
        return o;
    }
    std::string path;
    o = site.companyDatabasePath(company, path);
    if (o.ok()) kv::site::removeDatabaseFiles(path);
    return o;
}

// On PostgreSQL the database is set up only when it holds no stored profile and no currencies; one
// that holds either is left alone, with completed false. On SQLite nothing is done when the final
// file exists or no pending file is there. Otherwise the pending file is published under the final
// name.
kv::site::Outcome completeCompanyCreation(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                          bool& completed) {
    completed = false;
    if (company.backend == kv::site::kBackendPostgres) {
        KvLink link = 0;
        kv::site::Outcome o = openCompanyLink(site, company, link);
        if (!o.ok()) return o;
        bool stored = false;
        kv::company::Profile profile;
        std::vector<kv::company::Currency> currencies;
        kv::company::Outcome c = kv::company::readProfile(link, profile, &stored);
        if (c.ok()) c = kv::company::listCurrencies(link, currencies);
        if (c.ok() && !stored && currencies.empty()) {
            o = setUpCompanyDatabase(link, site, company);
            completed = o.ok();
        } else if (!c.ok()) {
            o = {c.status, c.message};
        }
        kv::storage::closeLink(link);
        return o;
    }
    std::string path;
    kv::site::Outcome o = site.companyDatabasePath(company, path);
    if (!o.ok()) return o;
    std::error_code ec;
    const std::string pending = pendingDatabasePath(path);
    if (std::filesystem::exists(path, ec) || !std::filesystem::is_regular_file(pending, ec)) return {};
    bool exists = false;
    const std::string why = kv::site::publishFile(pending, path, exists);
    // When publishing fails but the final file exists, the database is in place all the same, so
    // the outcome is ok and completed stays false.
    if (!why.empty() && !exists) return {KV_DB_ERROR, why};
    completed = !exists;
    return {};
}

kv::site::Outcome readActivations(kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  std::vector<kv::site::Activation>& out) {
    KvLink link = 0;
    kv::site::Outcome o = openCompanyLink(site, company, link);
    if (!o.ok()) return o;
    o = kv::site::listActivations(link, out);
    kv::storage::closeLink(link);
    return o;
}

kv::site::Outcome signOnAdmin(const std::string& siteDir, const std::string& company, KvSession*& session,
                              const std::string& user) {
    // session is cleared first so a failed sign-on leaves the caller nothing to sign off. Any
    // failure is reported as KV_NO_RIGHT with kvLastSignOnError's text, whatever its cause. An
    // unset KESTAV_PASSWORD passes a null pointer.
    session = nullptr;
    if (kvSignOn(siteDir.c_str(), company.c_str(), user.c_str(), std::getenv("KESTAV_PASSWORD"), &session) != KV_OK)
        return {KV_NO_RIGHT, std::string(kvLastSignOnError())};
    return {};
}

std::string formatDate(int32_t d) {
    if (d <= 0) return "-";
    char buf[16];
    // d / 10000 is the year, d / 100 % 100 the month and d % 100 the day, each zero-padded. Even
    // the largest int32 gives 12 characters, so 16 bytes hold it.
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

}  // namespace lxadmin
