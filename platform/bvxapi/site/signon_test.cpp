// Signing on: who is refused and why, what a session carries, its links.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "kestav/db.h"
#include "kestav/session.h"
#include "site/test_site.h"

namespace kv::site {
namespace {

// TempSite supplies SAMLTD and ADMIN. CLERK and NOPW join SAMLTD's BUYERS group and LONER joins
// none, so LONER is refused in SAMLTD but accepted in OPENCO, which is created with security off.
class SignOn : public TempSite {
protected:
    void SetUp() override {
        TempSite::SetUp();
        addCompany("OPENCO", false);
        addUser("CLERK", std::string("Secret1"));
        addUser("NOPW");
        addUser("LONER", std::string("Secret2"));
        ASSERT_TRUE(site->addGroup("SAMLTD", "BUYERS", "LX", {"LXFBC"}).ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "CLERK", "BUYERS").ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "NOPW", "BUYERS").ok());
    }
};

struct SignOnCase {
    const char* company;
    const char* user;
    const char* password;
    KvStatus status;
    // How says is matched: kBadCredentials must equal the whole message; text starting "No
    // password" is followed by kMissing to make the whole message; anything else need only appear
    // within it.
    const char* says;  // part of kvLastSignOnError, "" when accepted
};

// One answer for an unknown user and a wrong password: sign-on does not tell
// which user names exist.
constexpr const char* kBadCredentials =
    "The user name or the password is wrong. Check both (letter case counts in the password) and try again.";
// No password given where one is needed: said so, with where it goes; alike
// for a user who has one and for an unknown user.
constexpr const char* kMissing =
    ", who signs on with one. Give it in the environment variable KESTAV_PASSWORD (never on the command "
    "line), or type it in lxdesk's sign-on dialog.";

TEST_F(SignOn, RefusalsAndAcceptances) {
    const SignOnCase cases[] = {
        {"SAMLTD", "CLERK", "Secret1", KV_OK, ""},
        {"samltd", "clerk", "Secret1", KV_OK, ""},
        {"SAMLTD", "NOPW", nullptr, KV_OK, ""},
        {"SAMLTD", "NOPW", "", KV_OK, ""},
        {"SAMLTD", "ADMIN", nullptr, KV_OK, ""},          // exempt: in no group
        {"OPENCO", "LONER", "Secret2", KV_OK, ""},        // security off
        {"SAMLTD", "NOBODY", "x", KV_NO_RIGHT, kBadCredentials},
        {"SAMLTD", "WAYTOOLONGNAME", "x", KV_NO_RIGHT, kBadCredentials},
        {"SAMLTD", "CLERK", "secret1", KV_NO_RIGHT, kBadCredentials},
        {"SAMLTD", "CLERK", nullptr, KV_NO_RIGHT, "No password was given for user CLERK"},
        {"SAMLTD", "CLERK", "", KV_NO_RIGHT, "No password was given for user CLERK"},
        {"SAMLTD", "NOBODY", nullptr, KV_NO_RIGHT, "No password was given for user NOBODY"},
        {"SAMLTD", "NOPW", "guess", KV_NO_RIGHT, kBadCredentials},
        {"SAMLTD", "LONER", "Secret2", KV_NO_RIGHT, "belongs to no security group of company SAMLTD"},
        {"NOCO", "CLERK", "Secret1", KV_NOT_FOUND, "has no company NOCO"},
    };
    for (const auto& c : cases) {
        // s starts non-null, so the check below shows that a refusal writes nullptr.
        KvSession* s = reinterpret_cast<KvSession*>(1);
        KvStatus st = kvSignOn(dir.c_str(), c.company, c.user, c.password, &s);
        EXPECT_EQ(st, c.status) << c.company << " " << c.user;
        // Compares pointers, not text: only rows that use the kBadCredentials constant take the
        // exact match.
        if (c.says == kBadCredentials)
            EXPECT_EQ(std::string(kvLastSignOnError()), c.says) << c.user;
        else if (std::string(c.says).rfind("No password", 0) == 0)
            EXPECT_EQ(std::string(kvLastSignOnError()), c.says + std::string(kMissing)) << c.user;
        else
            EXPECT_NE(std::string(kvLastSignOnError()).find(c.says), std::string::npos)
                << c.user << ": " << kvLastSignOnError();
        EXPECT_EQ(st == KV_OK, s != nullptr);
        // kvSignOff ignores nullptr, so refused rows need no special case.
        kvSignOff(s);
    }
}

