// lxadmin company create (the site's record, the database with its profile
// and home currency, in a SQLite file of the site or on a PostgreSQL
// server), lxadmin activations.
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

// The company's profile and home currency; the home currency starts with 2
// decimals (`lxadmin currency add` changes that).
kv::company::Outcome storeStart(KvLink link, const kv::site::CompanyRecord& company) {
    kv::company::Outcome stored = kv::company::putProfile(
        link, {company.id, company.name.empty() ? company.id : company.name, company.homeCurrency, "SP", ""});
    if (stored.ok()) stored = kv::company::putCurrency(link, {company.homeCurrency, "Home currency", 2});
    return stored;
}

// A company whose data lives on a PostgreSQL server: its profile and home
// currency are written in one transaction that commits only once the site
// has recorded the company, so a refusal leaves the server's database and
// the site as they were.
int createOnServer(const Invocation& inv, kv::site::Site& site, kv::site::CompanyRecord company) {
    company.backend = kv::site::kBackendPostgres;
    company.location = inv.options.at("--postgres");
    std::string why;
    if (!kv::storage::postgresConninfoStorable(company.location, why)) return finish({KV_INVALID_ARGUMENT, why}, "");
    KvLink link = 0;
    KvStatus st = kv::storage::openPostgresLink(company.location, {"ADMIN", company.id, company.homeCurrency}, &link);
    if (st != KV_OK)
        return finish({st, "The database of company " + company.id + " could not be reached: " +
                               kv::storage::lastOpenError()},
                      "");
    // A database that has currencies already belongs to a company.
    std::vector<kv::company::Currency> currencies;
    kv::company::Outcome o = kv::company::listCurrencies(link, currencies);
    if (!o.ok() || !currencies.empty()) {
        kv::storage::closeLink(link);
        return finish(o.ok() ? kv::site::Outcome{KV_DUPLICATE_KEY,
                                                 "The PostgreSQL database already holds a company's data. Give "
                                                 "each company a database (or schema) of its own."}
                             : kv::site::Outcome{o.status, o.message},
                      "");
    }
    int32_t level = 0;
    st = txBegin(link, &level);
    o = st == KV_OK ? storeStart(link, company) : kv::company::Outcome{st, "A transaction could not be started."};
    kv::site::Outcome added = o.ok() ? site.addCompany(company) : kv::site::Outcome{o.status, o.message};
    if (added.ok()) st = txCommit(link, level);
    if (!added.ok() || st != KV_OK) {
        KvDbError e{};
        dbLastError(link, &e);
        if (level) txRollback(link, level);
        kv::storage::closeLink(link);
        return finish(added.ok() ? kv::site::Outcome{st, std::string("Committing the company failed: ") + e.text}
                                 : added,
                      "");
    }
    kv::storage::closeLink(link);
    const int created = finish({}, "Created company " + company.id +
                                       " in its PostgreSQL database; its security is on, its home currency " +
                                       company.homeCurrency + " with rate type SP.");
    if (!inv.has("--activate")) return created;
    return activateCompany(inv.site, company.id);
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
    if (inv.has("--postgres")) return createOnServer(inv, *site, company);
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
    kv::company::Outcome stored = storeStart(link, company);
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
