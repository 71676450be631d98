// End-to-end posting of a freight bill's landed costs over demo order PO1001:
// the lxview scripts of scripts/ (one file per posting step) run, by view ID
// and field number, against a site built by `lxadmin demo`, and
// `lxadmin show ... --json` then shows what each step left in the purchasing,
// inventory and payables tables.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = KV_BIN_DIR;
const fs::path kScripts = POSTING_SCRIPTS_DIR;

using kvtest::Ran;
using kvtest::readFile;
using kvtest::runProgram;

std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> v;
    std::istringstream in(text);
    for (std::string l; std::getline(in, l);) v.push_back(l);
    return v;
}

// One lxview run: the step files it joins, and each output line with the
// file and line of the command that wrote it.
struct StepRun {
    std::vector<std::string> files;
    Ran ran;
    std::vector<std::string> origin;  // "file:line" per script line (1-based index - 1)
};

// Elements of a JSON array of flat objects (as `lxadmin show --json` writes
// them): each top-level object's text, nested arrays included.
std::vector<std::string> topLevelObjects(const std::string& json) {
    std::vector<std::string> objects;
    int depth = 0;
    bool inString = false;
    size_t start = 0;
    for (size_t i = 0; i < json.size(); ++i) {
        const char c = json[i];
        if (inString) {
            if (c == '\\') ++i;
            else if (c == '"') inString = false;
            continue;
        }
        if (c == '"') inString = true;
        else if (c == '{' || c == '[') {
            if (c == '{' && depth == 1) start = i;
            ++depth;
        } else if (c == '}' || c == ']') {
            --depth;
            if (c == '}' && depth == 1) objects.push_back(json.substr(start, i - start + 1));
        }
    }
    return objects;
}

class Posting : public ::testing::Test {
protected:
    // The site is built and posted once; a failure is reported by every test.
    static void SetUpTestSuite() { setupError_ = postOnce(); }
    void SetUp() override { ASSERT_EQ(setupError_, "") << "building or posting on the demo site failed"; }
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    static std::string postOnce() {
        char pattern[] = "/tmp/posting-test-XXXXXX";
        if (!mkdtemp(pattern)) return "mkdtemp failed";
        root_ = pattern;
        site_ = root_ / "site";
        ::setenv("KESTAV_SESSION_DATE", "20261213", 1);
        ::unsetenv("KESTAV_SITE");
        ::unsetenv("KESTAV_PASSWORD");
        const Ran demo = runProgram(root_, {kBin + "/lxadmin", "demo", site_.string()});
        if (demo.exit != 0) return "lxadmin demo: " + demo.err;
        // Steps 1-3 share the inventory transaction, steps 4-6 the batch
        // record; each group is one lxview session.
        for (const std::vector<std::string>& group :
             {std::vector<std::string>{"01_receive_po.lxv", "02_cost_adjustment.lxv", "03_cost_price.lxv"},
              std::vector<std::string>{"04_ap_batch.lxv", "05_ap_invoice.lxv", "06_batch_update.lxv"}}) {
            StepRun run;
            run.files = group;
            std::string script;
            for (const std::string& f : group) {
                const std::vector<std::string> lines = splitLines(readFile(kScripts / f));
                if (lines.empty()) return "script " + f + " is missing or empty";
                for (size_t i = 0; i < lines.size(); ++i) {
                    script += lines[i] + "\n";
                    run.origin.push_back(f + ":" + std::to_string(i + 1));
                }
            }
            run.ran = lxview(script);
            runs_.push_back(run);
        }
        return {};
    }

    static Ran lxview(const std::string& script) {
        const fs::path file = root_ / "script.lxv";
        std::ofstream(file, std::ios::binary) << script;
        return runProgram(root_, {kBin + "/lxview", "--site", site_.string(), "--company", "DEMO", "--json",
                                  file.string()});
    }

    // The records `lxadmin show` lists for what.
    static std::vector<std::string> show(const std::string& what) {
        const Ran r = runProgram(root_, {kBin + "/lxadmin", "show", site_.string(), "DEMO", what, "--json"});
        EXPECT_EQ(r.exit, 0) << what << ": " << r.err;
        return topLevelObjects(r.out);
    }

    // The records of show(what) that contain every one of parts.
    static std::vector<std::string> records(const std::string& what, const std::vector<std::string>& parts) {
        std::vector<std::string> found;
        for (const std::string& rec : show(what)) {
            bool all = true;
            for (const std::string& p : parts) all = all && rec.find(p) != std::string::npos;
            if (all) found.push_back(rec);
        }
        return found;
    }

    static inline std::string setupError_;
    static inline fs::path root_;
    static inline fs::path site_;
    static inline std::vector<StepRun> runs_;
};

// Every command of every step answers status 0, and no script stops early.
TEST_F(Posting, EveryStepCommandSucceeds) {
    for (const StepRun& run : runs_) {
        ASSERT_EQ(run.ran.exit, 0) << run.files.front() << ": " << run.ran.err;
        size_t commands = 0;
        for (const std::string& line : splitLines(run.ran.out)) {
            ++commands;
            const size_t at = line.find("\"line\": ");
            ASSERT_NE(at, std::string::npos) << line;
            const size_t n = std::stoul(line.substr(at + 8));
            ASSERT_LE(n, run.origin.size()) << line;
            EXPECT_NE(line.find("\"status\": 0,"), std::string::npos) << run.origin[n - 1] << ": " << line;
        }
        EXPECT_GT(commands, 0u) << run.files.front();
    }
}

