// Company services on a fresh company database: currency decimals, the rate
// in force on a date, a missing rate, the same currency, the profile, and
// refusals that leave the tables as they were.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "company/company_store.h"
#include "kestav/company.h"
#include "kestav/decimal.h"
#include "storage/links.h"

namespace {
namespace fs = std::filesystem;
using namespace kv::company;

// Each test runs on its own temporary directory holding a fresh SQLite database for company DEMO
// with home currency USD, so no company table exists until a test writes one.
class CompanyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the created directory's
        // path.
        char pattern[] = "/tmp/kvcompany-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        ASSERT_EQ(kv::storage::openSqliteLink(dir + "/DEMO.db", {"ADMIN", "DEMO", "USD"}, &link), KV_OK);
    }
    void TearDown() override {
        // The link is closed before the directory and its database file are removed.
        kv::storage::closeLink(link);
        fs::remove_all(dir);
    }

    // Stores a currency described as the code plus " money" and reports a refusal with the
    // Outcome's message.
    void currency(const std::string& code, int16_t decimals) {
        Outcome o = putCurrency(link, {code, code + " money", decimals});
        ASSERT_TRUE(o.ok()) << o.message;
    }
    // Defaults to rate type SP, home USD and operation 1 (multiply), so most calls give only the
    // source, date and value.
    void rate(const std::string& source, int32_t date, const std::string& value, int16_t op = 1,
              const std::string& type = "SP", const std::string& home = "USD") {
        Outcome o = putRate(link, {home, type, source, date, value, op});
        ASSERT_TRUE(o.ok()) << o.message;
    }
    // Every stored rate, one "HOME TYPE SOURCE DATE RATE OP" line each.
    std::string dumpRates() {
        // listRates browses in key order (home, type, source, date), so the text is stable and can
        // be compared whole.
        std::vector<ExchangeRate> all;
        EXPECT_TRUE(listRates(link, all).ok());
        std::ostringstream out;
        for (const auto& r : all)
            out << r.homeCurrency << " " << r.rateType << " " << r.sourceCurrency << " "
                << r.effectiveDate << " " << r.rate << " " << r.operation << "\n";
        return out.str();
    }
    std::string lastError() {
        // Reads the text the link holds for its last failure, which the tests match against the
        // expected messages.
        KvDbError e{};
        e.size = sizeof e;
        dbLastError(link, &e);
        return e.text;
    }

    std::string dir;
    KvLink link = 0;
};

TEST_F(CompanyTest, RateInForceIsTheLatestOnOrBeforeTheDate) {
    currency("EUR", 2);
    currency("GBP", 2);
    // Three EUR rates take effect on 1 January, 1 March and 1 April, and the last one divides.
    rate("EUR", 20260101, "1.08");
    rate("EUR", 20260301, "1.1025", 1);
    rate("EUR", 20260401, "0.9", 2);
    rate("GBP", 20250101, "1.27");            // another source: never answers for EUR
    rate("EUR", 20250101, "9.99", 1, "AV");   // another rate type
    rate("EUR", 20250101, "8.88", 1, "SP", "CAD");  // another home currency
    // A date exactly on an effective date takes that rate, and a date between two takes the
    // earlier one. A date before the first rate of its type is missing, as 20251231 for SP and
    // 20240101 for AV show.
    struct Case {
        int32_t date;
        const char* type;
        const char* expected;  // "rate op" or "missing"
    } cases[] = {
        {20251231, "SP", "missing"},       {20260101, "SP", "1.0800000 1"},
        {20260228, "SP", "1.0800000 1"},   {20260301, "SP", "1.1025000 1"},
        {20260331, "SP", "1.1025000 1"},   {20260401, "SP", "0.9000000 2"},
        {20991231, "SP", "0.9000000 2"},   {20260101, "AV", "9.9900000 1"},
        {20240101, "AV", "missing"},
    };
    for (const auto& c : cases) {
        char text[24] = {};
        unsigned char packed[KV_RATE_SIZE] = {};
        int16_t op = 0;
        // Only rows with home USD and source EUR may answer, so the GBP and CAD rows check that
        // the lookup stays within its key prefix.
        KvStatus st = kvExchangeRate(link, "USD", c.type, "EUR", c.date, packed, text, sizeof text, &op);
        std::string got = st == KV_OK ? std::string(text) + " " + std::to_string(op)
                                      : st == KV_NOT_FOUND ? "missing" : "status " + std::to_string(st);
        EXPECT_EQ(got, c.expected) << c.date << " " << c.type;
        // The packed rate must equal what decFromText makes of the returned text, so both outputs
        // describe the same value.
        if (st == KV_OK) {
            unsigned char expected[KV_RATE_SIZE];
            decFromText(expected, KV_RATE_SIZE, KV_RATE_DECIMALS, text);
            EXPECT_EQ(std::memcmp(packed, expected, KV_RATE_SIZE), 0) << c.date;
        }
    }
}

