// lxadmin end to end: the built program is run on a temporary site, its exit
// status and output checked, and what it set up is checked by signing on.
#include <cstring>

#include "kestav/rv.h"
#include "kestav/session.h"
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;
namespace fs = std::filesystem;

// Runs the built lxadmin on temporary sites through the Lxadmin fixture and checks each command's
// exit status, standard output and standard error. The expected statuses are 0 for help and
// success, 2 for usage errors and 1 for refusals. Sites are built by makeSite or by single
// commands. What lxadmin set up is then checked from the library side by signing on with kvSignOn
// and asking about security, application data or view tables. Refusal tests compare the show
// listing before and after, to prove that a refused command changed nothing.
TEST_F(Lxadmin, EveryCommandHasHelpAndUsageErrorsExitTwo) {
    // The overview from --help must list each command's words indented by two blanks and followed
    // by a blank. Each command's own --help must begin its usage line with the same words.
    Outcome all = expect(0, {"--help"});
    for (const char* words : {"site create", "user add", "user assign", "user password", "user remove",
                              "passwords", "group add", "security",
                              "company create", "activations", "show", "currency add", "rate set",
                              "rates", "demo"}) {
        EXPECT_NE(all.out.find(std::string("  ") + words + " "), std::string::npos) << words;
        std::vector<std::string> args;
        std::istringstream in(words);
        // Splits "user add" into separate arguments, so the program sees the command words as the
        // shell would pass them.
        for (std::string w; in >> w;) args.push_back(w);
        args.push_back("--help");
        Outcome one = expect(0, args);
        // rfind with position 0 only tests whether the output starts with the prefix, so a match
        // further in does not count.
        EXPECT_EQ(one.out.rfind(std::string("Usage: lxadmin ") + words + " ", 0), 0u) << one.out;
    }
    // Every summary of the overview starts in one column; a head too long for
    // it stands on a line of its own.
    const size_t commands = all.out.find("Commands:\n") + 10, end = all.out.find("\n\n", commands);
    std::vector<std::string> lines;
    // The command list runs from just after "Commands:\n" (10 characters) up to the first blank
    // line of the overview.
    std::istringstream list(all.out.substr(commands, end - commands));
    for (std::string l; std::getline(list, l);) lines.push_back(l);
    // Guards against a list cut short by a heading that was not found, which would leave the
    // column check with nothing to test.
    ASSERT_GT(lines.size(), 10u);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& l = lines[i];
        // If the next line starts with 46 blanks, this line is a head too long for the column, and
        // its summary is on that next line, which is checked in its turn.
        if (i + 1 < lines.size() && lines[i + 1].rfind(std::string(46, ' '), 0) == 0) continue;  // a head alone
        // A summary must start at index 46 with a blank just before it; a line of 46 characters or
        // fewer has no summary in the column and fails.
        EXPECT_TRUE(l.size() > 46 && l[45] == ' ' && l[46] != ' ') << "out of column: " << l;
    }
    // Each case must fail on the shape of its arguments alone with exit 2, so words such as DIR
    // and NAME need not name anything real.
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "Usage: lxadmin COMMAND"},
        {{"frobnicate"}, "Unknown command \"frobnicate\""},
        {{"user", "add", "DIR", "NAME", "--password"}, "Unknown option --password"},
        {{"user", "add", "NAME"}, "got 1 operand(s); give DIR, or set KESTAV_SITE"},
        {{"show", "ok", "extra"}, "Expected DIR COMPANY WHAT, got 2 operand(s)"},
        {{"passwords", "DIR", "maybe"}, "required or optional"},
        {{"user", "add", "DIR", "A", "B"}, "Expected DIR NAME, got 3"},
        {{"group", "add", "DIR", "SAMLTD", "G"}, "Expected DIR COMPANY GROUP RESOURCE..."},
        {{"group", "add", "DIR", "SAMLTD", "G", "R", "--app"}, "needs a value APP"},
        {{"security", "DIR", "SAMLTD", "maybe"}, "say \"on\" or \"off\""},
        {{"show", "--name=x"}, "Unknown option --name"},
        {{"show", "DIR", "DEMO"}, "lxadmin show DIR COMPANY WHAT\n  lxadmin show DIR\n"},
        {{"currency", "add", "DIR", "DEMO", "EUR"}, "--decimals N is required"},
        {{"rate", "set", "DIR", "DEMO", "SP", "EUR"}, "Expected DIR COMPANY RATETYPE SOURCE DATE RATE, got 4"},
    };
    for (const auto& c : cases) {
        // expect runs with KESTAV_SITE unset, so a missing DIR cannot come from the environment,
        // and the message says so.
        Outcome r = expect(2, c.args);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST_F(Lxadmin, BuildsASiteThatSignOnAndSecurityFollow) {
    makeSite();
    // show with DIR alone lists the whole site. makeSite gave samltd, clerk, cad and lxmaintain in
    // lowercase, and the listing must show them in uppercase.
    Outcome show = expect(0, {"show", site});
    std::string expected =
        "Site " + site +
        "\nUsers without a password may sign on.\n"
        "\nUsers\n"
        "  ADMIN    no password, site administrator (exempt from security)\n"
        "  CLERK    password\n"
        "  VIEWER   no password\n"
        "\nCompanies\n"
        "  SAMLTD Sample Importers Ltd.  home currency CAD  security on  sqlite companies/SAMLTD.db\n"
        "         activations: none\n"
        "\nSecurity groups\n"
        "  SAMLTD BUYERS   LX:LXFBC, LX:LXMAINTAIN\n"
        "\nAssignments\n"
        "  SAMLTD CLERK    in BUYERS\n";
    EXPECT_EQ(show.out, expected);
    // The password piped in for CLERK by makeSite must never appear in the listing.
    EXPECT_EQ(show.out.find("Secret1"), std::string::npos);

    KvSession* s = nullptr;
    ASSERT_EQ(kvSignOn(site.c_str(), "SAMLTD", "CLERK", "Secret1", &s), KV_OK) << kvLastSignOnError();
    // BUYERS was given LXFBC and LXMAINTAIN, so CLERK holds LXMAINTAIN but not a resource the
    // group was never given.
    EXPECT_EQ(securityHasResource(s, s->companyLink, "LXMAINTAIN"), 1);
    EXPECT_EQ(securityHasResource(s, s->companyLink, "LXIMPORT  "), 0);
    kvSignOff(s);
    // The site lets VIEWER sign on without a password, but VIEWER is in no group while security is
    // on, so the refusal is KV_NO_RIGHT and not a password error.
    EXPECT_EQ(kvSignOn(site.c_str(), "SAMLTD", "VIEWER", nullptr, &s), KV_NO_RIGHT);

    // With security off, the same VIEWER sign-on succeeds and the company reports security as
    // inactive.
    expect(0, {"security", site, "SAMLTD", "off"});
    ASSERT_EQ(kvSignOn(site.c_str(), "SAMLTD", "VIEWER", nullptr, &s), KV_OK);
    EXPECT_EQ(securityActive(s->companyLink), 0);
    kvSignOff(s);
}

TEST_F(Lxadmin, RefusalsExitOneAndChangeNothing) {
    makeSite();
    // A listing of the whole site before the refusals, compared with one taken after all of them.
    std::string before = run({"show", site}).out;
    struct Case {
        std::vector<std::string> args;
        // Fed to standard input. The two NEWBIE cases differ only here: no line at all, and one
        // empty line.
        std::string input;
        const char* says;
    } cases[] = {
        {{"site", "create", site, "--no-password"}, "", "already holds a site"},
        {{"company", "create", site, "SAMLTD"}, "", "exists already"},
        {{"company", "create", site, "TOOLONGID"}, "", "1 to 6 characters"},
        {{"company", "create", site, "NEWCO", "--home-currency", "EURO"}, "", "must be 3 letters"},
        {{"user", "add", site, "CLERK"}, "", "exists already"},
        {{"user", "add", site, "NEWBIE", "--password-stdin"}, "", "found no line"},
        {{"user", "add", site, "NEWBIE", "--password-stdin"}, "\n", "password of NEWBIE is empty"},
        {{"user", "assign", site, "SAMLTD", "CLERK", "SELLERS"}, "", "no security group SELLERS"},
        {{"user", "assign", site, "SAMLTD", "GHOST", "BUYERS"}, "", "no user GHOST"},
        {{"group", "add", site, "NOCO", "G", "LXFBC"}, "", "no company NOCO"},
        {{"group", "add", site, "SAMLTD", "G", "LX FBC"}, "", "without blanks"},
        {{"security", site, "NOCO", "on"}, "", "no company NOCO"},
        {{"activations", site, "NOCO"}, "", "no company NOCO"},
        {{"show", site + "/missing"}, "", "There is no site"},
    };
    for (const auto& c : cases) {
        // Each case is a refusal after the arguments parsed, so it must exit 1, not 2, and say why
        // on standard error.
        Outcome r = expect(1, c.args, c.input);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
    // Equal listings show that no refused command left a user, group, company or setting behind.
    EXPECT_EQ(run({"show", site}).out, before);
    // NEWCO was refused for its four-letter currency, and no database file may be left for it
    // either.
    EXPECT_FALSE(fs::exists(site + "/companies/NEWCO.db"));
}

TEST_F(Lxadmin, SiteFolderFromTheEnvironment) {
    // The third argument sets KESTAV_SITE to the site folder, so site create is given no DIR
    // operand.
    Outcome created = run({"site", "create", "--no-password"}, "", site.c_str());
    EXPECT_EQ(created.status, 0) << created.err;
    EXPECT_EQ(run({"company", "create", "-", "ENVCO"}, "", site.c_str()).status, 0);
    EXPECT_EQ(run({"group", "add", "-", "ENVCO", "ALL", "LXFBC"}, "", site.c_str()).status, 0);
    Outcome shown = run({"show"}, "", site.c_str());
    EXPECT_EQ(shown.status, 0) << shown.err;
    // ENVCO's group line shows that site create, company create, group add and show all reached
    // the same folder through the environment.
    EXPECT_NE(shown.out.find("ENVCO  ALL      LX:LXFBC"), std::string::npos) << shown.out;
}

TEST_F(Lxadmin, ActivationsListWhatWasWritten) {
    makeSite();
    // The company is found without regard to case: samltd matches SAMLTD, and the answer names it
    // in uppercase.
    Outcome none = expect(0, {"activations", site, "samltd"});
    EXPECT_EQ(none.out, "No application is activated in company SAMLTD.\n");

    // The variable is set only around kvSignOn and unset before anything is written, yet the
    // listing shows 2024-03-15, so the session takes its date at sign-on.
    setenv("KESTAV_SESSION_DATE", "20240315", 1);
    KvSession* s = nullptr;
    ASSERT_EQ(kvSignOn(site.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_OK);
    unsetenv("KESTAV_SESSION_DATE");
    // A 35-byte record, its other bytes zero, written as the company's application data. The
    // listing below must read it back as app LX, version 55A, written by ADMIN.
    unsigned char record[35] = {'L', 'X', '0', '0'};
    std::memcpy(record + 28, "LX55A", 5);
    KvAppData* data = nullptr;
    ASSERT_EQ(appDataOpen(s->companyLink, &data), KV_OK);
    ASSERT_EQ(appDataWrite(data, record, sizeof record), KV_OK);
    ASSERT_EQ(appDataClose(data), KV_OK);
    kvSignOff(s);

    Outcome listed = expect(0, {"activations", site, "SAMLTD"});
    EXPECT_EQ(listed.out,
              "APP VERSION DATE        BY\n"
              "LX  55A     2024-03-15  ADMIN\n");
    // show reports the same activation on the company's entry.
    EXPECT_NE(expect(0, {"show", site}).out.find("activated: LX 55A on 2024-03-15"),
              std::string::npos);
}

}  // namespace

namespace {

// An emptied company file is named and refused by every command, never
// turned into a new empty company.
TEST_F(Lxadmin, AnEmptiedCompanyFileIsRefusedNotRebuilt) {
    makeSite();
    const std::string path = site + "/companies/SAMLTD.db";
    // Truncation leaves the file present but zero bytes long.
    std::ofstream(path, std::ios::trunc).flush();
    // Commands that only read and the repairing one alike must exit 1 and name the file's full
    // path.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"activate", site, "SAMLTD"}, {"activations", site, "SAMLTD"},
          {"activate", site, "SAMLTD", "--repair"}, {"rates", site, "SAMLTD"}}) {
        Outcome r = expect(1, args);
        EXPECT_NE(r.err.find(path), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("emptied or replaced"), std::string::npos) << r.err;
    }
    // show still exits 0 for the whole site and reports the damaged company in its listing rather
    // than failing.
    EXPECT_NE(expect(0, {"show", site}).out.find("emptied or replaced"), std::string::npos);
    EXPECT_EQ(fs::file_size(path), 0u) << "the refused file is left as it was";
}

// A company file replaced by another company's database (a wrong backup put
// in its place) is refused naming both, as is one of the same company of
// another site.
TEST_F(Lxadmin, AnotherCompanysDatabaseIsRefusedWithBothNames) {
    makeSite();
    const std::string other = (tmp / "other").string();
    expect(0, {"site", "create", other, "--no-password"});
    expect(0, {"company", "create", other, "X1", "--activate"});
    // This site gets its own X1, so a copy over it carries the right company id but the wrong
    // site.
    expect(0, {"company", "create", site, "X1"});
    const std::string backup = other + "/companies/X1.db";
    const struct {
        const char* company;
        std::vector<std::string> says;
    } cases[] = {
        {"SAMLTD", {"holds company X1 of the site in " + other, "not company SAMLTD"}},
        {"X1", {"holds company X1 of the site in " + other, "not this site's company X1"}},
    };
    for (const auto& c : cases) {
        // Each case overwrites only its own target file. The SAMLTD file replaced in the first
        // case stays replaced while X1 is tried.
        fs::copy_file(backup, site + "/companies/" + c.company + ".db", fs::copy_options::overwrite_existing);
        for (const std::vector<std::string>& args : {std::vector<std::string>{"activations", site, c.company},
                                                      {"show", site, c.company, "costs"}}) {
            // Both commands must exit 1 and name the other site's folder as well as what this site
            // expected to find in the file.
            const Outcome r = expect(1, args);
            for (const std::string& part : c.says) EXPECT_NE(r.err.find(part), std::string::npos) << r.err;
        }
    }
}

}  // namespace

