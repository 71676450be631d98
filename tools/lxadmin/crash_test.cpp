// Administration that survives a crash: site create, company create
// --activate and demo are killed (SIGKILL) at random moments, 20 times each.
// Each time the site must be complete, or absent, or refused with a message
// that names the repair; the retry or the repair must then succeed and leave
// a complete site.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <thread>

#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 20;

class Crash : public Lxadmin {
protected:
    void SetUp() override {
        Lxadmin::SetUp();
        const unsigned seed = std::random_device{}();
        random.seed(seed);
        RecordProperty("seed", std::to_string(seed));
        std::cout << "crash moments from seed " << seed << "\n";
    }

    // Runs lxadmin with args and kills it after delay (or lets it finish when
    // it ends earlier); answers how long a complete run took (delay < 0).
    std::chrono::microseconds runKilled(const std::vector<std::string>& args, std::chrono::microseconds delay) {
        std::vector<std::string> all{LXADMIN_PATH};
        all.insert(all.end(), args.begin(), args.end());
        const auto started = Clock::now();
        const pid_t pid = fork();
        if (pid == 0) {
            FILE* out = std::fopen((tmp / "killed.txt").c_str(), "wb");
            if (out) {
                dup2(fileno(out), 1);
                dup2(fileno(out), 2);
            }
            FILE* in = std::fopen("/dev/null", "rb");
            if (in) dup2(fileno(in), 0);
            unsetenv("KESTAV_SITE");
            std::vector<char*> argv;
            for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        int status = 0;
        if (delay.count() >= 0) {
            std::this_thread::sleep_for(delay);
            kill(pid, SIGKILL);
        }
        waitpid(pid, &status, 0);
        return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - started);
    }

    std::chrono::microseconds randomMoment(std::chrono::microseconds whole) {
        std::uniform_int_distribution<long long> d(0, whole.count());
        return std::chrono::microseconds(d(random));
    }

    // The company is complete: it is listed, the module is active with all its tables.
    void expectComplete(const std::string& dir, const std::string& company) {
        Outcome acts = run({"activations", dir, company});
        EXPECT_EQ(acts.status, 0) << acts.err;
        EXPECT_NE(acts.out.find("LX  55A"), std::string::npos) << acts.out;
        Outcome again = run({"activate", dir, company});
        EXPECT_EQ(again.status, 0) << again.err;
        EXPECT_NE(again.out.find("with all its tables; nothing to do"), std::string::npos) << again.out << again.err;
    }

    std::mt19937_64 random;
};

TEST_F(Crash, KilledSiteCreateLeavesNoSiteOrAWholeOne) {
    const auto whole = runKilled({"site", "create", site, "--no-password"}, std::chrono::microseconds(-1));
    for (int attempt = 0; attempt < kRuns; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        fs::remove_all(site);
        runKilled({"site", "create", site, "--no-password"}, randomMoment(whole));
        if (fs::exists(fs::path(site) / "site.db")) {
            Outcome shown = run({"show", site});
            EXPECT_EQ(shown.status, 0) << "a site.db is always a whole site: " << shown.err;
            EXPECT_NE(shown.out.find("ADMIN"), std::string::npos);
            continue;
        }
        expect(0, {"site", "create", site, "--no-password"});
        expect(0, {"show", site});
    }
}

TEST_F(Crash, KilledCompanyCreateIsCompletedOrRepaired) {
    expect(0, {"site", "create", site, "--no-password"});
    const auto whole = runKilled({"company", "create", site, "C0", "--activate"}, std::chrono::microseconds(-1));
    expectComplete(site, "C0");
    int repaired = 0, retried = 0, complete = 0;
    for (int attempt = 1; attempt <= kRuns; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        const std::string id = "C" + std::to_string(attempt);
        runKilled({"company", "create", site, id, "--activate"}, randomMoment(whole));
        Outcome state = run({"activate", site, id});
        if (state.status == 0) {
            // Listed and activated now (or before the kill): complete.
            ++complete;
        } else if (state.err.find("activate --repair") != std::string::npos) {
            ++repaired;
            Outcome fixed = run({"activate", site, id, "--repair"});
            EXPECT_EQ(fixed.status, 0) << fixed.out << fixed.err;
        } else {
            // Not listed: nothing of it stays in the way of the retry.
            EXPECT_NE(state.err.find("has no company " + id), std::string::npos) << state.err;
            ++retried;
            Outcome again = run({"company", "create", site, id, "--activate"});
            EXPECT_EQ(again.status, 0) << again.out << again.err;
        }
        expectComplete(site, id);
    }
    std::cout << complete << " complete, " << retried << " retried, " << repaired << " repaired\n";
    EXPECT_EQ(run({"show", site}).status, 0);
}

TEST_F(Crash, KilledDemoLeavesNoFolderOrAWholeSite) {
    const std::string first = (tmp / "first").string();
    const auto whole = runKilled({"demo", first}, std::chrono::microseconds(-1));
    expectComplete(first, "DEMO");
    const std::string full = run({"show", first}).out;
    ASSERT_NE(full.find("CLERK"), std::string::npos) << full;
    for (int attempt = 0; attempt < kRuns; ++attempt) {
        SCOPED_TRACE("attempt " + std::to_string(attempt));
        fs::remove_all(site);
        runKilled({"demo", site}, randomMoment(whole));
        if (!fs::exists(site)) expect(0, {"demo", site});
        expectComplete(site, "DEMO");
        Outcome shown = run({"show", site});
        EXPECT_NE(shown.out.find("CLERK"), std::string::npos) << shown.out;
        EXPECT_EQ(run({"show", site, "DEMO", "receipts"}).status, 0);
    }
    // Nothing that the killed runs left stays beside the site.
    for (const auto& entry : fs::directory_iterator(tmp))
        EXPECT_EQ(entry.path().filename().string().find("site.new-"), std::string::npos) << entry.path();
}

}  // namespace
