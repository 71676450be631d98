// lxdesk end to end: the program run in a child process over a temporary
// site with an activated company, signing on, loading UI programs by ID and
// running macros on the hosted control (the small test control LXTEST, built
// from the real components, and the freight bill screen LX2000).
#include <gtest/gtest.h>

#include <QImage>
#include <QString>
#include <filesystem>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "run_program.h"
#include "site/site.h"
#include "site_store.h"
#include "view_harness.h"

namespace {

namespace fs = std::filesystem;
using kvtest::Ran;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The freight bill screen, when the build registered it with the program registry.
bool screenBuilt() {
    std::ifstream in(fs::path(KV_TEST_PROGRAMS).parent_path() / "uiprograms.txt");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("LX2000", 0) == 0) return true;
    return false;
}

std::string report(const Ran& r) { return "exit " + std::to_string(r.exit) + "\nstdout:\n" + r.out + "\nstderr:\n" + r.err; }

class Desk : public ::testing::Test {
protected:
    Desk() {
        char pattern[] = "/tmp/lxdesk-test-XXXXXX";
        tmp = mkdtemp(pattern);
        artifacts = qEnvironmentVariableIsEmpty("KV_UI_ARTIFACTS") ? tmp : fs::path(qgetenv("KV_UI_ARTIFACTS").toStdString());
        fs::create_directories(artifacts);
    }
    ~Desk() override { fs::remove_all(tmp); }

    void addUser(const std::string& name, const std::optional<std::string>& password) {
        std::unique_ptr<kv::site::Site> s;
        ASSERT_TRUE(kv::site::Site::open(site.dir(), s).ok());
        ASSERT_TRUE(s->addUser(name, password, 1000).ok());
        // Company TEST has security on: a user needs a group there.
        ASSERT_TRUE(s->addGroup("TEST", "G" + name, "LX", {"LXFBC"}).ok());
        ASSERT_TRUE(s->assignUser("TEST", name, "G" + name).ok());
    }

    // Runs lxdesk signed on to TEST; extra arguments after the sign-on ones.
    // The test programs' registry, or the build's own (the real screens) for
    // the programs it names.
    Ran desk(std::vector<std::string> extra, const std::optional<std::string>& password = std::nullopt,
             const std::string& user = "ADMIN") {
        std::vector<std::string> args{LXDESK_PATH, "--offscreen", "--site", siteDir, "--company", company, "--user", user};
        args.insert(args.end(), extra.begin(), extra.end());
        const bool real = std::any_of(args.begin(), args.end(),
                                      [](const std::string& a) { return a == "LX2000" || a == "LX5000" || a == "AS8001"; });
        return kvtest::runProgram(tmp, args, {},
                                  {{"KESTAV_UI_PROGRAMS", real ? std::nullopt : std::optional<std::string>(KV_TEST_PROGRAMS)},
                                   {"KESTAV_PASSWORD", password},
                                   {"KESTAV_SITE", std::nullopt}});
    }