namespace {

// What an interrupted create or activation left is named with the repair,
// and the repair completes it, keeping what is there.
TEST_F(Lxadmin, HalfDoneCompaniesAreNamedAndRepaired) {
    makeSite();
    // Activation first creates the module's tables, so one of them can be dropped.
    expect(0, {"activate", site, "SAMLTD"});
    KvSession* s = nullptr;
    ASSERT_EQ(kvSignOn(site.c_str(), "SAMLTD", "ADMIN", nullptr, &s), KV_OK) << kvLastSignOnError();
    // Dropping the tables of view LX0300 removes LXFBC alone, as the repair output below confirms
    // by keeping the others.
    KvBoundView* bills = viewBind("LX0300", "LX");
    ASSERT_NE(bills, nullptr);
    ASSERT_EQ(viewDropTables(bills, s, s->companyLink), KV_OK);
    viewRelease(bills);
    kvSignOff(s);
    // Without --repair, activate refuses with exit 1, names the missing tables and gives the exact
    // repair command for this site and company.
    Outcome missing = expect(1, {"activate", site, "SAMLTD"});
    EXPECT_NE(missing.err.find("its tables LXFBC are missing"), std::string::npos) << missing.err;
    EXPECT_NE(missing.err.find("lxadmin activate --repair " + site + " SAMLTD"), std::string::npos) << missing.err;
    Outcome repaired = expect(0, {"activate", site, "SAMLTD", "--repair"});
    EXPECT_NE(repaired.out.find("created LXFBC, kept LXOPT, LXDUTY, LXFBH, LXFBD, LXPRLST"), std::string::npos)
        << repaired.out;
    // Once repaired, a plain activate finds nothing missing.
    EXPECT_NE(expect(0, {"activate", site, "SAMLTD"}).out.find("nothing to do"), std::string::npos);

    // A create killed after the site recorded the company: its database waits under its pending name.
    expect(0, {"company", "create", site, "NEWCO"});
    // The .db.new name reproduces a create stopped after the site recorded NEWCO but before its
    // database got its final name.
    fs::rename(site + "/companies/NEWCO.db", site + "/companies/NEWCO.db.new");
    Outcome unfinished = expect(1, {"activate", site, "NEWCO"});
    EXPECT_NE(unfinished.err.find("was not finished"), std::string::npos) << unfinished.err;
    EXPECT_NE(unfinished.err.find("activate --repair"), std::string::npos) << unfinished.err;
    Outcome completed = expect(0, {"activate", site, "NEWCO", "--repair"});
    EXPECT_NE(completed.out.find("Completed the interrupted creation of company NEWCO"), std::string::npos)
        << completed.out;
    // The completed company is also activated at the same version as SAMLTD.
    EXPECT_NE(expect(0, {"activations", site, "NEWCO"}).out.find("LX  55A"), std::string::npos);
    // Masking with perms::all drops any special bits, so the file must be readable and writable by
    // its owner and by no one else.
    EXPECT_EQ(fs::status(site + "/companies/NEWCO.db").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

}  // namespace
