// Posting freight bills of 10, 100 and 1,000 lines (one purchase order on the
// demo site, the lines cycling over its items), three ways, in one run:
//   BM_PostingLibrary   the posting library's PostingLCU (checks, receipts,
//                       adjustment, cost and price updates, batch, invoices,
//                       the posted flag, one transaction)
//   BM_PostingLxadmin   `lxadmin post` (a process: sign-on, the same call)
//   BM_InsertFloor      the floor: the same receipt lines, adjustment lines
//                       and invoices inserted through their views in one
//                       transaction, nothing read, checked or updated
// Each iteration posts on a fresh copy of a prepared site (copying is not
// timed).  The counter per_line is the time per bill line.
//   build-release/bin/posting_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>

#include "bill_posting.h"
#include "kestav/session.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "po_data.h"

namespace fs = std::filesystem;
using kv::ui::KestavDBLink;
using kv::ui::KestavSession;
using kv::ui::KestavView;

namespace {

const std::string kBin = KV_BIN_DIR;

int run(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = ::open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct Open {
    std::unique_ptr<KestavSession> session;
    std::unique_ptr<KestavDBLink> link;
    explicit Open(const fs::path& site) {
        KvSession* raw = nullptr;
        if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &raw) != 0) throw std::runtime_error("sign-on failed");
        session = std::make_unique<KestavSession>(raw, QString::fromStdString(site.string()), true);
        link.reset(session->OpenDBLink(1, 0));
    }
    ~Open() {
        link.reset();
        session.reset();
    }
};

void put(KestavView& v, const char* name, const QString& value) { v.fields()->Item(QLatin1String(name))->setValue(value); }

struct Item {
    const char* number;
    const char* unit;
};
constexpr Item kItems[] = {{"ESP100", "EA"}, {"MIX200", "EA"}, {"TIL300", "BOX"}, {"WHI500", "BTL"}, {"KIT600", "EA"}};

