// Exchange rates of a company (table KVRATE, see company_tables.h): per home
// currency, rate type and source currency, one rate per effective date; the
// rate in force on a date is the one with the latest effective date on or
// before it.
#include <cstring>

#include "company/company_tables.h"
#include "kestav/decimal.h"

namespace kv::company {
namespace {

// Formats the packed rate with 7 decimals, so 1.08 becomes "1.0800000".
std::string rateText(const unsigned char* rate) {
    char buf[32] = {};
    decToText(rate, KV_RATE_SIZE, KV_RATE_DECIMALS, buf, sizeof buf);
    return buf;
}

// Turns a stored record into an ExchangeRate, with the effective date as a YYYYMMDD number.
ExchangeRate fromRow(const Row& row) {
    return {row.text(rate::HOMECUR), row.text(rate::RATETYPE), row.text(rate::SOURCECUR),
            dateToNumber(row.at(rate::EFFDATE)), rateText(row.at(rate::RATE)),
            row.int16(rate::RATEOPER)};
}

struct Codes {
    std::string home, type, source;
};

// The three codes in stored form, or the refusal.
Outcome normalizeCodes(const std::string& home, const std::string& type, const std::string& source,
                       Codes& out) {
    std::string why;
    // Checked in the order home, type, source; the first refusal is returned and any later codes
    // are left unset.
    out.home = normalizeCurrencyCode(home, why);
    if (out.home.empty()) return {KV_INVALID_ARGUMENT, why};
    out.type = normalizeRateType(type, why);
    if (out.type.empty()) return {KV_INVALID_ARGUMENT, why};
    out.source = normalizeCurrencyCode(source, why);
    if (out.source.empty()) return {KV_INVALID_ARGUMENT, why};
    return {};
}

// Digits after the point, not counting trailing zeros ("1.2500" has 2).
int significantDecimals(const std::string& text) {
    const auto point = text.find('.');
    // A text without a point has no decimals.
    if (point == std::string::npos) return 0;
    std::string digits = text.substr(point + 1);
    while (!digits.empty() && (digits.back() == '0' || digits.back() == ' ')) digits.pop_back();
    return static_cast<int>(digits.size());
}

std::string dateText(int32_t d) {
    char buf[16];
    // Splits YYYYMMDD by division, so 20260615 gives 2026, 06 and 15 and the text "2026-06-15".
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d / 10000, d / 100 % 100, d % 100);
    return buf;
}

}  // namespace

// The checks run in this order: codes, same currency, operation, date, rate text, sign, known
// source currency. All come before the transaction, so a refused rate never touches the table;
// only the source currency is looked up in KVCURR.
Outcome putRate(KvLink link, const ExchangeRate& r, bool* replaced) {
    Codes c;
    if (Outcome o = normalizeCodes(r.homeCurrency, r.rateType, r.sourceCurrency, c); !o.ok()) return o;
    if (c.home == c.source)
        return {KV_INVALID_ARGUMENT, "A currency needs no rate to itself (" + c.home +
                                         " to " + c.home + " is always 1); choose another source currency."};
    if (r.operation != KV_RATE_MULTIPLY && r.operation != KV_RATE_DIVIDE)
        return {KV_INVALID_ARGUMENT, "The rate operation must be 1 (multiply) or 2 (divide)."};
    Row row(rateTable());
    // The date is converted straight into the row's EFFDATE, so it is already the last key part. 0
    // is refused even if the conversion accepts it.
    if (dateFromNumber(r.effectiveDate, row.at(rate::EFFDATE)) != KV_OK || r.effectiveDate == 0)
        return {KV_INVALID_ARGUMENT, "The effective date " + std::to_string(r.effectiveDate) +
                                         " is no calendar day; give it as YYYYMMDD."};
    // The rate is kept exactly: a text with more decimals than the field holds
    // is refused rather than rounded.
    if (decFromText(row.at(rate::RATE), KV_RATE_SIZE, KV_RATE_DECIMALS, r.rate.c_str()) != KV_OK ||
        significantDecimals(r.rate) > KV_RATE_DECIMALS)
        return {KV_INVALID_ARGUMENT, "The rate \"" + r.rate +
                                         "\" is not a number of up to 8 digits before and 7 after the point."};
    // A sign of zero or below refuses "0" and "-1.5".
    if (decSign(row.at(rate::RATE), KV_RATE_SIZE) <= 0)
        return {KV_INVALID_ARGUMENT, "The rate must be above zero, not " + r.rate + "."};
    Currency known;
    if (Outcome o = findCurrency(link, c.source, known); !o.ok()) return o;
    // The row now holds the whole key plus the rate and operation, and the transaction body uses
    // it by reference.
    row.setText(rate::HOMECUR, c.home);
    row.setText(rate::RATETYPE, c.type);
    row.setText(rate::SOURCECUR, c.source);
    row.setInt16(rate::RATEOPER, r.operation);
    return inTransaction(link, [&]() -> Outcome {
        OpenTable t(link, rateTable(), true);
        if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the exchange rates");
        // An existing rate with the same key and date is replaced, so both its value and its
        // operation are overwritten.
        KvStatus st = dbExists(link, t.file(), 0, row.data());
        if (st != KV_OK && st != KV_NOT_FOUND) return dbFailure(link, st, "Looking up the rate");
        const bool exists = st == KV_OK;
        st = exists ? dbUpdate(link, t.file(), row.data()) : dbInsert(link, t.file(), row.data());
        if (st != KV_OK) return dbFailure(link, st, "Storing the rate");
        if (replaced) *replaced = exists;
        return {};
    });
}

