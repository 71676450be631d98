// Field access through a view library's rotoEntry: Get and Put of a decimal
// field of the freight bill line view, and a Put that runs the line and
// price recalculations.  Times are per call.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>

#include "kestav/decimal.h"
#include "kestav/meter.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "site/site.h"
#include "storage/links.h"

namespace {

// One company site, a signed-on session and an open instance of the line view. lineView() shares
// one of these across all three benchmarks.
struct LineView {
    std::string dir;
    KvSession* session = nullptr;
    KvBoundView* bound = nullptr;
    void* inst = nullptr;

    LineView() {
        char tmpl[] = "/tmp/lxviewbench-XXXXXX";
        dir = mkdtemp(tmpl);
        // Removes the empty directory mkdtemp made, keeping only its unique name for Site::create.
        std::filesystem::remove(dir);
        std::unique_ptr<kv::site::Site> site;
        kv::site::Site::create(dir, site);
        kv::site::CompanyRecord c;
        c.id = "BENCH";
        c.homeCurrency = "USD";
        site->addCompany(c);
        site->findCompany("BENCH", c);
        std::string path;
        site->companyDatabasePath(c, path);
        KvLink link = 0;
        // The link is opened on the company's database path and closed at once, before the site
        // object is released.
        kv::storage::openSqliteLink(path, {"ADMIN", "BENCH", "USD"}, &link);
        kv::storage::closeLink(link);
        site.reset();
        // The sink drops every meter report.
        meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
        // If sign-on fails, session, bound and inst stay null, and the destructor's checks then
        // skip them.
        if (kvSignOn(dir.c_str(), "BENCH", "ADMIN", nullptr, &session) != 0) return;
        // LX0100 is opened, given one KV_OP_PROCESS call and released again before LX0302 is
        // bound.
        KvBoundView* init = viewBind("LX0100", "LX");
        void* i = nullptr;
        viewOpen(init, session, session->companyLink, -1, &i);
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = i;
        viewOp(viewRoto(init), &b);
        viewCloseInstance(init, i);
        viewRelease(init);
        bound = viewBind("LX0302", "LX");
        // This instance stays open until destruction; each benchmark puts its handle in the call
        // block.
        viewOpen(bound, session, session->companyLink, -1, &inst);
    }
    ~LineView() {
        if (inst) viewCloseInstance(bound, inst);
        if (bound) viewRelease(bound);
        if (session) kvSignOff(session);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

LineView& lineView() {
    static LineView v;
    return v;
}

// View field numbers, passed in the call block's number.
constexpr int32_t kQty = 9, kNewCost = 41, kBasePrice = 48;

void BM_GetDecimal(benchmark::State& state) {
    LineView& v = lineView();
    unsigned char value[10];
    KvCallBlock b{};
    b.op = KV_OP_GET;
    b.instance = v.inst;
    b.number = kNewCost;
    // handle carries the buffer size, ten bytes.
    b.handle = sizeof value;
    b.data = value;
    const KvRotoEntry roto = viewRoto(v.bound);
    // The same block is sent each time, so the timed call is the roto entry alone.
    for (auto _ : state) benchmark::DoNotOptimize(roto(&b, sizeof b));
}
BENCHMARK(BM_GetDecimal);

// A Put of the stored value: converted, checked and compared, but nothing changes.
void BM_PutDecimalUnchanged(benchmark::State& state) {
    LineView& v = lineView();
    unsigned char value[10];
    decFromText(value, 10, 3, "9.990");
    KvCallBlock b{};
    b.op = KV_OP_PUT;
    b.instance = v.inst;
    b.number = kBasePrice;
    b.handle = sizeof value;
    b.data = value;
    b.link = 1;
    const KvRotoEntry roto = viewRoto(v.bound);
    for (auto _ : state) benchmark::DoNotOptimize(roto(&b, sizeof b));
}
BENCHMARK(BM_PutDecimalUnchanged);

// A Put that changes QTY each time, so that the line and price recalculations run.
void BM_PutRecalculates(benchmark::State& state) {
    LineView& v = lineView();
    unsigned char values[2][10];
    decFromText(values[0], 10, 4, "10");
    decFromText(values[1], 10, 4, "12.5");
    KvCallBlock b{};
    b.op = KV_OP_PUT;
    b.instance = v.inst;
    b.number = kQty;
    b.handle = 10;
    b.link = 1;
    const KvRotoEntry roto = viewRoto(v.bound);
    int i = 0;
    for (auto _ : state) {
        // i ^= 1 alternates 1, 0, 1, so the calls send "12.5", "10", "12.5" and so on, and each
        // value differs from the one stored by the call before.
        b.data = values[i ^= 1];
        benchmark::DoNotOptimize(roto(&b, sizeof b));
    }
}
BENCHMARK(BM_PutRecalculates);

}  // namespace

BENCHMARK_MAIN();
