// Rights over every view of the catalog, through lxview against a demo site
// (lxadmin demo): the rights mask each kind of user gets on each view, and,
// for a user whose groups hold no right to change anything, every writing
// operation of every view refused (1060) with nothing written to the company
// database.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "db_dump.h"
#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using kvtest::Ran;
using kvtest::runProgram;

const std::string kBin = KV_BIN_DIR;

// The views of the build's catalog, in its order.
std::vector<std::string> catalogViews() {
    std::vector<std::string> ids;
    std::ifstream in(fs::path(kBin) / "catalog.txt");
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#') ids.push_back(line.substr(0, line.find(' ')));
    return ids;
}

// Whose rights a view's writes need.
enum class Keeper { Bills, Rates, Activation, Purchasing, Inventory, Payables };

Keeper keeperOf(const std::string& viewId) {
    if (viewId == "LX0300" || viewId == "LX0301" || viewId == "LX0302") return Keeper::Bills;
    if (viewId == "LX0150" || viewId == "LX0200" || viewId == "LX0303") return Keeper::Rates;
    if (viewId == "LX0100") return Keeper::Activation;
    if (viewId.rfind("PO", 0) == 0) return Keeper::Purchasing;
    if (viewId.rfind("IC", 0) == 0) return Keeper::Inventory;
    if (viewId.rfind("AP", 0) == 0) return Keeper::Payables;
    ADD_FAILURE() << viewId << " belongs to no module this test knows: add it to the table";
    return Keeper::Activation;
}

struct Role {
    const char* user;
    const char* app;                      // application of the group's resources
    std::vector<std::string> resources;   // none: the user exists already (ADMIN, CLERK)
    std::map<Keeper, int> masks;          // rights per keeper; 8 where not named
};

const Role kRoles[] = {
    {"READER", "LX", {"LXIMPORT", "LXEXPORT"}, {}},
    // The demo's clerk: LXFBC, LXMAINTAIN, LXIMPORT, LXEXPORT.
    {"CLERK", "", {}, {{Keeper::Bills, 31}, {Keeper::Rates, 31}}},
    {"CHIEF", "LX", {"**ADMIN**"},
     {{Keeper::Activation, 31}, {Keeper::Purchasing, 31}, {Keeper::Inventory, 31}, {Keeper::Payables, 31}}},
    {"BUYER", "PO", {"POMAINTAIN"}, {{Keeper::Purchasing, 31}}},
    {"ADMIN", "", {},
     {{Keeper::Bills, 31}, {Keeper::Rates, 31}, {Keeper::Activation, 31}, {Keeper::Purchasing, 31},
      {Keeper::Inventory, 31}, {Keeper::Payables, 31}}},
};

// Views whose Process writes (posting steps, activation); the others' Process does nothing.
const std::set<std::string> kProcessViews = {"LX0100", "PO0699", "IC0120", "IC0110"};

class RightsOfEveryView : public ::testing::Test {
protected:
    static void SetUpTestSuite() { setupError_ = makeSite(); }
    void SetUp() override { ASSERT_EQ(setupError_, "") << "making the demo site failed"; }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static std::string makeSite() {
        char pattern[] = "/tmp/lxview-rights-XXXXXX";
        if (!mkdtemp(pattern)) return "mkdtemp failed";
        root_ = pattern;
        site_ = root_ / "demo";
        ::unsetenv("KESTAV_SITE");
        ::unsetenv("KESTAV_PASSWORD");
        const std::string admin = kBin + "/lxadmin";
        auto step = [](const std::vector<std::string>& args) {
            const Ran r = runProgram(root_, args);
            return r.exit == 0 ? std::string() : args[1] + " " + args[2] + ": " + r.out + r.err;
        };
        if (std::string e = step({admin, "demo", site_.string()}); !e.empty()) return e;
        for (const Role& role : kRoles) {
            if (role.resources.empty()) continue;
            const std::string group = std::string("G") + role.user;
            std::vector<std::string> add = {admin, "group", "add", site_.string(), "DEMO", group};
            add.insert(add.end(), role.resources.begin(), role.resources.end());
            add.insert(add.end(), {"--app", role.app});
            for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                     {admin, "user", "add", site_.string(), role.user},
                     add,
                     {admin, "user", "assign", site_.string(), "DEMO", role.user, group}})
                if (std::string e = step(args); !e.empty()) return e;
        }
        return {};
    }

    // Runs script through lxview --json as user on company DEMO.
    static Ran lxview(const std::string& user, const std::string& script) {
        const fs::path file = root_ / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        return runProgram(root_, {kBin + "/lxview", "--site", site_.string(), "--company", "DEMO", "--user", user,
                                  "--json", file.string()});
    }

    static std::string companyDatabase() { return kvtest::dumpDatabase(site_ / "companies" / "DEMO.db"); }

    static inline std::string setupError_;
    static inline fs::path root_;
    static inline fs::path site_;
};

