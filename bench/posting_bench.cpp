// Posting freight bills on generated companies (generated_company.h): a
// company of 20,000 items with bills of 2,000 and 10,000 lines, and one of
// 2,000 items with the bill of 2,000 lines.  Three ways, in one run:
//   BM_PostLxadmin   `lxadmin post` (a process: sign-on, the posting, the
//                    summary); besides the real time, the counter child_cpu is
//                    the CPU time the process used (seconds)
//   BM_PostLibrary   the posting library's PostingLCU in this process (checks,
//                    receipts, adjustments, cost and price updates, batch,
//                    invoices, the posted flag, one transaction)
//   BM_PostFloor     the floor: the same receipt lines, adjustment lines, cost
//                    and price updates and invoices written through their views
//                    in one transaction, nothing checked
// Each iteration posts on a fresh copy of the prepared site (not timed).
// Arguments: items of the company, lines of the bill.  per_line is the time
// per bill line.  The goals are ratios within one run:
//   BM_PostLxadmin/20000/2000 over BM_PostLxadmin/2000/2000    (the company's size)
//   BM_PostLibrary over BM_PostFloor, same arguments            (posting over its floor)
//   per_line of /20000/10000 over /20000/2000                   (the bill's size)
//   build-release/bin/posting_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <map>
#include <memory>

#include "bill_posting.h"
#include "generated_company.h"
#include "kestav/meter.h"
#include "kestav/session.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"

namespace fs = std::filesystem;
using bench::GeneratedCompany;
using kv::ui::KestavDBLink;
using kv::ui::KestavSession;
using kv::ui::KestavView;

namespace {

const std::string kBin = KV_BIN_DIR;

// The two companies, made when first asked for.
const GeneratedCompany& company(int items) {
    static std::map<int, std::unique_ptr<GeneratedCompany>> made;
    auto& c = made[items];
    if (!c) {
        std::vector<int> bills = {2000};
        if (items >= 10000) bills.push_back(10000);
        c = std::make_unique<GeneratedCompany>("items" + std::to_string(items), items, bills);
    }
    return *c;
}

struct Open {
    KvSession* raw = nullptr;
    std::unique_ptr<KestavSession> session;
    std::unique_ptr<KestavDBLink> link;
    explicit Open(const fs::path& site) {
        if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &raw) != 0) throw std::runtime_error("sign-on failed");
        session = std::make_unique<KestavSession>(raw, QString::fromStdString(site.string()), true);
        link.reset(session->OpenDBLink(1, 0));
    }
    ~Open() {
        link.reset();
        session.reset();
    }
};

