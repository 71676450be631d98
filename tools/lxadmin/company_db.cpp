// lxadmin's access to company databases (see company_db.h).
#include "company_db.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "storage/links.h"

namespace lxadmin {

kv::site::Outcome openCompanyLink(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  KvLink& link) {
    if (company.backend == kv::site::kBackendPostgres) {
        KvStatus st = kv::storage::openPostgresLink(company.location, {"ADMIN", company.id, company.homeCurrency}, &link);
        if (st != KV_OK)
            return {st, "The database of company " + company.id + " could not be opened: " +
                            kv::storage::lastOpenError()};
        return {};
    }
    std::string path;
    kv::site::Outcome o = site.companyDatabasePath(company, path);
    if (!o.ok()) return o;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                  ") is missing. Restore it or create the company again."};
    KvStatus st = kv::storage::openSqliteLink(path, {"ADMIN", company.id, company.homeCurrency}, &link);
    if (st != KV_OK)
        return {st, "The database of company " + company.id +
                        " could not be opened: " + kv::storage::lastOpenError()};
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

kv::site::Outcome signOnAdmin(const std::string& siteDir, const std::string& company, KvSession*& session) {
    session = nullptr;
    if (kvSignOn(siteDir.c_str(), company.c_str(), "ADMIN", std::getenv("KESTAV_PASSWORD"), &session) != KV_OK)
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