// What one JSON line of lxview says: its status, and its value when it has one.
std::string statusOf(const std::string& line) {
    const std::string key = "\"status\": ";
    const size_t at = line.find(key);
    return at == std::string::npos ? "?" : line.substr(at + key.size(), line.find(',', at) - at - key.size());
}

std::string valueOf(const std::string& line) {
    const std::string key = "\"value\": ";
    const size_t at = line.find(key);
    return at == std::string::npos ? "" : line.substr(at + key.size(), line.find(',', at) - at - key.size());
}

TEST_F(RightsOfEveryView, EachKindOfUserGetsTheRightsOfTheViewsKeeper) {
    const std::vector<std::string> views = catalogViews();
    ASSERT_GT(views.size(), 30u) << "the catalog lists the module's and the other modules' views";
    for (const Role& role : kRoles) {
        std::string script;
        for (const std::string& id : views) script += "open v " + id + "\nrights v\nclose v\n";
        const Ran r = lxview(role.user, script);
        ASSERT_EQ(r.exit, 0) << role.user << ": " << r.err;
        const std::vector<std::string> lines = r.lines();
        ASSERT_EQ(lines.size(), 3 * views.size()) << r.out;
        for (size_t i = 0; i < views.size(); ++i) {
            const auto found = role.masks.find(keeperOf(views[i]));
            const int expected = found == role.masks.end() ? 8 : found->second;
            EXPECT_EQ(statusOf(lines[3 * i]), "0") << role.user << " opens " << views[i] << ": " << lines[3 * i];
            EXPECT_EQ(valueOf(lines[3 * i + 1]), std::to_string(expected)) << role.user << " on " << views[i];
        }
    }
}

// The reader tries every writing operation on every view: each is refused
// with the rights message, and the company's database is byte for byte the
// same afterwards (the freight bill lines, the location costs and the item
// prices among them).
TEST_F(RightsOfEveryView, AReaderWritesNothingThroughAnyView) {
    struct Write {
        const char* command;  // after the alias
        bool processOnly;     // only where Process writes
    };
    const Write writes[] = {
        {"insert v", false},    {"update v", false},       {"delete v", false},
        {"tableempty v", false}, {"op v -10050", false},   {"process v", true},
    };
    const std::string before = companyDatabase();
    ASSERT_NE(before.find("== LXFBD"), std::string::npos) << "the demo's freight bill lines are there";
    for (const std::string& id : catalogViews()) {
        // A record read first, so that Update and Delete have one to work on.
        std::string script = "open v " + id + "\nbrowse v \"\"\nfetch v\n";
        std::vector<std::string> tried;
        for (const Write& w : writes) {
            if (w.processOnly && !kProcessViews.count(id)) continue;
            script += std::string(w.command) + "\n";
            tried.push_back(w.command);
        }
        const Ran r = lxview("READER", script + "close v\n");
        // Every write refused: the exit status says so.
        ASSERT_EQ(r.exit, tried.empty() ? 0 : 1) << id << ": " << r.err;
        const std::vector<std::string> lines = r.lines();
        ASSERT_EQ(lines.size(), 4 + tried.size()) << r.out;
        for (size_t i = 0; i < tried.size(); ++i) {
            const std::string& line = lines[3 + i];
            EXPECT_EQ(statusOf(line), "1060") << id << ": " << tried[i] << " -> " << line;
            EXPECT_NE(line.find("\"number\": 31008"), std::string::npos) << id << ": " << line;
        }
    }
    EXPECT_TRUE(before == companyDatabase()) << "the reader changed the company's database";
}

}  // namespace