    // Writes a macro and runs it on program (LXTEST by default).
    Ran macro(const std::string& source, std::vector<std::string> extra = {}, const std::string& program = "LXTEST") {
        const fs::path file = tmp / "macro.js";
        std::ofstream(file) << source;
        std::vector<std::string> args{"--program", program, "--run", file.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        return desk(args);
    }

    std::string macroPath() const { return (tmp / "macro.js").string(); }

    // From here on lxdesk signs on to company DEMO of a demo site (lxadmin demo).
    void useDemoSite() {
        const fs::path demo = tmp / "demo";
        const Ran r = kvtest::runProgram(tmp, {LXADMIN_PATH, "demo", demo.string()});
        ASSERT_EQ(r.exit, 0) << report(r);
        siteDir = demo.string();
        company = "DEMO";
    }

    // The number and description of the first freight bill stored in the site's company; empty when none.
    std::string firstBill(std::string* desc) {
        KvSession* s = nullptr;
        EXPECT_EQ(0, kvSignOn(siteDir.c_str(), company.c_str(), "ADMIN", nullptr, &s)) << kvLastSignOnError();
        if (!s) return {};
        std::string no;
        {
            vtest::View bills(s, "LX0300");
            if (bills.browse("") == 0 && bills.op(KV_OP_FETCH) == 0) {
                no = bills.get("FREIGHTNO");
                *desc = bills.get("DESC");
            }
        }
        kvSignOff(s);
        return no;
    }

    vtest::TempSite site;
    fs::path tmp, artifacts;
    std::string siteDir = site.dir(), company = "TEST";
};


// ---- signing on ------------------------------------------------------------------------------

TEST_F(Desk, SignOnRefusalsGiveThePlatformsMessage) {
    addUser("CLERK", "Secret1");
    struct Case {
        const char* user;
        std::optional<std::string> password;
        int exit;
        const char* says;
    } cases[] = {
        {"NOBODY", std::string("Secret1"), 1, "The user name or the password is wrong."},
        {"CLERK", std::string("secret1"), 1, "The user name or the password is wrong."},
        // Without a password, for a known user as for an unknown one: it is missing.
        {"CLERK", std::nullopt, 1, "No password was given for user CLERK, who signs on with one."},
        {"NOBODY", std::nullopt, 1, "No password was given for user NOBODY, who signs on with one."},
        {"CLERK", std::string("Secret1"), 0, ""},
    };
    for (const Case& c : cases) {
        const Ran r = desk({"--program", "LXTEST"}, c.password, c.user);
        EXPECT_EQ(r.exit, c.exit) << c.user << "\n" << report(r);
        EXPECT_TRUE(contains(r.err, c.says)) << c.user << "\n" << report(r);
    }
}

TEST_F(Desk, NoPasswordIsTakenFromTheCommandLine) {
    addUser("CLERK", "Secret1");
    for (const std::vector<std::string>& extra : {std::vector<std::string>{"--password", "Secret1"},
                                                  std::vector<std::string>{"--password=Secret1"}}) {
        const Ran r = desk(extra, std::nullopt, "CLERK");
        EXPECT_EQ(r.exit, 2) << report(r);
        EXPECT_TRUE(contains(r.err, "takes no password on the command line")) << report(r);
        EXPECT_TRUE(contains(r.err, "KESTAV_PASSWORD")) << report(r);
    }
}

// ---- loading UI programs ----------------------------------------------------------------------

TEST_F(Desk, ProgramsThatCannotBeHostedAreRefusedClearly) {
    struct Case {
        const char* program;
        const char* says;
    } cases[] = {
        {"LX9999", "The UI program LX9999 is not installed: add it to"},
        {"LXNOTUI", "is not a UI program library"},
        {"LXGONE", "of UI program LXGONE is missing"},
        {"LXABS", "The entry of program LXABS in " KV_TEST_PROGRAMS " must name a library inside the registry's folder."},
        {"LXUP", "The entry of program LXUP in " KV_TEST_PROGRAMS " must name a library inside the registry's folder."},
    };
    for (const Case& c : cases) {
        const Ran r = desk({"--program", c.program});
        EXPECT_EQ(r.exit, 1) << c.program << "\n" << report(r);
        EXPECT_TRUE(contains(r.err, c.says)) << c.program << "\n" << report(r);
    }
}

// The README's programs: the report and the profile maintenance are no
// screens for the desktop's window; they run in their own, on the desktop's
// session, and lxdesk prints what they return.
TEST_F(Desk, TheReportAndTheProfileMaintenanceRunInTheirOwnWindows) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen and its report are not built";
    useDemoSite();
    Ran r = desk({"--program", "LX5000", "--parameter", "FREIGHTNO=FB5001"});
    EXPECT_EQ(r.exit, 0) << report(r);
    EXPECT_TRUE(contains(r.out, "dialog \"Freight bill FB5001 - LX5000\" -> closed with Escape")) << report(r);
    EXPECT_TRUE(contains(r.out, "returned: FREIGHTNO=FB5001\n")) << report(r);

