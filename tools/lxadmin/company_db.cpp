// lxadmin's access to company databases (see company_db.h).
#include "company_db.h"

#include <cstdio>
#include <filesystem>

#include "storage/links.h"

namespace lxadmin {

kv::site::Outcome readActivations(const kv::site::Site& site, const kv::site::CompanyRecord& company,
                                  std::vector<kv::site::Activation>& out) {
    std::string path;
    kv::site::Outcome o = site.companyDatabasePath(company, path);
    if (!o.ok()) return o;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return {KV_NOT_FOUND, "The database of company " + company.id + " (" + path +
                                  ") is missing. Restore it or create the company again."};
    KvLink link = 0;
    KvStatus st = kv::storage::openSqliteLink(path, {"ADMIN", company.id, company.homeCurrency}, &link);
    if (st != KV_OK)
        return {st, "The database of company " + company.id +
                        " could not be opened: " + kv::storage::lastOpenError()};
    o = kv::site::listActivations(link, out);
    kv::storage::closeLink(link);
    return o;
}

std::string formatDate(int32_t d) {
    if (d <= 0) return "-";
    char buf[16];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

}  // namespace lxadmin
