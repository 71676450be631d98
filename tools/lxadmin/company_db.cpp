// lxadmin's access to company databases (see company_db.h).
#include "company_db.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "company/company_store.h"
#include "site/private_files.h"
#include "storage/links.h"

namespace lxadmin {

kv::site::Outcome openCompanyLink(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  KvLink& link) {
    if (company.backend == kv::site::kBackendPostgres) {
        kv::storage::LinkOwner owner{"ADMIN", company.id, company.homeCurrency};
        owner.existing = true;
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
    if (!std::filesystem::is_regular_file(path, ec)) {
        if (std::filesystem::is_regular_file(pendingDatabasePath(path), ec))
            return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                      ") was not finished: its creation was interrupted. Complete it with "
                                      "\"lxadmin activate --repair " + site.dir() + " " + company.id + "\"."};
        return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                  ") is missing. Restore it or create the company again."};
    }
    kv::storage::LinkOwner owner{"ADMIN", company.id, company.homeCurrency};
    owner.existing = true;
    KvStatus st = kv::storage::openSqliteLink(path, owner, &link);
    if (st != KV_OK)
        return {st, "The database of company " + company.id +
                        " could not be opened: " + kv::storage::lastOpenError()};
    return {};
}

std::string pendingDatabasePath(const std::string& finalPath) { return finalPath + ".new"; }

kv::site::Outcome storeCompanyStart(KvLink link, const kv::site::CompanyRecord& company) {
    kv::company::Outcome stored = kv::company::putProfile(
        link, {company.id, company.name.empty() ? company.id : company.name, company.homeCurrency, "SP", ""});
    if (stored.ok()) stored = kv::company::putCurrency(link, {company.homeCurrency, "Home currency", 2});
    return {stored.status, stored.message};
}

kv::site::Outcome completeCompanyCreation(const kv::site::Site& site, const kv::site::CompanyRecord& company,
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
            int32_t level = 0;
            KvStatus st = txBegin(link, &level);
            o = st == KV_OK ? storeCompanyStart(link, company) : kv::site::Outcome{st, "A transaction could not be started."};
            if (o.ok()) st = txCommit(link, level);
            else if (level) txRollback(link, level);
            if (o.ok() && st != KV_OK) o = {st, "Committing the company's profile failed."};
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
    if (!why.empty() && !exists) return {KV_DB_ERROR, why};
    completed = !exists;
    return {};
}

kv::site::Outcome readActivations(const kv::site::Site& site, const kv::site::CompanyRecord& company,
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
    session = nullptr;
    if (kvSignOn(siteDir.c_str(), company.c_str(), user.c_str(), std::getenv("KESTAV_PASSWORD"), &session) != KV_OK)
        return {KV_NO_RIGHT, std::string(kvLastSignOnError())};
    return {};
}

std::string formatDate(int32_t d) {
    if (d <= 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

}  // namespace lxadmin