    r = desk({"--program", "LX5000", "--parameter=FREIGHTNO=FB0000"});
    EXPECT_EQ(r.exit, 0) << report(r);
    EXPECT_TRUE(contains(r.out, "There is no freight bill FB0000. Choose a stored bill.")) << report(r);
    EXPECT_TRUE(contains(r.out, "returned: \n")) << report(r);

    // Without a bill the report asks for one in the freight bill finder.
    r = desk({"--program", "LX5000"});
    EXPECT_EQ(r.exit, 0) << report(r);
    EXPECT_TRUE(contains(r.out, "dialog \"Freight bills\" -> closed with Escape")) << report(r);

    r = desk({"--program", "AS8001"});
    EXPECT_EQ(r.exit, 0) << report(r);
    EXPECT_TRUE(contains(r.out, "dialog \"Profile Maintenance\" -> closed with Escape")) << report(r);
    EXPECT_TRUE(contains(r.out, "returned: \n")) << report(r);

    r = desk({"--program", "LX5000", "--parameter", "FREIGHTNO"});
    EXPECT_EQ(r.exit, 2) << report(r);
}

// ---- macros ------------------------------------------------------------------------------------

TEST_F(Desk, MacroDrivesTheControlAsAUserWould) {
    const fs::path shot = artifacts / "lxdesk-macro.png";
    const fs::path inMacro = artifacts / "lxdesk-macro-inside.png";
    fs::remove(shot);
    const Ran r = macro(
        "print(ui.UIName, ui.UIAppIsOpen, ui.CompanyID);\n"
        "type('fecFreightNo', 'FB100');\n"
        "type('fecFreightDesc', 'Ocean freight');\n"
        "print('typed', value('adsLXFBC', 'FREIGHTNO'), value('adsLXFBC', 'DESC'));\n"
        "answer('yes');\n"
        "click('APP_Save_Button');\n"
        "print('grid', cell('avlBills', 0, 1), cell('avlBills', 0, 2));\n"
        "print('controls', ui.UIAppControls.Count, ui.UIDSControls.Count, ui.UIDBLinks.Count);\n"
        "print('item', ui.UIAppControls('APP_Save_Button').Name, ui.UIDSControls.Item('adsLXFBC').ViewID);\n"
        "print('after save', JSON.stringify(value('adsLXFBC', 'FREIGHTNO')));\n"
        "screenshot('" + inMacro.string() + "');\n",
        {"--screenshot", shot.string()});
    ASSERT_EQ(r.exit, 0) << report(r);
    const std::vector<std::string> expected{
        "Desk Test true TEST",
        "typed FB100 Ocean freight",
        "message box \"Desk Test\": Save freight bill FB100? -> Yes",
        "message box \"Desk Test\": Saved. -> Ok (no answer was queued: took the default)",
        "grid FB100 Ocean freight",
        "controls 5 2 1",
        "item APP_Save_Button LX0300",
        "after save \"\"",
        "screenshot: " + shot.string(),
    };
    EXPECT_EQ(r.lines(), expected) << report(r);
    // The bill is in the company's database.
    vtest::View bills(site.session(), "LX0300");
    ASSERT_EQ(0, bills.put("FREIGHTNO", "FB100"));
    EXPECT_EQ(0, bills.op(KV_OP_READ));
    EXPECT_EQ("Ocean freight", bills.get("DESC"));
    for (const fs::path& p : {shot, inMacro}) {
        const QImage image(QString::fromStdString(p.string()));
        EXPECT_GE(image.width(), 560) << p;
        EXPECT_GE(image.height(), 360) << p;
    }
}

