// The company profile (table KVCOMP, see company_tables.h): name, home
// currency, rate type and functional currency of the link's company.
#include "company/company_tables.h"

namespace kv::company {
namespace {

// Returns the link's company and, when asked, its home currency. When the link info cannot be read
// it returns an empty string and leaves home unchanged.
std::string linkCompany(KvLink link, std::string* home) {
    KvLinkInfo info{};
    if (dbLinkInfo(link, &info) != KV_OK) return {};
    if (home) *home = info.homeCurrency;
    return info.company;
}

}  // namespace

Outcome putProfile(KvLink link, const Profile& p) {
    std::string why;
    // An empty company ID is taken from the link, and the result must be 1 to 6 characters to fit
    // COMPANYID.
    const std::string company = p.company.empty() ? linkCompany(link, nullptr) : p.company;
    if (company.empty() || company.size() > prof::COMPANYID.size)
        return {KV_INVALID_ARGUMENT, "The profile needs the company ID (1 to 6 characters)."};
    if (p.name.size() > prof::NAME.size)
        return {KV_INVALID_ARGUMENT, "The company's name is longer than 60 characters; shorten it."};
    const std::string home = normalizeCurrencyCode(p.homeCurrency, why);
    if (home.empty()) return {KV_INVALID_ARGUMENT, why};
    const std::string type = normalizeRateType(p.rateType, why);
    if (type.empty()) return {KV_INVALID_ARGUMENT, why};
    // An empty functional currency defaults to the home currency; otherwise it is checked like the
    // home code.
    const std::string functional =
        p.functionalCurrency.empty() ? home : normalizeCurrencyCode(p.functionalCurrency, why);
    if (functional.empty()) return {KV_INVALID_ARGUMENT, why};
    // All checks come before the transaction, so a refusal never creates KVCOMP.
    return inTransaction(link, [&]() -> Outcome {
        OpenTable t(link, profileTable(), true);
        if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the company profile");
        Row row(profileTable());
        row.setText(prof::COMPANYID, company);
        KvStatus st = dbExists(link, t.file(), 0, row.data());
        if (st != KV_OK && st != KV_NOT_FOUND) return dbFailure(link, st, "Looking up the profile");
        const bool exists = st == KV_OK;
        // An empty name is stored as the company ID.
        row.setText(prof::NAME, p.name.empty() ? company : p.name);
        row.setText(prof::HOMECUR, home);
        row.setText(prof::RATETYPE, type);
        row.setText(prof::FUNCCUR, functional);
        st = exists ? dbUpdate(link, t.file(), row.data()) : dbInsert(link, t.file(), row.data());
        return st == KV_OK ? Outcome{} : dbFailure(link, st, "Storing the company profile");
    });
}

Outcome readProfile(KvLink link, Profile& out, bool* stored) {
    std::string home;
    const std::string company = linkCompany(link, &home);
    // An empty company from linkCompany means the link info could not be read.
    if (company.empty()) return {KV_BAD_HANDLE, "The database link is not open; sign on again."};
    // stored starts false and becomes true only when a record is actually read.
    if (stored) *stored = false;
    // Companies made before profiles were kept get one from their link.
    const Profile fallback{company, company, home, "SP", home};
    // Opened without create, so reading never creates the table.
    OpenTable t(link, profileTable(), false);
    if (t.status() == KV_TABLE_MISSING) {
        out = fallback;
        return {};
    }
    if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the company profile");
    Row row(profileTable());
    row.setText(prof::COMPANYID, company);
    KvStatus st = dbRead(link, t.file(), 0, row.data());
    // A table without this company's record also yields the profile made from the link.
    if (st == KV_NOT_FOUND) {
        out = fallback;
        return {};
    }
    if (st != KV_OK) return dbFailure(link, st, "Reading the company profile");
    out = {row.text(prof::COMPANYID), row.text(prof::NAME), row.text(prof::HOMECUR),
           row.text(prof::RATETYPE), row.text(prof::FUNCCUR)};
    if (stored) *stored = true;
    return {};
}

}  // namespace kv::company
