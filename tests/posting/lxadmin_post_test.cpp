// lxadmin post on copies of the demo site: the terminal's progress and
// summary, the JSON summary, a refusal's exit code and messages, and the
// crash test: posting killed with SIGKILL at random moments leaves the bill
// either posted with all its documents or not posted with none, and a later
// post succeeds exactly once.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <chrono>
#include <random>
#include <thread>

#include "demo_bills.h"
#include "filter_text.h"
#include "kestav/session.h"
#include "posting_fixture.h"
#include "run_program.h"

namespace posttest {
namespace {

namespace ft = kv::ui::filter_text;
using Clock = std::chrono::steady_clock;

// No members of its own: each test gets its own copy of the demo site from PostingSite.
class LxadminPost : public PostingSite {};

TEST_F(LxadminPost, ShowsEachStepAndASummary) {
    storeBill(billA());
    std::string out, err;
    // The helper replaces "DIR" with the copied site's path and "CO" with DEMO.
    ASSERT_EQ(lxadmin({"post", "DIR", "CO", "FB-A"}, &out, &err), 0) << err;
    // Each entry is searched for as a substring of the whole output, so other lines may appear
    // between them. The DLV600 entry is FB-A's EXTRAAMT of 7.500.
    for (const char* line : {"Receiving Purchase Orders\n  PO1001\n  PO1002\n", "Creating IC Adjustment for Items\n  ESP100\n",
                             "Creating Misc. Invoice\n  Misc. - FB-A\n", "Freight bill FB-A posted.\n",
                             "  location costs updated: 5\n", "  item prices updated: 7\n",
                             "  invoice FB-A-MSC (entry 7) to DLV600: miscellaneous 7.500\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line << "\n" << out;
}

TEST_F(LxadminPost, JsonSummaryNamesEveryDocument) {
    storeBill(freightOnlyBill(QStringLiteral("FB-F")));
    std::string out, err;
    // With --json, standard output must hold only the JSON, so the progress text is checked on
    // standard error.
    ASSERT_EQ(lxadmin({"post", "DIR", "CO", "FB-F", "--json"}, &out, &err), 0) << err;
    EXPECT_NE(err.find("Creating Freight Invoice"), std::string::npos) << "progress goes to standard error";
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    EXPECT_EQ(o.value("posted").toBool(), true) << out;
    ASSERT_EQ(o.value("orders").toArray().size(), 1) << out;
    const QJsonObject order = o.value("orders").toArray()[0].toObject();
    EXPECT_EQ(order.value("order").toString(), "PO1001");
    // The receipt and adjustment numbers named in the JSON are looked up in PO0700 and IC0120, so
    // the summary must name documents that were really written.
    EXPECT_EQ(records("PO0700", ft::equals("RCPNUMBER", order.value("receipt").toString())).size(), 1u);
    EXPECT_EQ(records("IC0120", ft::equals("DOCNUM", order.value("adjustment").toString())).size(), 1u);
    ASSERT_EQ(o.value("invoices").toArray().size(), 1) << out;
    const QJsonObject inv = o.value("invoices").toArray()[0].toObject();
    EXPECT_EQ(inv.value("document").toString(), "FB-F-FRT");
    EXPECT_EQ(inv.value("amount").toDouble(), 120.0);
    EXPECT_NE(out.find("\"amount\": 120.000"), std::string::npos) << "amounts as stored: " << out;
    // The batch comes as a JSON integer and is turned back into text for the CNTBTCH filter.
    EXPECT_EQ(records("AP0020", ft::equals("CNTBTCH", QString::number(o.value("batch").toInt()))).size(), 1u);
}

TEST_F(LxadminPost, RefusalExitsWithOneAndTheReasons) {
    BillSpec b = billA();
    // with() replaces the existing entries in place. billA has duty and a miscellaneous amount, so
    // both blank vendors are refused together.
    b.header = with(with(b.header, "DUTYVEND", ""), "MISCVEND", "");
    storeBill(b);
    std::string out, err;
    // Each reason becomes one "lxadmin: " line on standard error, and the JSON is still printed
    // with posted false.
    EXPECT_EQ(lxadmin({"post", "DIR", "CO", "FB-A", "--json"}, &out, &err), 1);
    EXPECT_EQ(err,
              "lxadmin: Incorrect Procedure. Duty vendor cannot be blank when there is duty amount.\n"
              "lxadmin: Incorrect Procedure. Miscellaneous vendor cannot be blank when there is miscellaneous amount.\n");
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
    // The default of true makes a missing "posted" key fail the check.
    EXPECT_EQ(o.value("posted").toBool(true), false) << out;
    EXPECT_EQ(o.value("messages").toArray().size(), 2) << out;
    // out and err are reused and overwritten by this second run.
    EXPECT_EQ(lxadmin({"post", "DIR", "CO", "NOSUCH"}, &out, &err), 1);
    EXPECT_EQ(err, "lxadmin: Freight bill NOSUCH does not exist.\n");
}

// post, report and show act as ADMIN and say so; --user signs another user
// on with that user's rights: the demo's CLERK (LXFBC, no purchasing,
// inventory or payables right) posts, a user without LXFBC is refused and
// nothing is written.
TEST_F(LxadminPost, ActsAsAdminOrAsTheUserNamedWithThatUsersRights) {
    for (const char* command : {"post", "report", "show"}) {
        std::string out, err;
        ASSERT_EQ(lxadmin({command, "--help"}, &out, &err), 0) << err;
        EXPECT_NE(out.find("Acts as ADMIN, the site administrator"), std::string::npos) << command << ": " << out;
        EXPECT_NE(out.find("--user NAME"), std::string::npos) << command << ": " << out;
    }
    storeBill(freightOnlyBill(QStringLiteral("FB-C")));
    storeBill(freightOnlyBill(QStringLiteral("FB-R")));
    // READER belongs only to a group with LXIMPORT, so it lacks LXFBC.
    ASSERT_EQ(lxadmin({"user", "add", "DIR", "READER"}), 0);
    ASSERT_EQ(lxadmin({"group", "add", "DIR", "CO", "READERS", "LXIMPORT"}), 0);
    ASSERT_EQ(lxadmin({"user", "assign", "DIR", "CO", "READER", "READERS"}), 0);

    std::string out, err;
    EXPECT_EQ(lxadmin({"post", "DIR", "CO", "FB-R", "--user", "READER"}, &out, &err), 1) << out;
    EXPECT_EQ(err, "lxadmin: READER may not post freight bills in company DEMO: posting needs the LXFBC right. "
                   "Nothing was posted. Ask your system administrator for the right.\n");
    // at(0) needs the stored bill row, so a missing bill fails the test instead of passing.
    EXPECT_EQ(records("LX0300", ft::equals("FREIGHTNO", "FB-R")).at(0).number("POSTED"), 0);
    EXPECT_TRUE(records("AP0021", ft::equals("IDINVC", "FB-R-FRT")).empty());

    // The clerk's name is given in lower case here and in upper case below, and both are accepted.
    ASSERT_EQ(lxadmin({"post", "DIR", "CO", "FB-C", "--user", "clerk"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("Freight bill FB-C posted."), std::string::npos) << out;
    EXPECT_EQ(records("AP0021", ft::equals("IDINVC", "FB-C-FRT")).size(), 1u);
    // The clerk reads what was posted; writing there stays the modules' own.
    EXPECT_EQ(lxadmin({"show", "DIR", "CO", "invoices", "--user", "CLERK"}, &out, &err), 0) << err;
    EXPECT_NE(out.find("FB-C-FRT"), std::string::npos) << out;
}

// What posting left in a site: the bill's flag and the documents it creates.
struct Left {
    // A value of -1 means sign-on or the bill's read failed, so neither none() nor all() holds.
    int posted = -1;
    size_t receipts = 0, adjustments = 0, batches = 0, invoices = 0, recentCosts = 0;
    bool none() const { return posted == 0 && receipts + adjustments + batches + invoices + recentCosts == 0; }
    // The counts expected once FB-A is posted: receipts for both orders, one adjustment per order,
    // the seven invoices listed in demo_bills.h in one batch, and a recent cost on each of billA's
    // six lines.
    bool all() const {
        return posted == 1 && receipts == 2 && adjustments == 2 && batches == 1 && invoices == 7 && recentCosts == 6;
    }
};

// Opens its own session on the given site, so it can inspect any copy after a child was killed. If
// sign-on fails it returns the default Left.
Left inspect(const fs::path& site) {
    Left l;
    KvSession* raw = nullptr;
    if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &raw) != 0) return l;
    kv::ui::KestavSession session(raw, QString::fromStdString(site.string()), true);
    std::unique_ptr<kv::ui::KestavDBLink> link(session.OpenDBLink(1, 0));
    auto count = [&](const char* view, const QString& filter) {
        std::unique_ptr<kv::ui::KestavView> v(link->OpenView(view));
        v->Browse(filter, true);
        size_t n = 0;
        for (bool more = v->GoTop(); more; more = v->GoNext()) ++n;
        return n;
    };
    std::unique_ptr<kv::ui::KestavView> bill(link->OpenView("LX0300"));
    bill->fields()->Item("FREIGHTNO")->setValue("FB-A");
    if (bill->Read()) l.posted = bill->fields()->Item("POSTED")->value().toInt();
    l.receipts = count("PO0700", "PONUMBER = \"PO1001\" OR PONUMBER = \"PO1002\"");
    l.adjustments = count("IC0120", ft::equals("REFERENCE", "FB-A"));
    // Batches and invoices are counted without a filter. The test therefore asserts none() on the
    // site before any run.
    l.batches = count("AP0020", QString());
    l.invoices = count("AP0021", QString());
    l.recentCosts = count("LX0302", ft::allOf({ft::equals("FREIGHTNO", "FB-A"), QStringLiteral("RECENTCOST > 0")}));
    return l;
}

// Runs the same posting code in this process with silent progress and returns its posted flag. A
// failed sign-on counts as not posted.
bool postInProcess(const fs::path& site) {
    KvSession* raw = nullptr;
    if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &raw) != 0) return false;
    kv::ui::KestavSession session(raw, QString::fromStdString(site.string()), true);
    std::unique_ptr<kv::ui::KestavDBLink> link(session.OpenDBLink(1, 0));
    kv::lx::posting::BillPosting posting(session, *link, kv::lx::posting::loadUiTexts(QString::fromStdString(binDir())),
                                         QStringLiteral("test"));
    kv::lx::posting::PostingProgress quiet;
    return posting.PostingLCU(QStringLiteral("FB-A"), quiet).posted;
}

std::string describe(const Left& l) {
    return "posted " + std::to_string(l.posted) + ", receipts " + std::to_string(l.receipts) + ", adjustments " +
           std::to_string(l.adjustments) + ", batches " + std::to_string(l.batches) + ", invoices " +
           std::to_string(l.invoices) + ", lines with a recent cost " + std::to_string(l.recentCosts);
}

// Starts lxadmin post on site and kills it with SIGKILL after delay (unless
// it ended first); answers whether it ended on its own.
bool postAndKill(const fs::path& site, std::chrono::microseconds delay) {
    // The child sends its output to /dev/null and runs lxadmin with the real path and company,
    // without the DIR/CO placeholders. _exit(127) ends it if the exec fails, without running the
    // copied parent's exit handlers.
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        const std::string exe = binDir() + "/lxadmin";
        execl(exe.c_str(), exe.c_str(), "post", site.c_str(), "DEMO", "FB-A", static_cast<char*>(nullptr));
        _exit(127);
    }
    // Polls every 500 microseconds without blocking and returns as soon as the child has been
    // reaped.
    const auto deadline = Clock::now() + delay;
    int status = 0;
    while (Clock::now() < deadline) {
        if (waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    // One last check after the deadline, so a child that ended during the final sleep is not
    // counted as killed.
    if (waitpid(pid, &status, WNOHANG) == pid) return true;
    // SIGKILL cannot be caught, so lxadmin gets no chance to clean up. The blocking waitpid then
    // reaps it.
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return false;
}

TEST_F(LxadminPost, KilledAtAnyMomentPostsAllOrNothing) {
    storeBill(billA());
    // The comma operator deletes the fixture's link and then nulls it, so the destructor's delete
    // does nothing. The fixture's own session is closed before other processes and inspect open
    // the site.
    link = (delete link, nullptr);
    session.reset();
    ASSERT_TRUE(inspect(site).none()) << describe(inspect(site));

    // One uninterrupted run measures how long posting takes here.
    const fs::path timing = root / "timing";
    fs::copy(site, timing, fs::copy_options::recursive);
    const auto start = Clock::now();
    // A 120-second deadline means this run is not killed in practice, and the assert requires that
    // it ended by itself.
    ASSERT_TRUE(postAndKill(timing, std::chrono::seconds(120)));
    const auto full = std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start);
    ASSERT_TRUE(inspect(timing).all()) << describe(inspect(timing));

    // The seed is printed in each trace and in the final line, so a failing sequence of delays can
    // be repeated.
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::mt19937 random(seed);
    // Kill delays are uniform over the measured run. For example, a full run of 800000
    // microseconds gives delays from 0 to 0.8 seconds.
    std::uniform_int_distribution<long> when(0, full.count());
    int postedBeforeKill = 0;
    for (int run = 0; run < 20; ++run) {
        const fs::path copy = root / ("run" + std::to_string(run));
        // Each run starts from a fresh copy of the unposted site.
        fs::copy(site, copy, fs::copy_options::recursive);
        const std::chrono::microseconds delay(when(random));
        postAndKill(copy, delay);
        const Left left = inspect(copy);
        SCOPED_TRACE("seed " + std::to_string(seed) + ", run " + std::to_string(run) + ", killed after " +
                     std::to_string(delay.count()) + " us of " + std::to_string(full.count()) + ": " + describe(left));
        ASSERT_TRUE(left.none() || left.all());
        postedBeforeKill += left.all() ? 1 : 0;

        // A later post (the same code, in this process to keep the test
        // short) succeeds exactly once.
        const bool first = postInProcess(copy), second = postInProcess(copy);
        // The first later post must succeed exactly when the killed run left nothing. The second
        // must be refused, because the bill is already posted.
        EXPECT_EQ(first, !left.all());
        EXPECT_FALSE(second);
        EXPECT_TRUE(inspect(copy).all()) << describe(inspect(copy));
        // Removes each copy so the twenty runs do not pile up on disk.
        fs::remove_all(copy);
    }
    std::cout << "[ crash    ] " << postedBeforeKill << " of 20 runs had posted before the kill (full run "
              << full.count() / 1000 << " ms, seed " << seed << ")\n";
}

}  // namespace
}  // namespace posttest
