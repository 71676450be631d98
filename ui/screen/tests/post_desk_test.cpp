// Posting in the desktop, end to end: lxdesk in a child process over a fresh
// demo site, signed on as ADMIN, running a macro that recalls a bill, clicks
// Post and answers the success box, as a clerk would.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "run_program.h"
#include "screen_fixture.h"

#ifdef LXDESK_PATH

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(PostInDesk, AClerkPostsABillFromThePostButton) {
    QTemporaryDir dir;
    const std::string tmp = dir.path().toStdString(), site = tmp + "/demo", macro = tmp + "/post.js";
    ASSERT_EQ(kvtest::runProgram(tmp, {LXADMIN_PATH, "demo", site}).exit, 0);
    std::ofstream(macro) << "type('fecFreightNo', 'FB5001');\n"
                            "print('before', value('adsLXFBC', 'POSTED'));\n"
                            "answer('OK');\n"
                            "click('cmdPost');\n"
                            "print('after', value('adsLXFBC', 'POSTED'));\n"
                            "try { click('cmdPost'); } catch (e) { print('again:', e.message); }\n";
    const kvtest::Ran r = screentest::runMacroInDesk(tmp, site, "ADMIN", macro);
    const std::string report = screentest::deskReport(r);
    ASSERT_EQ(r.exit, 0) << report;
    EXPECT_TRUE(contains(r.out, "before 0\n")) << report;
    // The status window is no dialog to answer: the one queued answer goes
    // to the success box.
    EXPECT_TRUE(contains(r.out, "message box \"L/X Veltran\": Posting freight completed successfully. -> Ok\n"))
        << report;
    EXPECT_TRUE(contains(r.out, "after 1\n")) << report;
    EXPECT_TRUE(contains(r.out, "again: Cannot click cmdPost: it is disabled.")) << report;

    const kvtest::Ran shown = kvtest::runProgram(tmp, {LXADMIN_PATH, "show", site, "DEMO", "invoices"});
    EXPECT_TRUE(contains(shown.out, "Company DEMO: 5 payables invoices")) << shown.out;
}

}  // namespace

#endif  // LXDESK_PATH
