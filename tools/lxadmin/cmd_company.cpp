// lxadmin company create (the site's record, the database with its profile
// and home currency, in a SQLite file of the site or on a PostgreSQL
// server), lxadmin activations.
#include <cstdlib>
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

// A company whose data lives on a PostgreSQL server: what company create
// writes there commits only once the site has recorded the company, so a
// refusal leaves the server's database and the site as they were.
kv::site::Outcome createOnServer(const Invocation& inv, kv::site::Site& site, kv::site::CompanyRecord& company) {
    company.backend = kv::site::kBackendPostgres;
    company.location = inv.options.at("--postgres");
    std::string why;
    if (!kv::storage::postgresConninfoStorable(company.location, why)) return {KV_INVALID_ARGUMENT, why};
    KvLink link = 0;
    KvStatus st = kv::storage::openPostgresLink(company.location, {"ADMIN", company.id, company.homeCurrency}, &link);
    if (st != KV_OK)
        return {st, "The database of company " + company.id + " could not be reached: " + kv::storage::lastOpenError()};
    // A database that holds tables of the platform already belongs to a
    // company (or to a create that did not finish): never share it.
    std::vector<std::string> tables;
    st = kv::storage::listCompanyTables(link, tables);
    kv::site::Outcome o;
    if (st != KV_OK || !tables.empty()) {
        o = st != KV_OK ? kv::site::Outcome{st, lastError(link)}
                        : kv::site::Outcome{KV_DUPLICATE_KEY,
                                            "The PostgreSQL database already holds a company's data (table " +
                                                tables.front() + " ...). Give each company a database (or "
                                                "schema) of its own."};
        kv::storage::closeLink(link);
        return o;
    }
    int32_t level = 0;
    st = txBegin(link, &level);
    o = st == KV_OK ? setUpCompanyDatabase(link, site, company) : kv::site::Outcome{st, "A transaction could not be started."};
    if (o.ok()) o = site.addCompany(company);
    if (o.ok() && (st = txCommit(link, level)) != KV_OK) {
        o = {st, "Committing the company failed: " + lastError(link)};
        site.removeCompany(company.id);
    }
    if (!o.ok() && level) txRollback(link, level);
    kv::storage::closeLink(link);
    if (o.ok())
        std::cout << "Created company " << company.id << " in its PostgreSQL database; its security is on, its home "
                  << "currency " << company.homeCurrency << " with rate type SP.\n";
    return o;
}

// A company whose data lives in a SQLite file of the site.
kv::site::Outcome createInSite(const Invocation& inv, kv::site::Site& site, kv::site::CompanyRecord& company) {
    company.location = "companies/" + company.id + ".db";
    std::string path;
    kv::site::Outcome o = site.companyDatabasePath(company, path);
    if (!o.ok()) return o;
    std::error_code ec;
    if (std::filesystem::exists(path, ec))
        return {KV_DUPLICATE_KEY, "A database file already exists at " + path + ". Move it away or choose another ID."};

    // The database is built under its pending name (0600); the site records
    // the company; then the database gets its final name.  Killed before the
    // site's record, the pending file is garbage that the next create
    // removes; killed after it, repeating the command (or activate --repair)
    // renames it.
    const std::string pending = pendingDatabasePath(path);
    kv::site::removeDatabaseFiles(pending);
    std::string why = kv::site::makePrivateFile(pending);
    if (!why.empty()) return {KV_DB_ERROR, why + " Check that the site folder is writable."};
    KvLink link = 0;
    KvStatus st = kv::storage::openSqliteLink(pending, {"ADMIN", company.id, company.homeCurrency}, &link);
    if (st != KV_OK) {
        std::string reason = kv::storage::lastOpenError();
        while (!reason.empty() && (reason.back() == '.' || reason.back() == ' ')) reason.pop_back();
        kv::site::removeDatabaseFiles(pending);
        return {st, "The database of company " + company.id + " could not be created at " + path + ": " + reason +
                        ". Check that the site folder is writable."};
    }
    o = setUpCompanyDatabase(link, site, company);
    kv::storage::closeLink(link);  // the last connection: the WAL goes into the file
    if (o.ok() && std::filesystem::file_size(pending + "-wal", ec) > 0 && !ec)
        o = {KV_DB_ERROR, "The database of company " + company.id + " could not be completed at " + pending +
                              ". Check the disk and try again."};
    if (o.ok()) o = site.addCompany(company);
    if (!o.ok()) {
        kv::site::removeDatabaseFiles(pending);
        return o;
    }
    bool exists = false;
    why = kv::site::publishFile(pending, path, exists);
    if (!why.empty())
        return {KV_DB_ERROR, why + " The site lists company " + company.id + "; complete it with \"lxadmin activate "
                                   "--repair " + inv.site + " " + company.id + "\" once the cause is mended."};
    // Shown by the site's own name (the demo builds its site in a folder of
    // its own and renames it when done).
    std::cout << "Created company " << company.id << " with its database "
              << (std::filesystem::path(inv.shownSite.empty() ? inv.site : inv.shownSite) / company.location).string()
              << "; its security is on, its home currency " << company.homeCurrency << " with rate type SP.\n";
    return {};
}

// ADMIN activates: a site whose ADMIN has a password needs it given before
// anything is created.
kv::site::Outcome adminPasswordGiven(kv::site::Site& site) {
    kv::site::UserRecord admin;
    kv::site::Outcome o = site.findUser("ADMIN", admin);
    if (!o.ok()) return o;
    const char* given = std::getenv("KESTAV_PASSWORD");
    if (admin.password && (!given || !*given)) return {KV_NO_RIGHT, kv::site::missingPasswordMessage("ADMIN")};
    return {};
}

}  // namespace

int companyCreate(const Invocation& inv) {
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    const bool activate = inv.has("--activate");
    if (activate)
        if (kv::site::Outcome o = adminPasswordGiven(*site); !o.ok())
            return finish({o.status, o.message + " Nothing was created."}, "");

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
        if (!activate) return kExitOk;
        site.reset();
        return activateCompany(inv.site, *id);
    }
    company.id = *id;
    company.name = inv.has("--name") ? inv.options.at("--name") : "";
    const std::string currency = inv.has("--home-currency") ? inv.options.at("--home-currency") : "USD";
    company.homeCurrency = kv::site::normalizeCurrency(currency, why).value_or("");
    if (company.homeCurrency.empty()) return finish({KV_INVALID_ARGUMENT, why}, "");
    kv::site::Outcome o = inv.has("--postgres") ? createOnServer(inv, *site, company) : createInSite(inv, *site, company);
    if (!o.ok()) return finish(o, "");
    if (!activate) return kExitOk;
    // The company and its activation come together or not at all.
    site.reset();
    if (activateCompany(inv.site, company.id) == kExitOk) return kExitOk;
    kv::site::Outcome undone = kv::site::Site::open(inv.site, site);
    if (undone.ok()) undone = undoCompanyCreation(*site, company);
    return finish({KV_DB_ERROR, undone.ok() ? "Company " + company.id + " was not created: its activation failed "
                                              "(above), and what was made of it is removed again. Correct the cause and "
                                              "run the command again."
                                            : "Company " + company.id + " was created, but its activation failed (above) "
                                              "and removing it again failed too: " + undone.message +
                                              " Activate it with \"lxadmin activate " + inv.site + " " + company.id +
                                              "\" once the cause is mended."},
                  "");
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
