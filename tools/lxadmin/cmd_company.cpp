// lxadmin company create (the site's record, the database with its profile
// and home currency), lxadmin activations.
#include <filesystem>
#include <iomanip>
#include <iostream>

#include "commands.h"
#include "company/company_store.h"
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
    const std::string currency = inv.has("--home-currency") ? inv.options.at("--home-currency") : "USD";
    company.homeCurrency = kv::site::normalizeCurrency(currency, why).value_or("");
    if (company.homeCurrency.empty()) return finish({KV_INVALID_ARGUMENT, why}, "");
    company.location = "companies/" + *id + ".db";
    std::string path;
    kv::site::Outcome o = site->companyDatabasePath(company, path);
    if (!o.ok()) return finish(o, "");
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return finish({KV_DUPLICATE_KEY, "A database file already exists at " + path +
                                             ". Move it away or choose another ID."},
                      "");

    // The database file is made first, with the company's profile and its
    // home currency, and taken away again when a step or the site refuses
    // the company, so that neither is left half done.
    KvLink link = 0;
    KvStatus st = kv::storage::openSqliteLink(path, {"ADMIN", *id, company.homeCurrency}, &link);
    if (st != KV_OK) {
        std::string reason = kv::storage::lastOpenError();
        removeDatabase(path);
        return finish({st, "The database of company " + *id + " could not be created at " + path +
                               ": " + reason + ". Check that the site folder is writable."},
                      "");
    }
    // The home currency starts with 2 decimals; `lxadmin currency add` changes that.
    kv::company::Outcome stored = kv::company::putProfile(
        link, {*id, company.name.empty() ? *id : company.name, company.homeCurrency, "SP", ""});
    if (stored.ok())
        stored = kv::company::putCurrency(link, {company.homeCurrency, "Home currency", 2});
    kv::storage::closeLink(link);
    if (!stored.ok()) {
        removeDatabase(path);
        return finish({stored.status, stored.message}, "");
    }
    o = site->addCompany(company);
    if (!o.ok()) {
        removeDatabase(path);
        return finish(o, "");
    }
    const int created = finish({}, "Created company " + *id + " with its database " + path +
                                       "; its security is on, its home currency " + company.homeCurrency + " with rate type SP.");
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
