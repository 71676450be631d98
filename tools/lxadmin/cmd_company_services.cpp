// lxadmin currency add, rate set, rates: the company's currencies and
// exchange rates (company services of the platform, kestav/company.h).
#include <iomanip>
#include <iostream>

#include "commands.h"
#include "company/company_store.h"
#include "company_db.h"
#include "storage/links.h"

namespace lxadmin {

namespace {

// Runs body on a link of its own to the invocation's company (operand 0).
template <typename Body>
int withCompanyLink(const Invocation& inv, Body body) {
    // Each failure before the body runs (site, company or link) goes through finish, and its exit
    // code is returned without calling the body.
    std::unique_ptr<kv::site::Site> site;
    int exitCode = kExitOk;
    if (!openSite(inv, site, exitCode)) return exitCode;
    kv::site::CompanyRecord company;
    kv::site::Outcome o = site->findCompany(inv.operands[0], company);
    if (!o.ok()) return finish(o, "");
    KvLink link = 0;
    o = openCompanyLink(*site, company, link);
    if (!o.ok()) return finish(o, "");
    // The body's exit code is passed back as it is, once the link has been closed after the body
    // returns.
    const int result = body(company, link);
    kv::storage::closeLink(link);
    return result;
}

// Copies the company service's status and message into the site outcome that finish takes.
int finishCompany(const kv::company::Outcome& o, const std::string& done) {
    return finish({o.status, o.message}, done);
}

}  // namespace

// "YYYYMMDD" or "YYYY-MM-DD" as yyyymmdd; 0 when it is neither.
int32_t parseDateOperand(const std::string& text) {
    // Keeps only the digits, so a 10-character text with dashes at positions 4 and 7 gives the
    // same 8 digits as the plain form; any other character, or a dash elsewhere, answers 0 at
    // once.
    std::string digits;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') digits += c;
        else if (!(c == '-' && (i == 4 || i == 7) && text.size() == 10)) return 0;
    }
    // Any count other than eight, an empty text included, gives 0; eight digits always fit an
    // int32_t.
    return digits.size() == 8 ? std::stoi(digits) : 0;
}

int currencyAdd(const Invocation& inv) {
    int decimals = -1;
    // The value must be all digits: "2x" stops stoi after 1 of 2 characters, and a non-number or
    // an out-of-range one throws, and each of these leaves -1.
    try {
        size_t used = 0;
        decimals = std::stoi(inv.options.at("--decimals"), &used);
        if (used != inv.options.at("--decimals").size()) decimals = -1;
    } catch (const std::exception&) {
        decimals = -1;
    }
    // Only 0 to 4 passes; a refused value answers kExitUsage and not finish's own code.
    if (decimals < 0 || decimals > 4) {
        // A wrong value is wrong usage, as everywhere.
        finish({KV_INVALID_ARGUMENT, "--decimals needs a number from 0 to 4, not \"" + inv.options.at("--decimals") + "\"."},
               "");
        return kExitUsage;
    }
    // The decimals are checked before the site is opened, so a wrong value never touches the
    // company.
    return withCompanyLink(inv, [&](const kv::site::CompanyRecord& company, KvLink link) -> int {
        kv::company::Currency c{inv.operands[1], inv.has("--description") ? inv.options.at("--description") : "",
                                static_cast<int16_t>(decimals)};
        bool replaced = false;
        // replaced tells whether an existing code was changed or a new one added, and the message
        // says which.
        kv::company::Outcome o = kv::company::putCurrency(link, c, &replaced);
        if (!o.ok()) return finishCompany(o, "");
        return finishCompany(o, std::string(replaced ? "Changed" : "Added") + " currency " + upper(c.code) +
                                    " (" + std::to_string(decimals) + " decimals) in company " + company.id + ".");
    });
}

int rateSet(const Invocation& inv) {
    return withCompanyLink(inv, [&](const kv::site::CompanyRecord& company, KvLink link) -> int {
        // The date is checked before anything is read from the company.
        const int32_t date = parseDateOperand(inv.operands[3]);
        if (date == 0)
            return finish({KV_INVALID_ARGUMENT, "The date \"" + inv.operands[3] +
                                                    "\" must be given as YYYYMMDD or YYYY-MM-DD."},
                          "");
        kv::company::Profile profile;
        kv::company::Outcome o = kv::company::readProfile(link, profile);
        if (!o.ok()) return finishCompany(o, "");
        // The rate is always kept against the company's home currency from its profile; operand 1
        // is the rate type, 2 the source currency, 4 the rate text, and --divide picks division
        // over multiplication.
        kv::company::ExchangeRate r{profile.homeCurrency, inv.operands[1], inv.operands[2], date,
                                    inv.operands[4],
                                    static_cast<int16_t>(inv.has("--divide") ? KV_RATE_DIVIDE : KV_RATE_MULTIPLY)};
        bool replaced = false;
        o = kv::company::putRate(link, r, &replaced);
        if (!o.ok()) return finishCompany(o, "");
        return finishCompany(o, std::string(replaced ? "Changed" : "Set") + " the " + upper(r.rateType) +
                                    " rate from " + upper(r.sourceCurrency) + " to " + profile.homeCurrency +
                                    " in force from " + formatDate(date) + ": " +
                                    (r.operation == KV_RATE_DIVIDE ? "divide by " : "multiply by ") + r.rate +
                                    " (company " + company.id + ").");
    });
}

int ratesList(const Invocation& inv) {
    return withCompanyLink(inv, [&](const kv::site::CompanyRecord& company, KvLink link) -> int {
        kv::company::Profile profile;
        std::vector<kv::company::Currency> currencies;
        std::vector<kv::company::ExchangeRate> rates;
        // Every one of the three reads runs, left to right, before any is checked; the first
        // failing one, in that order, is reported.
        for (const auto& o : {kv::company::readProfile(link, profile), kv::company::listCurrencies(link, currencies),
                              kv::company::listRates(link, rates)})
            if (!o.ok()) return finishCompany(o, "");
        std::ostream& out = std::cout;
        out << "Company " << company.id << "  home currency " << profile.homeCurrency << "  rate type "
            << profile.rateType << "\n\nCurrencies\n";
        if (currencies.empty()) out << "  (none)\n";
        for (const auto& c : currencies)
            out << "  " << c.code << "  " << c.decimals << " decimals  " << c.description << "\n";
        out << "\nExchange rates\n";
        if (rates.empty()) out << "  (none)\n";
        else out << "  HOME TYPE SOURCE EFFECTIVE   RATE             OPERATION\n";
        for (const auto& r : rates)
            out << "  " << std::left << std::setw(5) << r.homeCurrency << std::setw(5) << r.rateType
                << std::setw(7) << r.sourceCurrency << std::setw(12) << formatDate(r.effectiveDate)
                << std::setw(17) << r.rate << (r.operation == KV_RATE_DIVIDE ? "divide" : "multiply") << "\n";
        return kExitOk;
    });
}

}  // namespace lxadmin
