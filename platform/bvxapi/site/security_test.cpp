// Rights of a signed-on user: the company's security switch, the ADMIN
// exemption, and resources held through the user's groups in that company.
#include <gtest/gtest.h>

#include "kestav/session.h"
#include "site/test_site.h"

namespace kv::site {
namespace {

// In SAMLTD, CLERK is in CLERKS (LX: LXFBC) and in OTHERAPP, which grants a resource named
// LXIMPORT under PO. CLERK's LXEXPORT comes only from company OTHER. BUYER is in CLERKS and
// KEEPERS, which adds LXMAINTAIN and the administrator's resource under LX.
class Security : public TempSite {
protected:
    void SetUp() override {
        TempSite::SetUp();
        addCompany("OTHER", true);
        addUser("CLERK");
        addUser("BUYER");
        ASSERT_TRUE(site->addGroup("SAMLTD", "CLERKS", "LX", {"LXFBC"}).ok());
        ASSERT_TRUE(site->addGroup("SAMLTD", "KEEPERS", "LX", {"LXMAINTAIN", "**ADMIN**"}).ok());
        ASSERT_TRUE(site->addGroup("SAMLTD", "OTHERAPP", "PO", {"LXIMPORT"}).ok());
        ASSERT_TRUE(site->addGroup("OTHER", "ALL", "LX", {"LXEXPORT"}).ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "CLERK", "CLERKS").ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "CLERK", "OTHERAPP").ok());
        ASSERT_TRUE(site->assignUser("OTHER", "CLERK", "ALL").ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "BUYER", "CLERKS").ok());
        ASSERT_TRUE(site->assignUser("SAMLTD", "BUYER", "KEEPERS").ok());
    }

    KvSession* signOn(const char* user) {
        KvSession* s = nullptr;
        // Signs on to SAMLTD. On failure the sign-on error text is printed, and callers assert a
        // non-null session before use.
        EXPECT_EQ(kvSignOn(dir.c_str(), "SAMLTD", user, nullptr, &s), KV_OK) << kvLastSignOnError();
        return s;
    }
};

TEST_F(Security, ResourcesComeFromTheUsersGroupsInThisCompanyForLX) {
    struct Case {
        const char* user;
        const char* resource;
        int held;
    } cases[] = {
        {"CLERK", "LXFBC     ", 1}, {"CLERK", "LXFBC", 1},        // padded or short
        {"CLERK", "LXMAINTAIN", 0}, {"CLERK", "LXIMPORT  ", 0},   // other application
        {"CLERK", "LXEXPORT  ", 0},                                // other company
        {"BUYER", "LXMAINTAIN", 1}, {"BUYER", "**ADMIN** ", 1},
        {"BUYER", "LXFBCX    ", 0}, {"BUYER", "", 0},
    };
    for (const auto& c : cases) {
        KvSession* s = signOn(c.user);
        ASSERT_NE(s, nullptr);
        // securityHasResource always asks under LX. Short and blank-padded names are expected to
        // give the same answer.
        EXPECT_EQ(securityHasResource(s, s->companyLink, c.resource), c.held)
            << c.user << " [" << c.resource << "]";
        // The session may also be found through the link alone.
        EXPECT_EQ(securityHasResource(nullptr, s->companyLink, c.resource), c.held);
        EXPECT_EQ(securityActive(s->companyLink), 1);
        EXPECT_EQ(securityExempt(s->companyLink), 0);
        kvSignOff(s);
    }
}

TEST_F(Security, ResourcesOfEachApplicationAndTheAdministratorsOfAny) {
    KvSession* clerk = signOn("CLERK");
    KvSession* buyer = signOn("BUYER");
    ASSERT_TRUE(clerk && buyer);
    // LXIMPORT counts only under PO, where OTHERAPP grants it, and LXFBC only under LX.
    EXPECT_EQ(securityHasAppResource(clerk, clerk->companyLink, "PO", "LXIMPORT"), 1);  // granted under PO
    EXPECT_EQ(securityHasAppResource(clerk, clerk->companyLink, "LX", "LXIMPORT"), 0);
    EXPECT_EQ(securityHasAppResource(clerk, clerk->companyLink, "PO", "LXFBC"), 0);
    // BUYER's administrator resource was granted under LX, yet it counts under every application.
    // CLERK, lacking it, gets 0.
    for (const char* app : {"LX", "PO", "IC", "AP"})
        EXPECT_EQ(securityHasAppResource(buyer, buyer->companyLink, app, "**ADMIN**"), 1) << app;
    EXPECT_EQ(securityHasAppResource(clerk, clerk->companyLink, "PO", "**ADMIN**"), 0);
    // An application code that is not two characters is refused before any lookup.
    EXPECT_EQ(securityHasAppResource(clerk, clerk->companyLink, "P", "LXIMPORT"), 0);
    kvSignOff(clerk);
    kvSignOff(buyer);
}

