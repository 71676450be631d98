// The module's initialization: Process creates the six tables and the
// activation record with progress on the meter, and takes the tables back
// when a view cannot be bound.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "kestav/meter.h"
#include "site/appdata.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

namespace fs = std::filesystem;

struct MeterLog {
    std::vector<std::string> lines;
    // The meter calls this static function through a plain function pointer, handing the log back
    // through the user pointer; percent reports become "N%" lines and text reports are kept as
    // given, in arrival order, and any other kind is dropped.
    static void sink(void* user, int kind, int16_t percent, const char* text) {
        auto* log = static_cast<MeterLog*>(user);
        if (kind == KV_METER_PERCENT) log->lines.push_back(std::to_string(percent) + "%");
        if (kind == KV_METER_TEXT) log->lines.push_back(text);
    }
};

// number 1: complete a half-done activation.
int16_t runProcess(KvSession* s, int32_t number = 0) {
    // The helper binds the initialization view LX0100 and runs Process on a fresh instance, then
    // closes and releases it before returning the status. EXPECT is used here instead of ASSERT
    // because gtest's fatal assertions only work in functions that return void.
    KvBoundView* init = viewBind("LX0100", "LX");
    EXPECT_NE(nullptr, init);
    void* inst = nullptr;
    EXPECT_EQ(0, viewOpen(init, s, s->companyLink, -1, &inst));
    KvCallBlock b{};
    b.op = KV_OP_PROCESS;
    b.instance = inst;
    b.number = number;
    int16_t status = viewOp(viewRoto(init), &b);
    viewCloseInstance(init, inst);
    viewRelease(init);
    return status;
}

// The table header holds a fixed 8-byte name. It is filled with blanks first and then the name is
// copied over it, so "LXFBC" becomes "LXFBC   ". The function reports true only when dbTableInfo
// answers 0.
bool tableExists(KvSession* s, const char* name) {
    KvTableHeader h{};
    std::memset(h.name, ' ', 8);
    std::memcpy(h.name, name, std::strlen(name));
    KvTableInfo info{};
    return dbTableInfo(s->companyLink, &h, &info) == 0;
}

// These are the six tables that a complete activation must leave in place and that the undo must
// remove.
const char* kTables[] = {"LXOPT", "LXDUTY", "LXFBC", "LXFBH", "LXFBD", "LXPRLST"};

TEST(ModuleInit, CreatesTablesOptionsAndActivation) {
    TempSite site(false);
    MeterLog log;
    // The sink is set just before Process runs and cleared right after. This way only that run is
    // logged, and the meter never holds a pointer to the log once the log is gone.
    meterSetSink(&MeterLog::sink, &log);
    ASSERT_EQ(0, runProcess(site.session()));
    meterSetSink(nullptr, nullptr);
    for (const char* t : kTables) EXPECT_TRUE(tableExists(site.session(), t)) << t;
    std::vector<kv::site::Activation> acts;
    ASSERT_TRUE(kv::site::listActivations(site.session()->companyLink, acts).ok());
    ASSERT_EQ(1u, acts.size());
    EXPECT_EQ("LX", acts[0].app);
    EXPECT_EQ("55A", acts[0].version);
    ASSERT_FALSE(log.lines.empty());
    // After the run, the second-to-last line is the last percent step and the last line is the
    // closing text, which must contain " finished".
    EXPECT_EQ("100%", log.lines[log.lines.size() - 2]);
    EXPECT_NE(std::string::npos, log.lines.back().find(" finished")) << log.lines.back();
    // Percent steps while creating: 0, 16, 33, 50, 66, 83.
    std::vector<std::string> percents;
    // Only lines ending in '%' are percent reports; text lines are skipped.
    for (const auto& l : log.lines)
        if (!l.empty() && l.back() == '%') percents.push_back(l);
    EXPECT_EQ((std::vector<std::string>{"0%", "0%", "16%", "33%", "50%", "66%", "83%", "100%"}), percents)
        << "the meter only goes up";
    // The default options record is there.
    View options(site.session(), "LX0150");
    // With no filter, the first fetch on the options view finds the default record, and its OPTKEY
    // is checked.
    options.browse(nullptr);
    EXPECT_EQ(0, options.op(KV_OP_FETCH));
    EXPECT_EQ("LXOPT", options.get("OPTKEY"));
}