// A demo site with order BENCH<N> of N lines and bill FB<N> over all of it.
const fs::path& prepared(int n) {
    static std::map<int, fs::path> sites;
    auto it = sites.find(n);
    if (it != sites.end()) return it->second;
    char pattern[] = "/tmp/posting-bench-XXXXXX";
    const fs::path site = fs::path(mkdtemp(pattern)) / "site";
    if (run({kBin + "/lxadmin", "demo", site.string()}) != 0) throw std::runtime_error("lxadmin demo failed");
    Open o(site);
    po::OrderHeaderValues h;
    h.number = "BENCH" + std::to_string(n);
    h.vendor = "SUP020";
    h.date = 20261201;
    std::vector<po::OrderLineValues> lines;
    for (int i = 0; i < n; ++i) {
        const Item& item = kItems[i % std::size(kItems)];
        lines.push_back({item.number, "WH1", "", "", item.unit, "1", "1", "10.000"});
    }
    int64_t key = 0;
    if (po::createOrder(o.link->link(), h, lines, &key) != 0) throw std::runtime_error("order not created");

    // Per line: freight 1.000, charges 0.500, duty 0.200, insurance 0.100,
    // excise 0.050, volume 0.01.
    std::unique_ptr<KestavView> bc(o.link->OpenView("LX0300")), bh(o.link->OpenView("LX0301")), bl(o.link->OpenView("LX0302"));
    bc->Compose({bh.get()});
    bh->Compose({bc.get(), bl.get()});
    bl->Compose({bh.get()});
    const QString bill = QStringLiteral("FB%1").arg(n), po = QString::fromStdString(h.number);
    bc->Init();
    put(*bc, "FREIGHTNO", bill);
    put(*bc, "DESC", QStringLiteral("Benchmark bill"));
    put(*bc, "FREIGHTDT", QStringLiteral("20261202"));
    put(*bc, "FREIGHTAMT", QString::number(n) + QStringLiteral(".000"));
    put(*bc, "WARFAMT", QString::number(n * 0.5, 'f', 3));
    put(*bc, "TOTVOL", QString::number(n * 0.01, 'f', 4));
    for (auto [field, vendor] : std::initializer_list<std::pair<const char*, const char*>>{
             {"FRGHTVEND", "FRT100"}, {"DUTYVEND", "CUS200"}, {"INSURVEND", "INS300"}, {"EXCISEVEND", "EXC400"},
             {"WARFVEND", "PRT500"}})
        put(*bc, field, QLatin1String(vendor));
    bc->Insert();
    bh->Init();
    put(*bh, "FREIGHTNO", bill);
    put(*bh, "PONUMBER", po);
    put(*bh, "POVOLUME", QString::number(n * 0.01, 'f', 4));
    for (int i = 0; i < n; ++i) {
        const Item& item = kItems[i % std::size(kItems)];
        bl->Init();
        put(*bl, "FREIGHTNO", bill);
        put(*bl, "PONUMBER", po);
        put(*bl, "LINENO", QString::number(i + 1));
        put(*bl, "ITEMNO", QLatin1String(item.number));
        put(*bl, "LOCATION", QStringLiteral("WH1"));
        put(*bl, "ORDERUNIT", QLatin1String(item.unit));
        put(*bl, "FACTOR", QStringLiteral("1"));
        put(*bl, "EXCHRATE", QStringLiteral("1"));
        put(*bl, "FGNCOST", QStringLiteral("10.000"));
        put(*bl, "COST", QStringLiteral("10.000"));
        put(*bl, "QTY", QStringLiteral("1"));
        put(*bl, "VOLUME", QStringLiteral("0.01"));
        put(*bl, "TOTALFRGHT", QStringLiteral("1.000"));
        put(*bl, "ADDEXTNCST", QStringLiteral("0.500"));
        put(*bl, "TOTALDUTY", QStringLiteral("0.200"));
        put(*bl, "TOTALINSUR", QStringLiteral("0.100"));
        put(*bl, "TOTALETAX", QStringLiteral("0.050"));
        put(*bl, "MARKUP", QStringLiteral("1.8"));
        put(*bl, "DEFPLIST", QStringLiteral("1"));
        bl->Insert();
    }
    bh->Insert();
    return sites.emplace(n, site).first->second;
}

// A fresh copy of the prepared site for one iteration.
fs::path freshCopy(int n) {
    const fs::path copy = prepared(n).parent_path() / "work";
    fs::remove_all(copy);
    fs::copy(prepared(n), copy, fs::copy_options::recursive);
    return copy;
}

class NoProgress : public kv::lx::posting::PostingProgress {};