TEST_F(CompanyTest, MissingRateAnswers119WithAnActionableText) {
    // op and text start with values that a not-found answer must leave untouched; they are checked
    // at the end.
    int16_t op = -1;
    char text[24] = "untouched";
    // No rate table at all, then a table without a rate for the pair.
    EXPECT_EQ(kvExchangeRate(link, "usd", "sp", "eur", 20260615, nullptr, text, sizeof text, &op),
              KV_NOT_FOUND);
    // The call's lowercase codes appear uppercased in the message, and 20260615 is shown as
    // 2026-06-15.
    EXPECT_EQ(lastError(),
              "No SP rate from EUR to USD is in force on 2026-06-15. Add one with \"lxadmin rate set "
              "DIR COMPANY SP EUR YYYYMMDD RATE\".");
    // Storing a GBP rate creates the rate table, so the second call finds a table without any EUR
    // row. That call also passes no text buffer.
    currency("GBP", 2);
    rate("GBP", 20260101, "1.27");
    EXPECT_EQ(kvExchangeRate(link, "USD", "SP", "EUR", 20260615, nullptr, nullptr, 0, &op), KV_NOT_FOUND);
    EXPECT_NE(lastError().find("No SP rate from EUR to USD"), std::string::npos);
    EXPECT_EQ(op, -1);
    EXPECT_STREQ(text, "untouched");
}

TEST_F(CompanyTest, SameCurrencyIsRateOneWithoutAnyStoredRate) {
    unsigned char packed[KV_RATE_SIZE];
    char text[24];
    int16_t op = 0;
    // Home and source are equal after uppercasing, so the answer is 1 without reading any table.
    ASSERT_EQ(kvExchangeRate(link, "USD", "SP", "usd", 20260101, packed, text, sizeof text, &op), KV_OK);
    EXPECT_STREQ(text, "1.0000000");
    EXPECT_EQ(op, KV_RATE_MULTIPLY);
    unsigned char one[KV_RATE_SIZE];
    // One with 7 decimals is the scaled integer 10000000, that is 1 × 10^7.
    decFromScaled(one, KV_RATE_SIZE, 10000000);
    EXPECT_EQ(std::memcmp(packed, one, KV_RATE_SIZE), 0);
    EXPECT_EQ(dumpRates(), "") << "nothing is stored for the same currency";
}

TEST_F(CompanyTest, CurrencyDecimalsAddedReplacedAndMissing) {
    int16_t decimals = -1;
    // No currency table exists yet, so the lookup answers not found with the add command in its
    // text.
    EXPECT_EQ(kvCurrencyDecimals(link, "JPY", &decimals), KV_NOT_FOUND);
    EXPECT_NE(lastError().find("no currency JPY"), std::string::npos) << lastError();
    bool replaced = true;
    // The lowercase code is stored as JPY and reported as new; the later put of JPY with 2
    // decimals reports a replacement.
    ASSERT_TRUE(putCurrency(link, {"jpy", "Yen", 0}, &replaced).ok());
    EXPECT_FALSE(replaced);
    ASSERT_TRUE(putCurrency(link, {"KWD", "Dinar", 3}).ok());
    ASSERT_EQ(kvCurrencyDecimals(link, "jpy", &decimals), KV_OK);
    EXPECT_EQ(decimals, 0);
    ASSERT_TRUE(putCurrency(link, {"JPY", "Yen", 2}, &replaced).ok());
    EXPECT_TRUE(replaced);
    ASSERT_EQ(kvCurrencyDecimals(link, "JPY", &decimals), KV_OK);
    EXPECT_EQ(decimals, 2);
    ASSERT_EQ(kvCurrencyDecimals(link, "KWD", &decimals), KV_OK);
    EXPECT_EQ(decimals, 3);

    struct Refusal {
        Currency c;
        const char* says;
    } refusals[] = {{{"JPY", "", 5}, "0 to 4 decimals"},
                    {{"JPY", "", -1}, "0 to 4 decimals"},
                    {{"YEN1", "", 2}, "must be 3 letters"},
                    {{"Y3N", "", 2}, "must be 3 letters"},
                    {{"CHF", std::string(61, 'x'), 2}, "longer than 60"}};
    for (const auto& r : refusals) {
        Outcome o = putCurrency(link, r.c);
        EXPECT_EQ(o.status, KV_INVALID_ARGUMENT) << r.says;
        EXPECT_NE(o.message.find(r.says), std::string::npos) << o.message;
    }
    // The refusals added nothing: only JPY and KWD are listed, in code order, with JPY's replaced
    // decimals.
    std::vector<Currency> all;
    ASSERT_TRUE(listCurrencies(link, all).ok());
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].code + " " + std::to_string(all[0].decimals), "JPY 2");
    EXPECT_EQ(all[1].code + " " + all[1].description, "KWD Dinar");
}