TEST_F(Desk, AThrowingMacroEndsWithStatusOneAndItsLine) {
    struct Case {
        const char* source;
        const char* says;  // after "<file>:"
    } cases[] = {
        {"print('one');\n\nthrow new Error('boom');\n", ":3: boom"},
        {"print('one');\nclick('cmdNope');\n", ":2: The UI has no control named cmdNope."},
        {"var a = 1;\nif (a) {\n  ui.NoSuchMember;\n}\n", ":3: DeskTestControl has no property NoSuchMember."},
        {"print('one');\nthrow 'plain text';\n", ":2: plain text"},
        {"answer('Maybe');\n", ":1: answer(\"Maybe\"): no such button"},
        {"print('one'\n", ":2: SyntaxError: "},
    };
    for (const Case& c : cases) {
        const Ran r = macro(c.source);
        EXPECT_EQ(r.exit, 1) << c.source << report(r);
        EXPECT_TRUE(contains(r.err, macroPath() + c.says)) << c.source << report(r);
    }
}

TEST_F(Desk, AnswersAreQueuedForTheBoxesOfTheNextActions) {
    // No: nothing stored.  An answer the box does not offer stops the macro
    // at its line, after the box took its default.
    const Ran r = macro(
        "click('APP_Save_Button');\n"
        "type('fecFreightNo', 'FB200');\n"
        "answer('No');\n"
        "click('APP_Save_Button');\n"
        "print('rows', ui.UIAppControls('avlBills').GetControl().RowCount);\n"
        "answer('Retry');\n"
        "click('APP_Save_Button');\n");
    EXPECT_EQ(r.exit, 1) << report(r);
    const std::vector<std::string> expected{
        "message box \"Desk Test\": Enter a freight bill number first. -> Ok (no answer was queued: took the default)",
        "message box \"Desk Test\": Save freight bill FB200? -> No",
        "rows 0",
        "message box \"Desk Test\": Save freight bill FB200? -> Yes (the queued answer Retry is not offered: took the default)",
        "message box \"Desk Test\": Saved. -> Ok (no answer was queued: took the default)",
    };
    EXPECT_EQ(r.lines(), expected) << report(r);
    EXPECT_TRUE(contains(r.err, macroPath() + ":7: The queued answer Retry is not offered by the message box \"Desk Test\" (it offers Yes, No)."))
        << report(r);
}

TEST_F(Desk, TheUiDecidesWhetherItCloses) {
    // Unsaved changes: the UI asks; Cancel keeps it open, and lxdesk says so.
    const Ran r = macro("type('fecFreightNo', 'FB300');\nanswer('Cancel');\n");
    EXPECT_EQ(r.exit, 1) << report(r);
    EXPECT_TRUE(contains(r.out, "Save the changes to freight bill FB300? -> Cancel")) << report(r);
    EXPECT_TRUE(contains(r.err, "the UI did not agree to close")) << report(r);
}

TEST_F(Desk, TheWindowFollowsTheSizesTheControlAsksFor) {
    const fs::path shot = artifacts / "lxdesk-size.png";
    auto size = [&] { return QImage(QString::fromStdString(shot.string())).size(); };
    // Without a remembered size: the control's design size.
    Ran r = desk({"--program", "LXTEST", "--screenshot", shot.string()});
    ASSERT_EQ(r.exit, 0) << report(r);
    EXPECT_EQ(size(), QSize(560, 360));
    // A size remembered for the user (in twips) is asked for through
    // OnUIForceSize and kept when the UI closes.
    {
        kv::ui::SiteStore store(QString::fromStdString(site.dir()));
        store.setUserProperty("ADMIN", "LXTEST", "UI_WIDTH", "12000");
        store.setUserProperty("ADMIN", "LXTEST", "UI_HEIGHT", "7500");
    }
    r = desk({"--program", "LXTEST", "--screenshot", shot.string()});
    ASSERT_EQ(r.exit, 0) << report(r);
    EXPECT_EQ(size(), QSize(800, 500));
    kv::ui::SiteStore store(QString::fromStdString(site.dir()));
    EXPECT_EQ(store.userProperty("ADMIN", "LXTEST", "UI_WIDTH"), "12000");
    EXPECT_EQ(store.userProperty("ADMIN", "LXTEST", "UI_HEIGHT"), "7500");
}

