// Passwords end to end: lxadmin sets, changes and removes them and removes
// users; sign-on then accepts exactly what was set.
#include <string>

#include "kestav/session.h"
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;
namespace fs = std::filesystem;

class Passwords : public Lxadmin {
protected:
    // Whether user signs on to company SAMLTD with password (none: without).
    bool signsOn(const char* user, const char* password) {
        KvSession* s = nullptr;
        const KvStatus st = kvSignOn(site.c_str(), "SAMLTD", user, password, &s);
        kvSignOff(s);
        lastRefusal = st == KV_OK ? "" : kvLastSignOnError();
        return st == KV_OK;
    }
    std::string lastRefusal;
};

TEST_F(Passwords, ANewSiteRequiresThemAndTheyCanBeManaged) {
    // Not on a terminal and nothing piped in: the site is not made.
    Outcome refused = expect(1, {"site", "create", site});
    EXPECT_NE(refused.err.find("--password-stdin"), std::string::npos) << refused.err;
    EXPECT_NE(refused.err.find("--no-password"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(site + "/site.db"));
    expect(1, {"site", "create", site, "--password-stdin"}, "\n");
    EXPECT_FALSE(fs::exists(site + "/site.db"));

    expect(0, {"site", "create", site, "--password-stdin"}, "Adm1n\n");
    EXPECT_NE(expect(0, {"show", site}).out.find("Every user needs a password"), std::string::npos);
    expect(0, {"company", "create", site, "SAMLTD"});
    Outcome noPassword = expect(1, {"user", "add", site, "clerk"});
    EXPECT_NE(noPassword.err.find("requires a password"), std::string::npos) << noPassword.err;
    expect(0, {"user", "add", site, "clerk", "--password-stdin"}, "Secret1\n");
    expect(0, {"group", "add", site, "SAMLTD", "BUYERS", "LXFBC"});
    expect(0, {"user", "assign", site, "SAMLTD", "CLERK", "BUYERS"});

    EXPECT_TRUE(signsOn("CLERK", "Secret1")) << lastRefusal;
    EXPECT_FALSE(signsOn("ADMIN", nullptr));
    EXPECT_TRUE(signsOn("ADMIN", "Adm1n")) << lastRefusal;

    // ADMIN's password changes like anyone's; the old one stops working.
    expect(0, {"user", "password", site, "admin", "--password-stdin"}, "N3w-pass\n");
    EXPECT_FALSE(signsOn("ADMIN", "Adm1n"));
    EXPECT_TRUE(signsOn("ADMIN", "N3w-pass")) << lastRefusal;

    const struct {
        std::vector<std::string> args;
        std::string input;
        int status;
        const char* says;
    } refusals[] = {
        {{"user", "password", site, "CLERK", "--password-stdin"}, std::string("a\0b\n", 4), 1, "NUL byte"},
        {{"user", "password", site, "CLERK", "--password-stdin"}, "\n", 1, "password of CLERK is empty"},
        {{"user", "password", site, "CLERK", "--remove"}, "", 1, "requires a password"},
        {{"user", "password", site, "GHOST", "--password-stdin"}, "x\n", 1, "no user GHOST"},
        {{"user", "password", site, "CLERK", "--remove", "--password-stdin"}, "x\n", 2, "exclude each other"},
        {{"user", "remove", site, "ADMIN"}, "", 1, "cannot be removed"},
        {{"passwords", site, "maybe"}, "", 2, "required or optional"},
    };
    for (const auto& r : refusals) {
        Outcome o = expect(r.status, r.args, r.input);
        EXPECT_NE(o.err.find(r.says), std::string::npos) << o.err;
    }
    EXPECT_TRUE(signsOn("CLERK", "Secret1")) << "a refused change changes nothing";

    // Optional passwords: one can be removed, and then they cannot be required.
    expect(0, {"passwords", site, "optional"});
    expect(0, {"user", "password", site, "CLERK", "--remove"});
    EXPECT_TRUE(signsOn("CLERK", nullptr)) << lastRefusal;
    Outcome stillMissing = expect(1, {"passwords", site, "required"});
    EXPECT_NE(stillMissing.err.find("CLERK"), std::string::npos) << stillMissing.err;

    expect(0, {"user", "remove", site, "clerk"});
    EXPECT_FALSE(signsOn("CLERK", nullptr));
    std::string unknown = lastRefusal;
    EXPECT_FALSE(signsOn("ADMIN", "wrong"));
    EXPECT_EQ(unknown, lastRefusal) << "an unknown user and a wrong password are answered alike";
    EXPECT_EQ(expect(0, {"show", site}).out.find("CLERK"), std::string::npos);
}

TEST_F(Passwords, ActivationSignsOnWithThePasswordFromTheEnvironment) {
    expect(0, {"site", "create", site, "--password-stdin"}, "Adm1n\n");
    expect(0, {"company", "create", site, "SAMLTD"});
    std::ofstream(tmp / "in") << "";
    const auto activate = [&](const char* password) {
        return kvtest::runProgram(tmp, {LXADMIN_PATH, "activate", site, "SAMLTD"}, tmp / "in",
                                  {{"KESTAV_PASSWORD", password ? std::optional<std::string>(password) : std::nullopt}});
    };
    kvtest::Ran without = activate(nullptr);
    EXPECT_EQ(without.exit, 1);
    EXPECT_NE(without.err.find("user name or the password is wrong"), std::string::npos) << without.err;
    kvtest::Ran with = activate("Adm1n");
    EXPECT_EQ(with.exit, 0) << with.err;
}

}  // namespace
