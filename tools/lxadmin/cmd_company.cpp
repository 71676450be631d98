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
#include "site/private_files.h"
#include "storage/links.h"

namespace lxadmin {

namespace {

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
    kv::site::Outcome o2 = st == KV_OK ? storeCompanyStart(link, company) : kv::site::Outcome{st, "A transaction could not be started."};
    kv::site::Outcome added = o2.ok() ? site.addCompany(company) : o2;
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
    if (site->findCompany(*id, company).ok()) {
        // A create that was killed after the site recorded the company is
        // finished here, so that repeating the command succeeds.
        bool completed = false;
        kv::site::Outcome done = completeCompanyCreation(*site, company, completed);
        if (!done.ok()) return finish(done, "");
        if (!completed)
            return finish({KV_DUPLICATE_KEY, "The company " + *id + " exists already. Choose another ID."}, "");
        std::cout << "Completed the interrupted creation of company " << *id << ".\n";
        if (!inv.has("--activate")) return kExitOk;
        site.reset();
        return activateCompany(inv.site, *id);
    }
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

    // The database is built under its pending name (0600), with the
    // company's profile and home currency; the site records the company;
    // then the database gets its final name.  Killed before the site's
    // record, the pending file is garbage that the next create removes;
    // killed after it, repeating the command (or activate --repair) renames it.
    const std::string pending = pendingDatabasePath(path);
    kv::site::removeDatabaseFiles(pending);
    why = kv::site::makePrivateFile(pending);
    if (!why.empty()) return finish({KV_DB_ERROR, why + " Check that the site folder is writable."}, "");
    KvLink link = 0;
    KvStatus st = kv::storage::openSqliteLink(pending, {"ADMIN", *id, company.homeCurrency}, &link);
    if (st != KV_OK) {
        std::string reason = kv::storage::lastOpenError();
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
        kv::site::removeDatabaseFiles(pending);
        return finish({st, "The database of company " + *id + " could not be created at " + path +
                               ": " + reason + ". Check that the site folder is writable."},
                      "");
    }
    o = storeCompanyStart(link, company);
    kv::storage::closeLink(link);  // the last connection: the WAL goes into the file
    if (o.ok() && std::filesystem::file_size(pending + "-wal", ec) > 0 && !ec)
        o = {KV_DB_ERROR, "The database of company " + *id + " could not be completed at " + pending +
                              ". Check the disk and try again."};
    if (o.ok()) o = site->addCompany(company);
    if (!o.ok()) {
        kv::site::removeDatabaseFiles(pending);
        return finish(o, "");
    }
    bool exists = false;
    why = kv::site::publishFile(pending, path, exists);
    if (!why.empty())
        return finish({KV_DB_ERROR, why + " The site lists company " + *id + "; complete it with \"lxadmin "
                                          "activate --repair " + inv.site + " " + *id + "\" once the cause is mended."},
                      "");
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
