// Currencies of a company (table KVCURR, see company_tables.h): code,
// description and the number of decimals of its amounts.
#include "company/company_tables.h"

namespace kv::company {

// Every input check runs before the transaction, so a refused currency never opens or creates the
// table. The code is stored normalized, e.g. "jpy" as JPY.
Outcome putCurrency(KvLink link, const Currency& c, bool* replaced) {
    std::string why;
    const std::string code = normalizeCurrencyCode(c.code, why);
    if (code.empty()) return {KV_INVALID_ARGUMENT, why};
    if (c.decimals < 0 || c.decimals > 4)
        return {KV_INVALID_ARGUMENT, "A currency has 0 to 4 decimals, not " +
                                         std::to_string(c.decimals) + "; give --decimals 0..4."};
    if (c.description.size() > curr::DESC.size)
        return {KV_INVALID_ARGUMENT, "The description of " + code + " is longer than " +
                                         std::to_string(curr::DESC.size) + " characters."};
    // Inside the transaction the table is created if missing. The key is looked up first, so the
    // record is updated when present and inserted otherwise.
    return inTransaction(link, [&]() -> Outcome {
        OpenTable t(link, currencyTable(), true);
        if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the currencies");
        Row row(currencyTable());
        row.setText(curr::CURID, code);
        KvStatus st = dbExists(link, t.file(), 0, row.data());
        if (st != KV_OK && st != KV_NOT_FOUND) return dbFailure(link, st, "Looking up currency " + code);
        const bool exists = st == KV_OK;
        // Every non-audit field is set on the fresh row, so an update overwrites both description
        // and decimals.
        row.setText(curr::DESC, c.description);
        row.setInt16(curr::DECIMALS, c.decimals);
        st = exists ? dbUpdate(link, t.file(), row.data()) : dbInsert(link, t.file(), row.data());
        if (st != KV_OK) return dbFailure(link, st, "Storing currency " + code);
        // replaced is written only after a successful store.
        if (replaced) *replaced = exists;
        return {};
    });
}

Outcome findCurrency(KvLink link, const std::string& rawCode, Currency& out) {
    std::string why;
    const std::string code = normalizeCurrencyCode(rawCode, why);
    if (code.empty()) return {KV_INVALID_ARGUMENT, why};
    // A missing table and a missing record give the same not-found answer, with the command that
    // adds the currency.
    const Outcome missing{KV_NOT_FOUND, "The company has no currency " + code +
                                            ". Add it with \"lxadmin currency add DIR COMPANY " +
                                            code + " --decimals N\"."};
    // Opened without create, so a lookup never creates the table.
    OpenTable t(link, currencyTable(), false);
    if (t.status() == KV_TABLE_MISSING) return missing;
    if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the currencies");
    Row row(currencyTable());
    row.setText(curr::CURID, code);
    KvStatus st = dbRead(link, t.file(), 0, row.data());
    if (st == KV_NOT_FOUND) return missing;
    if (st != KV_OK) return dbFailure(link, st, "Reading currency " + code);
    out = {row.text(curr::CURID), row.text(curr::DESC), row.int16(curr::DECIMALS)};
    return {};
}

Outcome listCurrencies(KvLink link, std::vector<Currency>& out) {
    out.clear();
    OpenTable t(link, currencyTable(), false);
    // No table yet means no currencies, which is not an error.
    if (t.status() == KV_TABLE_MISSING) return {};
    if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the currencies");
    Row row(currencyTable());
    KvStatus st;
    // Browses key 0 from the first record, so currencies come in code order; each step reads the
    // next record into row.
    for (st = dbBrowseStart(link, t.file(), 0, row.data(), 0, KV_BROWSE_FIRST, nullptr); st == KV_OK;
         st = dbBrowseNext(link, t.file(), row.data()))
        out.push_back({row.text(curr::CURID), row.text(curr::DESC), row.int16(curr::DECIMALS)});
    dbBrowseEnd(link, t.file());
    // The browse is ended whatever stopped it; only reaching the end of the range counts as
    // success.
    return st == KV_END_OF_RANGE ? Outcome{} : dbFailure(link, st, "Listing the currencies");
}

}  // namespace kv::company