TEST_F(Desk, TheFreightBillScreenRunsAMacroEndToEnd) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen (program LX2000) is not built";
    useDemoSite();
    std::string billDesc;
    const std::string bill = firstBill(&billDesc);
    const fs::path shot = artifacts / "lxdesk-screen.png";
    fs::remove(shot);
    std::string source = "print('open', ui.UIAppIsOpen, ui.CompanyID);\n";
    // The demo's bill: its number typed into the number field as a user
    // does; the screen recalls the bill on the typed number.
    if (!bill.empty())
        source += "type('fecFreightNo', '" + bill + "');\n"
                  "print('bill', value('adsLXFBC', 'FREIGHTNO'), value('adsLXFBC', 'DESC'));\n";
    const Ran r = macro(source, {"--screenshot", shot.string()}, "LX2000");
    ASSERT_EQ(r.exit, 0) << report(r);
    EXPECT_TRUE(contains(r.out, "open true DEMO")) << report(r);
    if (!bill.empty()) {
        EXPECT_TRUE(contains(r.out, "bill " + bill + " " + billDesc + "\n")) << report(r);
    }
    const QImage image(QString::fromStdString(shot.string()));
    EXPECT_FALSE(image.isNull());
}

TEST_F(Desk, AMacroThatFailedClosesTheScreenWithoutSavingItsHalfEnteredBill) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen (program LX2000) is not built";
    useDemoSite();
    std::string before;
    const std::string bill = firstBill(&before);
    ASSERT_FALSE(bill.empty());
    const Ran r = macro("type('fecFreightNo', '" + bill + "');\n"
                        "type('fecFreightDesc', 'Half entered');\n"
                        "click('cmdNope');\n",
                        {}, "LX2000");
    EXPECT_EQ(r.exit, 1) << report(r);
    EXPECT_TRUE(contains(r.err, macroPath() + ":3: The UI has no control named cmdNope.")) << report(r);
    EXPECT_TRUE(contains(r.err, "the macro failed: the UI was closed without saving its changes.")) << report(r);
    EXPECT_FALSE(contains(r.out, "Do you want to save")) << "nobody was asked, not even by default\n" << report(r);
    std::string after;
    EXPECT_EQ(firstBill(&after), bill);
    EXPECT_EQ(after, before) << "the half-entered description was stored";
}

TEST_F(Desk, ClosingTheScreenClosesItsWindow) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen (program LX2000) is not built";
    useDemoSite();
    const Ran r = macro("print('window', ui.visible, 'open', ui.UIAppIsOpen);\n"
                        "click('APP_Close_Button');\n"
                        "print('window', ui.visible, 'open', ui.UIAppIsOpen);\n",
                        {}, "LX2000");
    EXPECT_EQ(r.exit, 0) << report(r);
    EXPECT_EQ(r.lines(), (std::vector<std::string>{"window true open true", "window false open false"})) << report(r);
}

// A program that does not open (company TEST has the module, but none of the
// purchasing, payables and inventory tables the screen opens) ends lxdesk
// with exit status 1, and the picture shows why.
TEST_F(Desk, AProgramThatDidNotOpenExitsOne) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen (program LX2000) is not built";
    const fs::path shot = artifacts / "lxdesk-not-open.png";
    fs::remove(shot);
    std::ofstream(tmp / "never.js") << "print('the macro ran');\n";
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{"--program", "LX2000", "--screenshot", shot.string()},
          {"--program", "LX2000", "--run", (tmp / "never.js").string()}}) {
        const Ran r = desk(extra);
        EXPECT_EQ(r.exit, 1) << report(r);
        EXPECT_TRUE(contains(r.err, "the UI program LX2000 did not open")) << report(r);
        EXPECT_FALSE(contains(r.out, "the macro ran")) << report(r);
    }
    EXPECT_FALSE(QImage(QString::fromStdString(shot.string())).isNull()) << "the picture of why is saved";
}