TEST(ModuleInit, AViewThatCannotBeBoundTakesTheCreatedTablesBack) {
    TempSite site(false);
    // A catalog without LX0301: the fourth view cannot be bound.
    char tmpl[] = "/tmp/lxcatalog-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable char array and not
    // a string literal.
    const fs::path dir = mkdtemp(tmpl);
    const fs::path bin = viewCatalogDir();
    std::ofstream cat(dir / "catalog.txt");
    // Each listed library is linked from the real catalog directory and written as "id library".
    // LX0301 is left out of the list, so binding it fails.
    for (auto [id, lib] : {std::pair{"LX0100", "LXINIT.so"}, {"LX0150", "LXOPT.so"}, {"LX0200", "LXDUTY.so"},
                           {"LX0300", "LXFBC.so"}, {"LX0302", "LXFBD.so"}, {"LX0303", "LXPRLST.so"}}) {
        fs::create_symlink(bin / lib, dir / lib);
        cat << id << ' ' << lib << '\n';
    }
    cat.close();
    // KESTAV_VIEWS sends view lookup to the temporary catalog only for this run. It is unset and
    // the directory is removed before the checks below.
    setenv("KESTAV_VIEWS", dir.c_str(), 1);
    MeterLog log;
    meterSetSink(&MeterLog::sink, &log);
    const int16_t status = runProcess(site.session());
    meterSetSink(nullptr, nullptr);
    unsetenv("KESTAV_VIEWS");
    fs::remove_all(dir);

    EXPECT_EQ(101, status);
    EXPECT_EQ(std::vector<int>{31009}, TempSite::takeNumbers(site.session()));
    // Not one of the six tables may remain, so the three that were created before the failure must
    // be gone as well.
    for (const char* t : kTables) EXPECT_FALSE(tableExists(site.session(), t)) << t;
    // Created at 0, 16 and 33 percent; the undo starts at 0 and drops the
    // three tables in order at 0, 15 and 30 percent.
    std::vector<std::string> percents;
    for (const auto& l : log.lines)
        if (!l.empty() && l.back() == '%') percents.push_back(l);
    EXPECT_EQ((std::vector<std::string>{"0%", "0%", "16%", "33%", "0%", "0%", "15%", "30%"}), percents);
}

// Tables of the module that a company holds without the activation record:
// activation refuses and changes nothing; completing it creates what is
// missing and keeps what is there, records included.
TEST(ModuleInit, AHalfDoneActivationIsRefusedThenCompleted) {
    TempSite site(false);
    // The tables of LX0150 and LX0300 are created directly through their views, so the company
    // holds module tables but no activation record.
    for (const char* id : {"LX0150", "LX0300"}) {
        KvBoundView* v = viewBind(id, "LX");
        ASSERT_EQ(0, viewCreateTables(v, site.session(), site.session()->companyLink)) << id;
        viewRelease(v);
    }
    {
        View bills(site.session(), "LX0300");
        ASSERT_EQ(0, bills.op(KV_OP_INIT));
        ASSERT_EQ(0, bills.put("FREIGHTNO", "KEPT"));
        ASSERT_EQ(0, bills.op(KV_OP_INSERT)) << ::testing::PrintToString(TempSite::takeMessages(site.session()));
    }
    // A plain Process call (number 0) must fail here. kvErrorClear then resets the session's error
    // state so it does not carry into the checks and the second run.
    EXPECT_NE(0, runProcess(site.session()));
    kvErrorClear(site.session());
    EXPECT_TRUE(tableExists(site.session(), "LXFBC"));
    EXPECT_FALSE(tableExists(site.session(), "LXDUTY")) << "a failed activation leaves nothing of its own";
    std::vector<kv::site::Activation> acts;
    ASSERT_TRUE(kv::site::listActivations(site.session()->companyLink, acts).ok());
    EXPECT_TRUE(acts.empty());

    // Number 1 asks Process to complete the half-done activation. If it fails, the messages are
    // printed.
    ASSERT_EQ(0, runProcess(site.session(), 1)) << ::testing::PrintToString(TempSite::takeMessages(site.session()));
    for (const char* t : kTables) EXPECT_TRUE(tableExists(site.session(), t)) << t;
    ASSERT_TRUE(kv::site::listActivations(site.session()->companyLink, acts).ok());
    ASSERT_EQ(1u, acts.size());
    View bills(site.session(), "LX0300");
    bills.op(KV_OP_INIT);
    bills.put("FREIGHTNO", "KEPT");
    EXPECT_EQ(0, bills.op(KV_OP_READ)) << "the freight bill stays";
    View options(site.session(), "LX0150");
    options.browse(nullptr);
    EXPECT_EQ(0, options.op(KV_OP_FETCH)) << "the options record is written";
}

// A table of an active module that was dropped comes back with the repair.
TEST(ModuleInit, CompletingRecreatesADroppedTable) {
    TempSite site(true);
    KvBoundView* bills = viewBind("LX0300", "LX");
    // Only LXFBC is dropped, through LX0300's own view. The repair run must bring it back along
    // with the other five tables.
    ASSERT_EQ(0, viewDropTables(bills, site.session(), site.session()->companyLink));
    viewRelease(bills);
    EXPECT_FALSE(tableExists(site.session(), "LXFBC"));
    ASSERT_EQ(0, runProcess(site.session(), 1)) << ::testing::PrintToString(TempSite::takeMessages(site.session()));
    for (const char* t : kTables) EXPECT_TRUE(tableExists(site.session(), t)) << t;
}

}  // namespace