// Posting lends the other modules' maintain resources to a user who may
// post (LXFBC), only while it runs; a user who may not gets nothing.
TEST_F(Security, APostingRunLendsTheModulesResourcesWhileItRuns) {
    addUser("VIEWER");
    ASSERT_TRUE(site->assignUser("SAMLTD", "VIEWER", "OTHERAPP").ok());
    KvSession* clerk = signOn("CLERK");
    KvSession* viewer = signOn("VIEWER");
    ASSERT_TRUE(clerk && viewer);
    const KvLink link = clerk->companyLink;
    // Outer loop: resource; inner loop: application. Digits 1, 5 and 9 are therefore
    // POMAINTAIN/PO, ICMAINTAIN/IC and APMAINTAIN/AP, so "100010001" means each resource is lent
    // under its own application only.
    auto held = [&] {
        std::string out;
        for (const char* r : {"POMAINTAIN", "ICMAINTAIN", "APMAINTAIN"})
            for (const char* app : {"PO", "IC", "AP"}) out += std::to_string(securityHasAppResource(clerk, link, app, r));
        return out;
    };
    EXPECT_EQ(held(), "000000000");
    ASSERT_EQ(securityBeginPosting(clerk, "LX"), KV_OK);
    EXPECT_EQ(held(), "100010001") << "each module's own resource, for its application";
    // The second run pushes another set of lent resources. One end pops only that set, leaving the
    // first run's resources in force.
    ASSERT_EQ(securityBeginPosting(clerk, "LX"), KV_OK);
    securityEndPosting(clerk);
    EXPECT_EQ(held(), "100010001") << "runs nest";
    securityEndPosting(clerk);
    EXPECT_EQ(held(), "000000000");
    // With the stack empty, an extra end does nothing. No posting run is listed for "ZZ", so the
    // begin gives KV_NOT_FOUND.
    securityEndPosting(clerk);  // one end too many does nothing
    EXPECT_EQ(securityBeginPosting(clerk, "ZZ"), KV_NOT_FOUND);

    // VIEWER is only in OTHERAPP and lacks LX LXFBC while security is on. The run is refused and
    // nothing is lent.
    EXPECT_EQ(securityBeginPosting(viewer, "LX"), KV_NO_RIGHT);
    EXPECT_EQ(securityHasAppResource(viewer, viewer->companyLink, "PO", "POMAINTAIN"), 0);
    kvSignOff(clerk);
    kvSignOff(viewer);
}

TEST_F(Security, AdminIsExemptAndTheSwitchTurnsSecurityOff) {
    KvSession* admin = signOn("ADMIN");
    ASSERT_NE(admin, nullptr);
    // The ADMIN user is exempt, while the company's security stays on.
    EXPECT_EQ(securityExempt(admin->companyLink), 1);
    EXPECT_EQ(securityActive(admin->companyLink), 1);
    kvSignOff(admin);

    // The switch is turned off first and then a new session is signed on. A further link opened on
    // that session reports security off too.
    ASSERT_TRUE(site->setSecurity("SAMLTD", false).ok());
    KvSession* clerk = signOn("CLERK");
    ASSERT_NE(clerk, nullptr);
    EXPECT_EQ(securityActive(clerk->companyLink), 0);
    KvLink extra = 0;
    ASSERT_EQ(kvLinkOpen(clerk, &extra), KV_OK);
    EXPECT_EQ(securityActive(extra), 0);
    kvSignOff(clerk);
}

TEST_F(Security, ALinkWithoutSessionHasNoSecurity) {
    KvLink link = 0;
    // A link opened straight on the storage belongs to no session, so every check answers 0. The
    // same holds for a link number that was never opened.
    ASSERT_EQ(kv::storage::openSqliteLink(dir + "/companies/SAMLTD.db", {"ADMIN", "SAMLTD", "USD"},
                                          &link),
              KV_OK);
    EXPECT_EQ(securityActive(link), 0);
    EXPECT_EQ(securityExempt(link), 0);
    EXPECT_EQ(securityHasResource(nullptr, link, "LXFBC"), 0);
    kv::storage::closeLink(link);
    EXPECT_EQ(securityActive(9999), 0);
}

}  // namespace
}  // namespace kv::site
