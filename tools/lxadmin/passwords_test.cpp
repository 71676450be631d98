// Passwords end to end: lxadmin sets, changes and removes them and removes
// users; sign-on then accepts exactly what was set.
#include <cstring>
#include <string>

#include "kestav/session.h"
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;
namespace fs = std::filesystem;

// Drives lxadmin's password commands through the Lxadmin fixture and checks their effect by
// signing on to company SAMLTD through the library. Passwords adds signsOn, which keeps the
// sign-on error text in lastRefusal so that tests can compare refusals word for word. Commands
// that sign on themselves are run directly with kvtest::runProgram. That way KESTAV_PASSWORD can
// be set or left out, which the fixture's run does not offer.
class Passwords : public Lxadmin {
protected:
    // Whether user signs on to company SAMLTD with password (none: without).
    bool signsOn(const char* user, const char* password) {
        KvSession* s = nullptr;
        const KvStatus st = kvSignOn(site.c_str(), "SAMLTD", user, password, &s);
        kvSignOff(s);
        // Cleared on success, so a refusal from an earlier call is never read after a successful
        // one.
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
    // The refused create must leave no site database behind, and neither must the next one, fed
    // only an empty line.
    EXPECT_FALSE(fs::exists(site + "/site.db"));
    expect(1, {"site", "create", site, "--password-stdin"}, "\n");
    EXPECT_FALSE(fs::exists(site + "/site.db"));

    expect(0, {"site", "create", site, "--password-stdin"}, "Adm1n\n");
    // A site created with a password requires passwords from then on, as show states.
    EXPECT_NE(expect(0, {"show", site}).out.find("Every user needs a password"), std::string::npos);
    expect(0, {"company", "create", site, "SAMLTD"});
    Outcome noPassword = expect(1, {"user", "add", site, "clerk"});
    EXPECT_NE(noPassword.err.find("requires a password"), std::string::npos) << noPassword.err;
    expect(0, {"user", "add", site, "clerk", "--password-stdin"}, "Secret1\n");
    expect(0, {"group", "add", site, "SAMLTD", "BUYERS", "LXFBC"});
    expect(0, {"user", "assign", site, "SAMLTD", "CLERK", "BUYERS"});

    EXPECT_TRUE(signsOn("CLERK", "Secret1")) << lastRefusal;
    // ADMIN got its password from site create, so signing on without one now fails.
    EXPECT_FALSE(signsOn("ADMIN", nullptr));
    EXPECT_TRUE(signsOn("ADMIN", "Adm1n")) << lastRefusal;

    // ADMIN's password changes like anyone's; the old one stops working.
    expect(0, {"user", "password", site, "admin", "--password-stdin"}, "N3w-pass\n");
    EXPECT_FALSE(signsOn("ADMIN", "Adm1n"));
    EXPECT_TRUE(signsOn("ADMIN", "N3w-pass")) << lastRefusal;

    // Status 2 marks options or words rejected while parsing; status 1 marks a refusal after the
    // site was read.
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
    // Only once passwords are optional may CLERK's be removed; the --remove above was refused
    // while they were required.
    expect(0, {"user", "password", site, "CLERK", "--remove"});
    EXPECT_TRUE(signsOn("CLERK", nullptr)) << lastRefusal;
    // Passwords cannot be required again while a user lacks one, and the refusal names that user.
    Outcome stillMissing = expect(1, {"passwords", site, "required"});
    EXPECT_NE(stillMissing.err.find("CLERK"), std::string::npos) << stillMissing.err;

    expect(0, {"user", "remove", site, "clerk"});
    // After removal, CLERK's refusal is kept so it can be compared with a wrong password for the
    // known user ADMIN.
    EXPECT_FALSE(signsOn("CLERK", "Secret1"));
    std::string unknown = lastRefusal;
    EXPECT_FALSE(signsOn("ADMIN", "wrong"));
    EXPECT_EQ(unknown, lastRefusal) << "an unknown user and a wrong password are answered alike";
    EXPECT_FALSE(signsOn("CLERK", nullptr));
    unknown = lastRefusal;
    EXPECT_FALSE(signsOn("ADMIN", nullptr));
    // The remainder after "No password was given for user ADMIN" is appended to CLERK's opening,
    // so the two messages must match apart from the user's name.
    EXPECT_EQ(unknown, "No password was given for user CLERK" + lastRefusal.substr(std::strlen("No password was given for user ADMIN")))
        << "so are an unknown user and a known one without a password";
    // CLERK is gone from the listing entirely, its assignment included.
    EXPECT_EQ(expect(0, {"show", site}).out.find("CLERK"), std::string::npos);
}

// Every command that signs on takes the password from the environment, and
// says the same when it is missing: that it is missing, and where it goes.
TEST_F(Passwords, ACommandThatNeedsThePasswordSaysWhenItIsMissing) {
    expect(0, {"site", "create", site, "--password-stdin"}, "Adm1n\n");
    expect(0, {"company", "create", site, "SAMLTD"});
    std::ofstream(tmp / "in") << "open fb LX0300\n";
    // Takes the whole argv, so lxview can be run as well, and sets KESTAV_PASSWORD, or unsets it
    // when password is null.
    const auto run = [&](std::vector<std::string> args, const char* password) {
        return kvtest::runProgram(tmp, args, tmp / "in",
                                  {{"KESTAV_PASSWORD", password ? std::optional<std::string>(password) : std::nullopt}});
    };
    const std::string pdf = (tmp / "bill.pdf").string();
    const std::vector<std::vector<std::string>> commands = {
        {LXADMIN_PATH, "activate", site, "SAMLTD"},
        {LXADMIN_PATH, "show", site, "SAMLTD", "costs"},
        {LXADMIN_PATH, "post", site, "SAMLTD", "FB1"},
        {LXADMIN_PATH, "report", site, "SAMLTD", "FB1", "--pdf", pdf},
        {LXVIEW_PATH, "--site", site, "--company", "SAMLTD"},
    };
    for (const auto& args : commands) {
        const kvtest::Ran r = run(args, nullptr);
        // args[1] is the command word, or --site for lxview, and marks which case failed.
        EXPECT_EQ(r.exit, 1) << args[1];
        EXPECT_NE(r.err.find("No password was given for user ADMIN, who signs on with one. Give it in the "
                             "environment variable KESTAV_PASSWORD"),
                  std::string::npos)
            << args[1] << ": " << r.err;
    }
    // With the password given, activate succeeds, so the refusals above came from the missing
    // password alone.
    const kvtest::Ran with = run(commands[0], "Adm1n");
    EXPECT_EQ(with.exit, 0) << with.err;
}

// company create --activate makes the company and activates it together or
// not at all: without ADMIN's password nothing is made, with a wrong one the
// new company is removed again, and the same command then succeeds.
TEST_F(Passwords, CompanyCreateWithActivationIsAllOrNothing) {
    expect(0, {"site", "create", site, "--password-stdin"}, "Adm1n\n");
    std::ofstream(tmp / "in") << "";
    const auto create = [&](const char* password) {
        return kvtest::runProgram(tmp, {LXADMIN_PATH, "company", "create", site, "SHARED", "--activate"}, tmp / "in",
                                  {{"KESTAV_PASSWORD", password ? std::optional<std::string>(password) : std::nullopt}});
    };
    const struct {
        const char* password;
        const char* says;
    } refusals[] = {
        {nullptr, "No password was given for user ADMIN"},
        {"wrong", "Company SHARED was not created: its activation failed"},
    };
    // Each refusal must exit 1 and leave nothing behind: the site lists no SHARED and no database
    // file remains for it.
    for (const auto& c : refusals) {
        const kvtest::Ran r = create(c.password);
        EXPECT_EQ(r.exit, 1) << r.out << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(expect(0, {"show", site}).out.find("SHARED"), std::string::npos) << "the site lists no company";
        EXPECT_FALSE(fs::exists(fs::path(site) / "companies" / "SHARED.db"));
    }
    // After both refusals, the same command with the right password creates and activates SHARED.
    const kvtest::Ran made = create("Adm1n");
    EXPECT_EQ(made.exit, 0) << made.err;
    EXPECT_NE(made.out.find("Activated the landed-cost module"), std::string::npos) << made.out;
}

}  // namespace