// The README's walk-through, run as it is written (passwords from the
// variables it names), makes a company whose freight bill screen opens
// through lxdesk; a clerk enters a first bill there.
TEST_F(Desk, TheReadmeWalkThroughEndsOnTheScreenOfItsCompany) {
    if (!screenBuilt()) GTEST_SKIP() << "the freight bill screen (program LX2000) is not built";
    std::ifstream in(fs::path(KV_SOURCE_DIR) / "README.md");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str(), open = "```sh\n";
    const size_t section = text.find("## Sites, companies, users and rights");
    ASSERT_NE(section, std::string::npos);
    const size_t begin = text.find(open, section) + open.size(), end = text.find("```", begin);
    ASSERT_NE(end, std::string::npos);
    const std::string walk = text.substr(begin, end - begin);
    ASSERT_TRUE(contains(walk, "lxdesk --site ./mysite --company SAMLTD")) << walk;
    std::ofstream(tmp / "walk.sh") << "set -e\ncd '" << tmp.string() << "'\n" << walk;
    const std::string bin = fs::path(LXDESK_PATH).parent_path().string();
    const Ran r = kvtest::runProgram(tmp, {"/bin/bash", (tmp / "walk.sh").string()}, {},
                                     {{"PATH", bin + ":" + std::getenv("PATH")},
                                      {"ADMIN_PW", "Adm1n-pw"},
                                      {"PW", "Cl3rk-pw"},
                                      {"KESTAV_PASSWORD", std::nullopt},
                                      {"KESTAV_SITE", std::nullopt},
                                      {"KESTAV_UI_PROGRAMS", std::nullopt},
                                      {"QT_QPA_PLATFORM", "offscreen"}});
    ASSERT_EQ(r.exit, 0) << walk << report(r);
    EXPECT_TRUE(contains(r.out, "Activated the landed-cost module (version 55A) in company SAMLTD")) << report(r);

    // A first bill: its number and date (the session's), with a description,
    // saved; its volume comes from the lines of the orders added later.
    siteDir = (tmp / "mysite").string();
    company = "SAMLTD";
    std::ofstream(tmp / "first-bill.js") << "type('fecFreightNo', 'FB1');\n"
                                             "type('fecFreightDesc', 'First shipment');\n"
                                             "click('APP_Save_Button');\n";
    const Ran entered = desk({"--program", "LX2000", "--run", (tmp / "first-bill.js").string()}, "Cl3rk-pw", "CLERK");
    ASSERT_EQ(entered.exit, 0) << report(entered);
    std::ofstream(tmp / "recall.js") << "type('fecFreightNo', 'FB1');\n"
                                         "print('stored', value('adsLXFBC', 'DESC'), value('adsLXFBC', 'FREIGHTDT'));\n";
    const Ran recalled = desk({"--program", "LX2000", "--run", (tmp / "recall.js").string()}, "Cl3rk-pw", "CLERK");
    EXPECT_EQ(recalled.exit, 0) << report(recalled);
    EXPECT_TRUE(contains(recalled.out, "stored First shipment 2026-12-13\n")) << report(recalled);
}

// ---- the macro page's examples ----------------------------------------------------------------

TEST_F(Desk, TheExamplesOfTheMacroPageRun) {
    std::ifstream in(fs::path(KV_SOURCE_DIR) / "docs" / "macros.md");
    std::stringstream page;
    page << in.rdbuf();
    const std::string text = page.str();
    int examples = 0;
    const std::string program = screenBuilt() ? "LX2000" : "LXTEST";
    if (program == "LX2000") useDemoSite();
    const std::string open = "```js\n", close = "```";
    for (size_t at = text.find(open); at != std::string::npos; at = text.find(open, at)) {
        const size_t begin = at + open.size(), end = text.find(close, begin);
        ASSERT_NE(end, std::string::npos) << "an example block is not closed";
        const std::string example = text.substr(begin, end - begin);
        at = end + close.size();
        ++examples;
        const Ran r = macro(example, {}, program);
        EXPECT_EQ(r.exit, 0) << "example " << examples << " on " << program << ":\n" << example << report(r);
    }
    EXPECT_GE(examples, 5);
}

}  // namespace