// The receipt of PO1001 holds the four bill lines; the order's lines count
// the received quantities and the short KIT600 line is closed.
TEST_F(Posting, ReceiptLandedWithItsLinesAndTheOrderReceived) {
    const std::vector<std::string> receipts = records("receipts", {"\"PONUMBER\": \"PO1001\""});
    ASSERT_EQ(receipts.size(), 1u);
    const std::string& r = receipts[0];
    EXPECT_NE(r.find("\"VDCODE\": \"SUP020\""), std::string::npos) << r;
    EXPECT_NE(r.find("\"LINES\": 4,"), std::string::npos) << r;
    for (const char* line : {R"("ITEMNO": "ESP100", "LOCATION": "WH1", "RQRECEIVED": 10.0000)",
                             R"("ITEMNO": "MIX200", "LOCATION": "WH1", "RQRECEIVED": 20.0000)",
                             R"("ITEMNO": "TIL300", "LOCATION": "WH1", "RQRECEIVED": 60.0000)",
                             R"("ITEMNO": "KIT600", "LOCATION": "WH1", "RQRECEIVED": 3.0000)"})
        EXPECT_NE(r.find(line), std::string::npos) << line << "\n" << r;

    const Ran order = lxview("open oh PO0620\nopen ol PO0630\ncompose oh - ol\ncompose ol oh\norder oh 1\n"
                             "put oh 16 PO1001\nread oh\nget oh 36\nget oh 37\n"
                             "put ol 1 1\nput ol 2 1\nread ol\nget ol 32\nget ol 158\n"
                             "put ol 2 4\nread ol\nget ol 32\nget ol 158\n");
    ASSERT_EQ(order.exit, 0) << order.err;
    const std::vector<std::string> lines = splitLines(order.out);
    ASSERT_EQ(lines.size(), 18u) << order.out;
    EXPECT_NE(lines[7].find(R"("value": "1")"), std::string::npos) << lines[7];    // order complete
    EXPECT_NE(lines[8].find(R"("value": "RC)"), std::string::npos) << lines[8];    // last receipt
    EXPECT_NE(lines[12].find(R"("value": "10.0000")"), std::string::npos) << lines[12];
    EXPECT_NE(lines[13].find(R"("value": "1")"), std::string::npos) << lines[13];
    EXPECT_NE(lines[16].find(R"("value": "3.0000")"), std::string::npos) << lines[16];
    EXPECT_NE(lines[17].find(R"("value": "1")"), std::string::npos) << lines[17];
}

// One adjustment for the bill with a cost line per received item.
TEST_F(Posting, AdjustmentLandedWithItsLines) {
    const std::vector<std::string> adj = records("adjustments", {"\"REFERENCE\": \"FB1001\""});
    ASSERT_EQ(adj.size(), 1u);
    const std::string& a = adj[0];
    EXPECT_NE(a.find("\"HDRDESC\": \"Landed Veltran - Generated\""), std::string::npos) << a;
    EXPECT_NE(a.find("\"POSTNOW\": \"0\""), std::string::npos) << a;
    for (const char* line : {R"("ITEMNO": "ESP100", "LOCATION": "WH1", "TRANSTYPE": 3, "EXTCOST": 60.000)",
                             R"("ITEMNO": "KIT600", "LOCATION": "WH1", "TRANSTYPE": 3, "EXTCOST": 5.000)"})
        EXPECT_NE(a.find(line), std::string::npos) << line << "\n" << a;
}

// The new costs reached the location records and the default price lists.
TEST_F(Posting, LocationCostsAndPricesUpdated) {
    EXPECT_EQ(records("costs", {R"("ITEMNO": "ESP100", "LOCATION": "WH1")", R"("RECENTCOST": 256.000000, "LASTCOST": 256.000000)"}).size(), 1u);
    EXPECT_EQ(records("costs", {R"("ITEMNO": "KIT600", "LOCATION": "WH1")", R"("RECENTCOST": 41.667000, "LASTCOST": 41.667000)"}).size(), 1u);
    EXPECT_EQ(records("prices", {R"("ITEMNO": "MIX200", "PRICELIST": "RETAIL")", R"("MARKUPCOST": 122.250000, "MARKUP": 80.00000, "UNITPRICE": 220.050000)"}).size(), 1u);
    // Lists the lines do not choose keep their prices.
    EXPECT_EQ(records("prices", {R"("ITEMNO": "MIX200", "PRICELIST": "WHOLE")", R"("UNITPRICE": 168.000000)"}).size(), 1u);
}

// The freight invoice with its distribution, in the generated batch.
TEST_F(Posting, InvoiceWithDistributionInTheBatch) {
    const std::vector<std::string> inv = records("invoices", {"\"IDVEND\": \"FRT100\"", "\"IDINVC\": \"FB1001\""});
    ASSERT_EQ(inv.size(), 1u);
    const std::string& i = inv[0];
    EXPECT_NE(i.find("\"INVCDESC\": \"Freight - FB1001\""), std::string::npos) << i;
    EXPECT_NE(i.find("\"AMTGROSDOC\": 120.000"), std::string::npos) << i;
    EXPECT_NE(i.find(R"("IDGLACCT": "5100-000", "AMTDIST": 120.000)"), std::string::npos) << i;
    const Ran batch = lxview("open bt AP0020\nput bt 1 1\nread bt\nget bt 3\nget bt 4\nget bt 6\nget bt 7\n");
    ASSERT_EQ(batch.exit, 0) << batch.err;
    const std::vector<std::string> lines = splitLines(batch.out);
    ASSERT_EQ(lines.size(), 7u) << batch.out;
    EXPECT_NE(lines[3].find(R"("value": "Sea freight FB1001")"), std::string::npos) << lines[3];
    EXPECT_NE(lines[4].find(R"("value": "3")"), std::string::npos) << lines[4];
    EXPECT_NE(lines[6].find(R"("value": "1")"), std::string::npos) << lines[6];
}

}  // namespace