TEST_F(SignOn, ASiteThatRequiresPasswordsKeepsEveryUserWithOne) {
    // Switching the requirement on names the users who still lack a password.
    Outcome o = site->setPasswordsRequired(true);
    // Switching the requirement on is refused while ADMIN and NOPW have no password.
    EXPECT_EQ(o.status, KV_INVALID_ARGUMENT);
    EXPECT_NE(o.message.find("ADMIN, NOPW"), std::string::npos) << o.message;
    ASSERT_TRUE(site->setPassword("ADMIN", std::string("Adm1n"), kTestIterations).ok());
    ASSERT_TRUE(site->setPassword("NOPW", std::string("Now1"), kTestIterations).ok());
    ASSERT_TRUE(site->setPasswordsRequired(true).ok());
    KvSession* s = nullptr;
    // Once ADMIN has a password, signing on without it gets the missing-password message.
    EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_NO_RIGHT);
    EXPECT_EQ(std::string(kvLastSignOnError()), "No password was given for user ADMIN" + std::string(kMissing));
    ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", "Adm1n", &s), KV_OK) << kvLastSignOnError();
    kvSignOff(s);
    // While passwords are required, neither a new user without one nor removing one is allowed.
    EXPECT_EQ(site->addUser("LATE", std::nullopt).status, KV_INVALID_ARGUMENT);
    EXPECT_EQ(site->setPassword("CLERK", std::nullopt).status, KV_INVALID_ARGUMENT)
        << "no password can be removed while they are required";
}

TEST_F(SignOn, PasswordsChangeAndUsersGo) {
    ASSERT_TRUE(site->setPassword("clerk", std::string("N3w"), kTestIterations).ok());
    KvSession* s = nullptr;
    // After the change the old password is refused.
    EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "CLERK", "Secret1", &s), KV_NO_RIGHT);
    ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "CLERK", "N3w", &s), KV_OK);
    kvSignOff(s);
    // With the password removed, signing on with a null password is accepted.
    ASSERT_TRUE(site->setPassword("CLERK", std::nullopt).ok());
    ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "CLERK", nullptr, &s), KV_OK);
    kvSignOff(s);

    // std::string("a\0b", 3) keeps the NUL inside a three-character string; the plain literal
    // would end at "a".
    for (const std::string& bad : {std::string(), std::string("a\0b", 3)}) {
        Outcome o = site->setPassword("CLERK", bad, kTestIterations);
        EXPECT_EQ(o.status, KV_INVALID_ARGUMENT);
        EXPECT_NE(o.message.find(bad.empty() ? "empty" : "NUL byte"), std::string::npos) << o.message;
        EXPECT_EQ(site->addUser("OTHER", bad, kTestIterations).status, KV_INVALID_ARGUMENT);
    }
    EXPECT_EQ(site->setPassword("NOBODY", std::string("x")).status, KV_NOT_FOUND);

    ASSERT_TRUE(site->removeUser("clerk").ok());
    // A removed user is refused like one who never existed, and the user's assignments go too.
    EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "CLERK", nullptr, &s), KV_NO_RIGHT);
    std::vector<AssignmentRecord> assignments;
    ASSERT_TRUE(site->listAssignments(assignments).ok());
    for (const auto& a : assignments) EXPECT_NE(a.user, "CLERK");
    EXPECT_EQ(site->removeUser("CLERK").status, KV_NOT_FOUND);
    // ADMIN cannot be removed.
    EXPECT_EQ(site->removeUser("ADMIN").status, KV_INVALID_ARGUMENT);
}

TEST_F(SignOn, MissingSiteAndMissingCompanyDatabaseAreExplained) {
    KvSession* s = nullptr;
    EXPECT_EQ(kvSignOn((dir + "/nope").c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_NOT_FOUND);
    EXPECT_NE(std::string(kvLastSignOnError()).find("There is no site"), std::string::npos);

    std::filesystem::remove(dir + "/companies/SAMLTD.db");
    EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_NOT_FOUND);
    EXPECT_NE(std::string(kvLastSignOnError()).find("is missing"), std::string::npos);
    // Sign-on does not create a missing company database.
    EXPECT_FALSE(std::filesystem::exists(dir + "/companies/SAMLTD.db"));  // not made silently
    EXPECT_EQ(s, nullptr);
}

