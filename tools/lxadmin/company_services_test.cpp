// lxadmin currency add, rate set, rates and the profile that company create
// stores, end to end: what the commands say, what they refuse, and what the
// platform's company services then answer.
#include <cstring>

#include "kestav/company.h"
#include "kestav/db.h"
#include "kestav/session.h"
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;

// Runs against the site that makeSite builds. It adds two currencies, sets three rates, checks the
// `rates` listing line by line, then signs on and reads the same tables back through the company
// services.
TEST_F(Lxadmin, CurrenciesAndRatesAreStoredListedAndLookedUp) {
    makeSite();  // SAMLTD, home currency CAD
    // The company and currency codes are given in lower case, and the message shows both
    // upper-cased. The command therefore folds case before it looks up or stores a code.
    Outcome added = expect(0, {"currency", "add", site, "samltd", "eur", "--decimals", "2", "--description", "Euro"});
    EXPECT_EQ(added.out, "Added currency EUR (2 decimals) in company SAMLTD.\n");
    // The option value may also be joined with "=", as here, instead of following as a separate
    // argument.
    expect(0, {"currency", "add", site, "SAMLTD", "JPY", "--decimals=0"});
    // Adding a code that already exists (jpy folds to JPY) replaces its decimals and reports
    // "Changed" instead of "Added". The listing below shows JPY with 1 decimal.
    EXPECT_EQ(expect(0, {"currency", "add", site, "SAMLTD", "jpy", "--decimals", "1"}).out,
              "Changed currency JPY (1 decimals) in company SAMLTD.\n");
    // Type and source are folded to upper case and the YYYYMMDD date is printed as YYYY-MM-DD. The
    // rate converts into the company's home currency CAD, and without --divide the operation is
    // multiply.
    EXPECT_EQ(expect(0, {"rate", "set", site, "SAMLTD", "sp", "eur", "20260101", "1.45"}).out,
              "Set the SP rate from EUR to CAD in force from 2026-01-01: multiply by 1.45 (company SAMLTD).\n");
    // Dashed date form plus --divide. The rate carries seven decimals, the same width the listing
    // prints 1.45 in (1.4500000).
    expect(0, {"rate", "set", site, "SAMLTD", "SP", "EUR", "2026-07-01", "0.6950000", "--divide"});
    expect(0, {"rate", "set", site, "SAMLTD", "SP", "JPY", "20260101", "0.0092"});

    Outcome listed = expect(0, {"rates", site, "SAMLTD"});
    // CAD is listed with the description "Home currency" even though it was never added here. JPY
    // has no description, so its line ends in two spaces. The rates appear by source, then by
    // effective date.
    EXPECT_EQ(listed.out,
              "Company SAMLTD  home currency CAD  rate type SP\n"
              "\nCurrencies\n"
              "  CAD  2 decimals  Home currency\n"
              "  EUR  2 decimals  Euro\n"
              "  JPY  1 decimals  \n"
              "\nExchange rates\n"
              "  HOME TYPE SOURCE EFFECTIVE   RATE             OPERATION\n"
              "  CAD  SP   EUR    2026-01-01  1.4500000        multiply\n"
              "  CAD  SP   EUR    2026-07-01  0.6950000        divide\n"
              "  CAD  SP   JPY    2026-01-01  0.0092000        multiply\n");

    // What a signed-on session's link answers from the same tables.
    KvSession* s = nullptr;
    // ADMIN signs on with a null password. On failure, kvLastSignOnError supplies the reason
    // shown.
    ASSERT_EQ(kvSignOn(site.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_OK) << kvLastSignOnError();
    KvCompanyProfile p{};
    // The profile is read through the session's company link, so it reflects what company create
    // stored: name, home currency and rate type.
    ASSERT_EQ(kvCompanyProfile(s->companyLink, &p), KV_OK);
    EXPECT_STREQ(p.name, "Sample Importers Ltd.");
    EXPECT_STREQ(p.homeCurrency, "CAD");
    EXPECT_STREQ(p.rateType, "SP");
    char rate[24];
    int16_t op = 0;
    // kvExchangeRate answers the rate in force on the date given. On 20260630 the 2026-07-01 row
    // is not yet in force, so the 2026-01-01 row applies: 1.4500000 with op 1 (multiply).
    ASSERT_EQ(kvExchangeRate(s->companyLink, p.homeCurrency, p.rateType, "EUR", 20260630, nullptr, rate,
                             sizeof rate, &op), KV_OK);
    EXPECT_EQ(std::string(rate) + " " + std::to_string(op), "1.4500000 1");
    // On its effective date a row already applies: 0.6950000 with op 2, the --divide rate.
    ASSERT_EQ(kvExchangeRate(s->companyLink, "CAD", "SP", "EUR", 20260701, nullptr, rate, sizeof rate, &op), KV_OK);
    EXPECT_EQ(std::string(rate) + " " + std::to_string(op), "0.6950000 2");
    // A date before the earliest effective date finds no row, and the call answers KV_NOT_FOUND.
    EXPECT_EQ(kvExchangeRate(s->companyLink, "CAD", "SP", "EUR", 20251231, nullptr, rate, sizeof rate, &op),
              KV_NOT_FOUND);
    int16_t decimals = -1;
    // CAD reports 2 decimals, matching the Currencies section of the listing.
    ASSERT_EQ(kvCurrencyDecimals(s->companyLink, "CAD", &decimals), KV_OK);
    EXPECT_EQ(decimals, 2);
    kvSignOff(s);
}

// Each refused command must exit with its status and leave the `rates` listing exactly as it was
// before the refusals.
TEST_F(Lxadmin, RefusedCurrenciesAndRatesChangeNothing) {
    makeSite();
    expect(0, {"currency", "add", site, "SAMLTD", "EUR", "--decimals", "2"});
    expect(0, {"rate", "set", site, "SAMLTD", "SP", "EUR", "20260101", "1.45"});
    // The snapshot is taken with run, not expect, so its exit status is not checked.
    const std::string before = run({"rates", site, "SAMLTD"}).out;
    // Pairs the arguments with a fragment that the error text must contain. The fragment is
    // matched with find, so the surrounding wording may differ.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"currency", "add", site, "SAMLTD", "EURO", "--decimals", "2"}, "must be 3 letters"},
        {{"currency", "add", site, "NOCO", "EUR", "--decimals", "2"}, "no company NOCO"},
        {{"rate", "set", site, "SAMLTD", "SP", "GBP", "20260101", "1.7"}, "no currency GBP"},
        {{"rate", "set", site, "SAMLTD", "SP", "EUR", "2026-13-01", "1.7"}, "no calendar day"},
        {{"rate", "set", site, "SAMLTD", "SP", "EUR", "1st May", "1.7"}, "YYYYMMDD or YYYY-MM-DD"},
        {{"rate", "set", site, "SAMLTD", "SP", "EUR", "20260101", "1.123456789"}, "7 after the point"},
        {{"rate", "set", site, "SAMLTD", "SP", "EUR", "20260101", "0"}, "above zero"},
        {{"rate", "set", site, "SAMLTD", "SP", "CAD", "20260101", "1"}, "needs no rate to itself"},
        {{"rate", "set", site, "SAMLTD", "SPOT", "EUR", "20260101", "1"}, "1 or 2 letters"},
    };
    // Every case here is refused with exit 1: bad code, unknown company or currency, bad date, too
    // many decimals, a rate of zero, a rate to the home currency itself, or a four-letter type.
    for (const auto& c : cases) {
        Outcome r = expect(1, c.args);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // A wrong option value is wrong usage: exit 2.
    const Case usage[] = {
        {{"currency", "add", site, "SAMLTD", "EUR", "--decimals", "5"}, "from 0 to 4, not \"5\""},
        {{"currency", "add", site, "SAMLTD", "EUR", "--decimals", "two"}, "from 0 to 4"},
        {{"currency", "add", site, "SAMLTD", "EUR", "--decimals", "9"}, "from 0 to 4, not \"9\""},
    };
    // Out-of-range or non-numeric --decimals values are usage errors, exiting 2 and naming the
    // range 0 to 4.
    for (const auto& c : usage) {
        Outcome r = expect(2, c.args);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Comparing after all the refusals catches any refused command that still wrote a currency or
    // a rate.
    EXPECT_EQ(run({"rates", site, "SAMLTD"}).out, before);
}

}  // namespace
