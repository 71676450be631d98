// lxadmin company create, lxadmin activations.
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "commands.h"
#include "company_db.h"
#include "site/names.h"
#include "storage/links.h"

namespace lxadmin {

namespace {

void removeDatabase(const std::string& path) {
    std::error_code ec;
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix, ec);
}

}  // namespace

int companyCreate(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;

    std::string why;
    auto id = kv::site::normalizeCompany(inv.operands[0], why);
    if (!id) return finish({KV_INVALID_ARGUMENT, why}, "");
    kv::site::CompanyRecord company;
    if (site->findCompany(*id, company).ok())
        return finish({KV_DUPLICATE_KEY, "The company " + *id + " exists already. Choose another ID."},
                      "");
    company.id = *id;
    company.name = inv.has("--name") ? inv.options.at("--name") : "";
    company.homeCurrency = inv.has("--home-currency") ? inv.options.at("--home-currency") : "USD";
    company.location = "companies/" + *id + ".db";
    std::string path;
    kv::site::Outcome o = site->companyDatabasePath(company, path);
    if (!o.ok()) return finish(o, "");
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return finish({KV_DUPLICATE_KEY, "A database file already exists at " + path +
                                             ". Move it away or choose another ID."},
                      "");

    // The database file is made first and taken away again when the site
    // refuses the company, so that neither is left half done.
    KvLink link = 0;
    KvStatus st = kv::storage::openSqliteLink(path, {"ADMIN", *id, "USD"}, &link);
    if (st != KV_OK) {
        std::string reason = kv::storage::lastOpenError();
        removeDatabase(path);
        return finish({st, "The database of company " + *id + " could not be created at " + path +
                               ": " + reason + ". Check that the site folder is writable."},
                      "");
    }
    kv::storage::closeLink(link);
    o = site->addCompany(company);
    if (!o.ok()) {
        removeDatabase(path);
        return finish(o, "");
    }
    const int created = finish({}, "Created company " + *id + " with its database " + path +
                                       "; its security is on.");
    if (!inv.has("--activate")) return created;
    site.reset();
    return activateCompany(inv.site, *id);
}

int companyActivations(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    kv::site::CompanyRecord company;
    kv::site::Outcome o = site->findCompany(inv.operands[0], company);
    if (!o.ok()) return finish(o, "");
    std::vector<kv::site::Activation> acts;
    o = readActivations(*site, company, acts);
    if (!o.ok()) return finish(o, "");
    if (acts.empty()) {
        std::cout << "No application is activated in company " << company.id << ".\n";
        return kExitOk;
    }
    std::cout << "APP VERSION DATE        BY\n";
    for (const auto& a : acts)
        std::cout << std::left << std::setw(4) << a.app << std::setw(8) << a.version
                  << std::setw(12) << formatDate(a.dateWritten) << a.writtenBy << "\n";
    return kExitOk;
}

}  // namespace lxadmin