void perLine(benchmark::State& state) {
    state.counters["per_line"] = benchmark::Counter(double(state.range(1)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_PostLxadmin(benchmark::State& state) {
    const GeneratedCompany& c = company(int(state.range(0)));
    const int lines = int(state.range(1));
    double cpu = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path site = c.freshCopy();
        state.ResumeTiming();
        double used = 0;
        if (bench::runChild({kBin + "/lxadmin", "post", site.string(), "DEMO", GeneratedCompany::billOf(lines).toStdString()},
                            &used) != 0)
            state.SkipWithError("lxadmin post failed");
        cpu += used;
    }
    state.counters["child_cpu"] = benchmark::Counter(cpu, benchmark::Counter::kAvgIterations);
    perLine(state);
}

class NoProgress : public kv::lx::posting::PostingProgress {};

void BM_PostLibrary(benchmark::State& state) {
    const GeneratedCompany& c = company(int(state.range(0)));
    const int lines = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<Open>(c.freshCopy());
        kv::lx::posting::BillPosting posting(*o->session, *o->link, kv::lx::posting::loadUiTexts(QString::fromStdString(kBin)),
                                             QStringLiteral("bench"));
        NoProgress progress;
        state.ResumeTiming();
        const auto done = posting.PostingLCU(GeneratedCompany::billOf(lines), progress);
        state.PauseTiming();
        if (!done.posted) state.SkipWithError(done.messages.value(0).text.toStdString().c_str());
        o.reset();
        state.ResumeTiming();
    }
    perLine(state);
}

// The floor: per order line a receipt line, an adjustment line, the item's
// location cost and its two price lists; a batch and five invoices; all
// through their views, in one transaction.
void BM_PostFloor(benchmark::State& state) {
    const GeneratedCompany& c = company(int(state.range(0)));
    const int lines = int(state.range(1));
    for (auto _ : state) {
        state.PauseTiming();
        auto o = std::make_unique<Open>(c.freshCopy());
        KestavDBLink& link = *o->link;
        std::map<std::string, std::unique_ptr<KestavView>> v;
        for (auto [alias, id] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"rh", "PO0700"}, {"rl", "PO0710"}, {"rg", "PO0699"}, {"ah", "IC0120"}, {"ad", "IC0110"},
                 {"lc", "IC0290"}, {"pr", "IC0480"}, {"bt", "AP0020"}, {"ih", "AP0021"}, {"id", "AP0022"}})
            v[alias].reset(link.OpenView(QLatin1String(id)));
        v["rh"]->Compose({nullptr, v["rl"].get(), nullptr, nullptr, v["rg"].get()});
        v["rl"]->Compose({v["rh"].get(), nullptr, v["rg"].get()});
        v["rg"]->Compose({v["rh"].get(), nullptr, v["rl"].get()});
        v["ah"]->Compose({v["ad"].get()});
        v["ad"]->Compose({v["ah"].get()});
        v["bt"]->Compose({v["ih"].get()});
        v["ih"]->Compose({v["bt"].get(), v["id"].get()});
        v["id"]->Compose({v["ih"].get(), v["bt"].get()});
        const QString po = GeneratedCompany::orderOf(lines);
        state.ResumeTiming();

        const int level = link.TransactionBegin();
        KestavView &rh = *v["rh"], &rl = *v["rl"], &rg = *v["rg"];
        rh.fields()->Item(1)->PutWithoutVerification("0");
        rh.Init();
        rh.fields()->Item(26)->setValue("SUP020");
        rh.fields()->Item(42)->setValue(po);
        rg.fields()->Item(3)->setValue(po);
        rg.fields()->Item(6)->PutWithoutVerification("4");
        rg.Process();
        rl.Browse(QString(), true);
        for (bool more = rl.GoTop(); more; more = rl.GoNext()) {
            rl.fields()->Item(29)->setValue("1");
            rl.fields()->Item(67)->setValue("10.000");
            rl.Update();
        }
        rh.Insert();
        KestavView &ah = *v["ah"], &ad = *v["ad"], &lc = *v["lc"], &pr = *v["pr"];
        ah.fields()->Item(1)->PutWithoutVerification("0");
        ah.Init();
        ah.RecordGenerate(false);
        for (int k = 1; k <= lines; ++k) {
            const QString item = c.itemOfLine(k);
            ad.RecordGenerate(false);
            ad.fields()->Item(3)->setValue(item);
            ad.fields()->Item(6)->setValue(3);
            ad.fields()->Item(5)->setValue("WH1");
            ad.fields()->Item(12)->setValue("5100-000");
            ad.fields()->Item(10)->setValue("1.75");
            ad.Process();
            ad.Insert();
            lc.fields()->Item(1)->setValue(item);
            lc.fields()->Item(2)->setValue("WH1");
            if (!lc.Read()) state.SkipWithError("no location cost");
            lc.fields()->Item(28)->setValue("12.500000");
            lc.fields()->Item(29)->setValue("12.000000");
            lc.Update();
            for (const char* list : {"RETAIL", "WHOLE"}) {
                pr.fields()->Item(2)->setValue(item);
                pr.fields()->Item(3)->setValue(QLatin1String(list));
                pr.fields()->Item(1)->setValue("USD");
                if (!pr.Read()) state.SkipWithError("no price");
                pr.fields()->Item(14)->setValue("12.000000");
                pr.fields()->Item(60)->setValue("21.600000");
                pr.Update();
            }
        }
        lc.Post();
        ah.fields()->Item(11)->PutWithoutVerification("0");
        ah.Insert();
        KestavView &bt = *v["bt"], &ih = *v["ih"], &id = *v["id"];
        bt.RecordGenerate(true);
        int k = 0;
        for (const char* vendor : {"FRT100", "CUS200", "INS300", "PRT500", "DLV600"}) {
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
    perLine(state);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"items", "lines"})->Args({2000, 2000})->Args({20000, 2000})->Args({20000, 10000});
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
}

BENCHMARK(BM_PostFloor)->Apply(sizes);
BENCHMARK(BM_PostLibrary)->Apply(sizes);
BENCHMARK(BM_PostLxadmin)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("KESTAV_SESSION_DATE", "20261213");
    QCoreApplication app(argc, argv);
    meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