void BM_PostingLibrary(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path site = freshCopy(n);
        auto o = std::make_unique<Open>(site);
        kv::lx::posting::BillPosting posting(*o->session, *o->link, kv::lx::posting::loadUiTexts(QString::fromStdString(kBin)),
                                             QStringLiteral("bench"));
        NoProgress progress;
        state.ResumeTiming();
        const auto done = posting.PostingLCU(QStringLiteral("FB%1").arg(n), progress);
        state.PauseTiming();
        if (!done.posted) state.SkipWithError(done.messages.value(0).text.toStdString().c_str());
        o.reset();
        state.ResumeTiming();
    }
    state.counters["per_line"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PostingLxadmin(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path site = freshCopy(n);
        state.ResumeTiming();
        if (run({kBin + "/lxadmin", "post", site.string(), "DEMO", "FB" + std::to_string(n)}) != 0)
            state.SkipWithError("lxadmin post failed");
    }
    state.counters["per_line"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the receipt with its N lines, one adjustment with N lines, a
// batch and five invoices of one distribution each, through their views, in
// one transaction.
void BM_InsertFloor(benchmark::State& state) {
    const int n = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path site = freshCopy(n);
        auto o = std::make_unique<Open>(site);
        KestavDBLink& link = *o->link;
        std::map<std::string, std::unique_ptr<KestavView>> v;
        for (auto [alias, id] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"rh", "PO0700"}, {"rl", "PO0710"}, {"rg", "PO0699"}, {"ah", "IC0120"}, {"ad", "IC0110"},
                 {"bt", "AP0020"}, {"ih", "AP0021"}, {"id", "AP0022"}})
            v[alias].reset(link.OpenView(QLatin1String(id)));
        v["rh"]->Compose({nullptr, v["rl"].get(), nullptr, nullptr, v["rg"].get()});
        v["rl"]->Compose({v["rh"].get(), nullptr, v["rg"].get()});
        v["rg"]->Compose({v["rh"].get(), nullptr, v["rl"].get()});
        v["ah"]->Compose({v["ad"].get()});
        v["ad"]->Compose({v["ah"].get()});
        v["bt"]->Compose({v["ih"].get()});
        v["ih"]->Compose({v["bt"].get(), v["id"].get()});
        v["id"]->Compose({v["ih"].get(), v["bt"].get()});
        state.ResumeTiming();

        const int level = link.TransactionBegin();
        KestavView &rh = *v["rh"], &rl = *v["rl"], &rg = *v["rg"];
        rh.fields()->Item(1)->PutWithoutVerification("0");
        rh.Init();
        rh.fields()->Item(26)->setValue("SUP020");
        rh.fields()->Item(42)->setValue(QStringLiteral("BENCH%1").arg(n));
        rg.fields()->Item(3)->setValue(QStringLiteral("BENCH%1").arg(n));
        rg.fields()->Item(6)->PutWithoutVerification("4");
        rg.Process();
        rl.Browse(QString(), true);
        for (bool more = rl.GoTop(); more; more = rl.GoNext()) {
            rl.fields()->Item(29)->setValue("1");
            rl.fields()->Item(67)->setValue("10.000");
            rl.Update();
        }
        rh.Insert();
        KestavView &ah = *v["ah"], &ad = *v["ad"];
        ah.fields()->Item(1)->PutWithoutVerification("0");
        ah.Init();
        ah.RecordGenerate(false);
        for (int i = 0; i < n; ++i) {
            ad.RecordGenerate(false);
            ad.fields()->Item(3)->setValue(QLatin1String(kItems[i % std::size(kItems)].number));
            ad.fields()->Item(6)->setValue(3);
            ad.fields()->Item(5)->setValue("WH1");
            ad.fields()->Item(12)->setValue("5100-000");
            ad.fields()->Item(10)->setValue("1.750");
            ad.Process();
            ad.Insert();
        }
        ah.fields()->Item(11)->PutWithoutVerification("0");
        ah.Insert();
        KestavView &bt = *v["bt"], &ih = *v["ih"], &id = *v["id"];
        bt.RecordGenerate(true);
        int k = 0;
        for (const char* vendor : {"FRT100", "CUS200", "INS300", "EXC400", "PRT500"}) {
            ih.fields()->Item(2)->setValue(0);
            ih.Init();
            ih.fields()->Item(3)->setValue(QLatin1String(vendor));
            ih.fields()->Item(98)->setValue("1.000");
            id.Init();
            id.fields()->Item(3)->PutWithoutVerification("0");
            id.RecordGenerate(false);
            id.fields()->Item(34)->setValue("5100-000");
            id.fields()->Item(37)->setValue("1.000");
            id.Insert();
            ih.fields()->Item(11)->setValue(QStringLiteral("FLOOR-%1").arg(++k));
            ih.Insert();
        }
        bt.Update();
        link.TransactionCommit(level);

        state.PauseTiming();
        v.clear();
        o.reset();
        state.ResumeTiming();
    }
    state.counters["per_line"] = benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

}  // namespace

BENCHMARK(BM_InsertFloor)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostingLibrary)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PostingLxadmin)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond)->Iterations(3);

BENCHMARK_MAIN();