Outcome rateInForce(KvLink link, const std::string& home, const std::string& type,
                    const std::string& source, int32_t date, ExchangeRate& out) {
    Codes c;
    if (Outcome o = normalizeCodes(home, type, source, c); !o.ok()) return o;
    Row row(rateTable());
    // The date goes into EFFDATE, where the backward browse starts.
    if (dateFromNumber(date, row.at(rate::EFFDATE)) != KV_OK || date == 0)
        return {KV_INVALID_ARGUMENT, "The date " + std::to_string(date) +
                                         " is no calendar day; give it as YYYYMMDD."};
    // The same currency answers 1, multiply, with effective date 0 and no table access.
    if (c.home == c.source) {
        out = {c.home, c.type, c.source, 0, "1.0000000", KV_RATE_MULTIPLY};
        return {};
    }
    const Outcome missing{KV_NOT_FOUND, "No " + c.type + " rate from " + c.source + " to " + c.home +
                                            " is in force on " + dateText(date) +
                                            ". Add one with \"lxadmin rate set DIR COMPANY " + c.type +
                                            " " + c.source + " YYYYMMDD RATE\"."};
    // Opened without create, so a missing table means no rate.
    OpenTable t(link, rateTable(), false);
    if (t.status() == KV_TABLE_MISSING) return missing;
    if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the exchange rates");
    row.setText(rate::HOMECUR, c.home);
    row.setText(rate::RATETYPE, c.type);
    row.setText(rate::SOURCECUR, c.source);
    // Backward from the date within the currency pair and type: the first
    // record reached is the latest effective date on or before it.
    KvStatus st = dbBrowseStart(link, t.file(), 0, row.data(), 3, KV_BROWSE_BACKWARD, nullptr);
    // Only the first record reached is needed, so the browse is ended at once; row already holds
    // that record. With rates at 20260101 and 20260301, the date 20260228 reads the 20260101
    // record.
    dbBrowseEnd(link, t.file());
    // End of range and not found both mean no rate for this pair and type on or before the date.
    if (st == KV_END_OF_RANGE || st == KV_NOT_FOUND) return missing;
    if (st != KV_OK) return dbFailure(link, st, "Looking up the rate");
    out = fromRow(row);
    return {};
}

Outcome listRates(KvLink link, std::vector<ExchangeRate>& out) {
    out.clear();
    OpenTable t(link, rateTable(), false);
    // No table yet means no rates, which is not an error.
    if (t.status() == KV_TABLE_MISSING) return {};
    if (t.status() != KV_OK) return dbFailure(link, t.status(), "Opening the exchange rates");
    Row row(rateTable());
    KvStatus st;
    // Rates come in key order: home, type, source, effective date.
    for (st = dbBrowseStart(link, t.file(), 0, row.data(), 0, KV_BROWSE_FIRST, nullptr); st == KV_OK;
         st = dbBrowseNext(link, t.file(), row.data()))
        out.push_back(fromRow(row));
    dbBrowseEnd(link, t.file());
    return st == KV_END_OF_RANGE ? Outcome{} : dbFailure(link, st, "Listing the exchange rates");
}

}  // namespace kv::company