// A company database that was emptied or replaced by another file is
// refused with its name, and stays refused: it is never set up anew.
TEST_F(SignOn, AnEmptiedOrReplacedCompanyDatabaseIsRefused) {
    const std::string path = dir + "/companies/SAMLTD.db";
    for (const char* how : {"emptied", "replaced"}) {
        SCOPED_TRACE(how);
        // The -wal and -shm files are removed so that only the emptied or copied file is read.
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        if (std::string(how) == "emptied")
            std::ofstream(path, std::ios::trunc).flush();
        else
            std::filesystem::copy_file(dir + "/site.db", path, std::filesystem::copy_options::overwrite_existing);
        // Tried twice to show that the first refusal does not set the file up anew.
        for (int attempt = 0; attempt < 2; ++attempt) {
            KvSession* s = nullptr;
            // The file exists, so the refusal comes from opening the company link.
            EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_DEFINITION_MISMATCH);
            const std::string why = kvLastSignOnError();
            EXPECT_NE(why.find(path), std::string::npos) << why;
            EXPECT_NE(why.find("emptied or replaced"), std::string::npos) << why;
            EXPECT_EQ(s, nullptr);
        }
    }
}

TEST_F(SignOn, SessionCarriesUserCompanyDateAndLanguage) {
    // ScopedEnv sets the variable for its scope; 20240229 shows that a leap day is accepted.
    ScopedEnv date("KESTAV_SESSION_DATE", "20240229");
    ScopedEnv language("KESTAV_LANGUAGE", "fra");
    KvSession* s = nullptr;
    ASSERT_EQ(kvSignOn(dir.c_str(), "samltd", "clerk", "Secret1", &s), KV_OK);
    EXPECT_EQ(s->size, sizeof(KvSession));
    EXPECT_STREQ(s->user, "CLERK");
    EXPECT_STREQ(s->company, "SAMLTD");
    // The language is uppercased: "fra" becomes FRA.
    EXPECT_STREQ(s->language, "FRA");
    EXPECT_EQ(s->sessionDate, 20240229);
    // The company link leads back to its session.
    EXPECT_EQ(kvLinkSession(s->companyLink), s);

    KvLinkInfo info{};
    ASSERT_EQ(dbLinkInfo(s->companyLink, &info), KV_OK);
    EXPECT_STREQ(info.homeCurrency, "USD");
    EXPECT_STREQ(info.company, "SAMLTD");
    kvSignOff(s);
}

TEST_F(SignOn, BadEnvironmentOverridesAreRefused) {
    // Seven digits, month 13, separators and letters each fail sessionDate's checks.
    for (const char* bad : {"2024022", "20241301", "2024-02-29", "abcdefgh"}) {
        ScopedEnv date("KESTAV_SESSION_DATE", bad);
        KvSession* s = nullptr;
        EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_INVALID_ARGUMENT) << bad;
        EXPECT_NE(std::string(kvLastSignOnError()).find("yyyymmdd"), std::string::npos);
    }
    // Two letters fail the length check.
    ScopedEnv language("KESTAV_LANGUAGE", "EN");
    KvSession* s = nullptr;
    EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_INVALID_ARGUMENT);
    EXPECT_NE(std::string(kvLastSignOnError()).find("KESTAV_LANGUAGE"), std::string::npos);
}

TEST_F(SignOn, ExtraLinksBelongToTheSessionUntilClosed) {
    KvSession* s = nullptr;
    ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "CLERK", "Secret1", &s), KV_OK);
    KvLink second = 0;
    ASSERT_EQ(kvLinkOpen(s, &second), KV_OK);
    EXPECT_NE(second, s->companyLink);
    EXPECT_EQ(kvLinkSession(second), s);
    EXPECT_EQ(kvLinkClose(second), KV_OK);
    // A closed link no longer leads to a session.
    EXPECT_EQ(kvLinkSession(second), nullptr);

    KvLink third = 0;
    ASSERT_EQ(kvLinkOpen(s, &third), KV_OK);
    KvLink company = s->companyLink;
    kvSignOff(s);  // closes every link of the session
    EXPECT_EQ(kvLinkSession(third), nullptr);
    // Signing off closes both the extra link and the company link.
    EXPECT_EQ(kvLinkSession(company), nullptr);
}

}  // namespace
}  // namespace kv::site