TEST_F(CompanyTest, RefusedRatesChangeNothing) {
    currency("EUR", 2);
    rate("EUR", 20260101, "1.08");
    const std::string before = dumpRates();
    // 1.123456789 has 9 decimals and 123456789 has 9 digits before the point. 0 and -1.5 are not
    // above zero, and 20260230 is no day. SPOT is too long, GBP was never added, and USD to USD
    // needs no rate.
    struct Refusal {
        ExchangeRate r;
        const char* says;
    } refusals[] = {
        {{"USD", "SP", "EUR", 20260101, "1.123456789", 1}, "7 after the point"},
        {{"USD", "SP", "EUR", 20260101, "123456789", 1}, "8 digits before"},
        {{"USD", "SP", "EUR", 20260101, "0", 1}, "above zero"},
        {{"USD", "SP", "EUR", 20260101, "-1.5", 1}, "above zero"},
        {{"USD", "SP", "EUR", 20260101, "abc", 1}, "is not a number"},
        {{"USD", "SP", "EUR", 20260101, "1.2", 3}, "1 (multiply) or 2 (divide)"},
        {{"USD", "SP", "EUR", 20260230, "1.2", 1}, "no calendar day"},
        {{"USD", "SPOT", "EUR", 20260101, "1.2", 1}, "1 or 2 letters"},
        {{"USD", "SP", "GBP", 20260101, "1.2", 1}, "no currency GBP"},
        {{"USD", "SP", "USD", 20260101, "1.2", 1}, "needs no rate to itself"},
    };
    for (const auto& r : refusals) {
        Outcome o = putRate(link, r.r);
        EXPECT_NE(o.status, KV_OK) << r.says;
        EXPECT_NE(o.message.find(r.says), std::string::npos) << o.message;
    }
    // None of the refusals changed the stored rates.
    EXPECT_EQ(dumpRates(), before);
    // Trailing zeros beyond 7 decimals change nothing and are accepted.
    bool replaced = false;
    // 1.0900000000 has only 2 significant decimals, so it is accepted; it replaces the 1 January
    // row and now divides.
    ASSERT_TRUE(putRate(link, {"USD", "SP", "EUR", 20260101, "1.0900000000", 2}, &replaced).ok());
    EXPECT_TRUE(replaced);
    EXPECT_EQ(dumpRates(), "USD SP EUR 20260101 1.0900000 2\n");
}

TEST_F(CompanyTest, ProfileStoredOrMadeFromTheLink) {
    KvCompanyProfile p{};
    // With no profile table the profile is made from the link: name DEMO, rate type SP, and USD as
    // both home and functional currency.
    ASSERT_EQ(kvCompanyProfile(link, &p), KV_OK);
    EXPECT_STREQ(p.company, "DEMO");
    EXPECT_STREQ(p.name, "DEMO");
    EXPECT_STREQ(p.homeCurrency, "USD");
    EXPECT_STREQ(p.rateType, "SP");
    EXPECT_STREQ(p.functionalCurrency, "USD");

    // An empty company means the link's DEMO. Lowercase codes are uppercased, and an empty
    // functional currency becomes the home currency.
    ASSERT_TRUE(putProfile(link, {"", "Demo Importers Inc.", "usd", "av", ""}).ok());
    ASSERT_EQ(kvCompanyProfile(link, &p), KV_OK);
    EXPECT_STREQ(p.name, "Demo Importers Inc.");
    EXPECT_STREQ(p.rateType, "AV");
    EXPECT_STREQ(p.functionalCurrency, "USD");
    ASSERT_TRUE(putProfile(link, {"DEMO", "Demo", "USD", "SP", "EUR"}).ok());
    Profile back;
    bool stored = false;
    // After a put, readProfile reports the profile as stored rather than made from the link.
    ASSERT_TRUE(readProfile(link, back, &stored).ok());
    EXPECT_TRUE(stored);
    EXPECT_EQ(back.name + "|" + back.rateType + "|" + back.functionalCurrency, "Demo|SP|EUR");
    // US has only two letters, so the home currency is refused.
    EXPECT_EQ(putProfile(link, {"DEMO", "Demo", "US", "SP", ""}).status, KV_INVALID_ARGUMENT);
}

}  // namespace
