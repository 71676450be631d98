// The company services' C++ interface, used by the C routines of
// kestav/company.h and by the site tools (lxadmin) that maintain them:
// currencies, exchange rates and the company profile of one company
// database, reached through a database link.
//
// Every routine answers an Outcome: KV_OK, or a status (KV_NOT_FOUND,
// KV_INVALID_ARGUMENT, a database status) with a message a user can act on.
// A failed change leaves the database as it was (one transaction per call).
// Texts are taken case-insensitively where they are codes and answered in
// their stored (upper-case, trimmed) form.
#ifndef KV_COMPANY_COMPANY_STORE_H
#define KV_COMPANY_COMPANY_STORE_H

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/company.h"
#include "kestav/db.h"

namespace kv::company {

struct Outcome {
    KvStatus status = KV_OK;
    std::string message;
    bool ok() const { return status == KV_OK; }
};

struct Currency {
    std::string code;         // 3 letters
    std::string description;  // up to 60 characters
    int16_t decimals = 2;     // 0..4
};

struct ExchangeRate {
    std::string homeCurrency;
    std::string rateType;       // 2 characters, "SP"
    std::string sourceCurrency;
    int32_t effectiveDate = 0;  // yyyymmdd
    std::string rate;           // decimal text; answered with 7 decimals
    int16_t operation = KV_RATE_MULTIPLY;
};

struct Profile {
    std::string company;
    std::string name;
    std::string homeCurrency;
    std::string rateType = "SP";
    std::string functionalCurrency;  // empty: the home currency
};

// ---- currencies (currencies.cpp) -------------------------------------------------
// Adds the currency or replaces its description and decimals; replaced tells which.
Outcome putCurrency(KvLink link, const Currency& currency, bool* replaced = nullptr);
Outcome findCurrency(KvLink link, const std::string& code, Currency& out);
Outcome listCurrencies(KvLink link, std::vector<Currency>& out);

// ---- exchange rates (rates.cpp) ---------------------------------------------------
// Adds the rate of its home currency, type, source currency and date, or
// replaces it.  The rate must be above zero and have at most 7 decimals (it
// is refused, never rounded); the operation 1 or 2; the source currency must
// be known to the company and differ from the home currency.
Outcome putRate(KvLink link, const ExchangeRate& rate, bool* replaced = nullptr);
// The rate in force on date (the latest effective date on or before it).
// The same currency answers rate 1, operation 1 and effective date 0.
Outcome rateInForce(KvLink link, const std::string& homeCurrency, const std::string& rateType,
                    const std::string& sourceCurrency, int32_t date, ExchangeRate& out);
// Every stored rate in key order: home, type, source, date.
Outcome listRates(KvLink link, std::vector<ExchangeRate>& out);

// ---- profile (profile.cpp) ----------------------------------------------------------
Outcome putProfile(KvLink link, const Profile& profile);
// The stored profile, or the one made from the link when none is stored
// (stored tells which).
Outcome readProfile(KvLink link, Profile& out, bool* stored = nullptr);

// ---- shared checks (company_tables.cpp) ------------------------------------------------
// A currency code in its stored form, or empty with the reason in why.
std::string normalizeCurrencyCode(const std::string& code, std::string& why);
std::string normalizeRateType(const std::string& type, std::string& why);

}  // namespace kv::company

#endif
