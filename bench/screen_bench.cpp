// The freight bill screen on a generated company (generated_company.h) of
// 20,000 items with bills of 2,000 and 10,000 lines, beside floors, in one run:
//   BM_Recall        typing the bill's number into the real screen (offscreen):
//                    the bill, its first order and the line grid loaded
//   BM_RecallFloor   the same records read through their views once: the
//                    bill, its first order, every line of it with each field
//   BM_Refresh       the Refresh button on the recalled bill: every line
//                    computed again and stored
//   BM_RefreshFloor  what Refresh reads and writes, through the views: every
//                    line read and updated twice (its measures from the item's
//                    rates and units, then its figures from the item's default
//                    price list and price), then posted
// Argument: lines of the bill.  per_line is the time per bill line.  The
// goals are ratios within one run: BM_Recall over BM_RecallFloor and
// BM_Refresh over BM_RefreshFloor at 10,000 lines; per_line of /10000 over
// /2000 for each.
//   build/bin/screen_bench --benchmark_counters_tabular=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <map>
#include <memory>

#include "control.h"
#include "generated_company.h"
#include "kestav/meter.h"
#include "kestav/session.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "kestav_view_list.h"
#include "message_service.h"
#include "ui_actions.h"

namespace fs = std::filesystem;
using bench::GeneratedCompany;
using kv::ui::KestavDBLink;
using kv::ui::KestavView;

namespace {

const GeneratedCompany& company() {
    static const GeneratedCompany c("screen", 20000, {2000, 10000});
    return c;
}

// The screen open on the company, signed on as ADMIN, for the whole run.
struct Screen {
    KvSession* session = nullptr;
    std::unique_ptr<kv::lx2000::KESTAVLX2000UICtrl> ctl;
    std::unique_ptr<KestavDBLink> link;  // for the floors
    kv::desk::UiActions actions{nullptr};
    Screen() {
        const std::string site = company().site().string();
        if (kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &session) != 0) throw std::runtime_error("sign-on failed");
        kv::ui::MessageService::instance().setScripted(true);
        ctl = std::make_unique<kv::lx2000::KESTAVLX2000UICtrl>();
        actions = kv::desk::UiActions(ctl.get());
        ctl->resize(ctl->minimumSize());
        ctl->show();
        ctl->setObjectHandle(kv::ui::KestavSessionMgr::makeHandle(QString::fromStdString(site), QStringLiteral("DEMO"),
                                                                  QStringLiteral("ADMIN"),
                                                                  kv::ui::KestavSessionMgr::shareSession(session)));
        ctl->OpenUIApp();
        QApplication::processEvents();
        if (!ctl->UIAppIsOpen()) throw std::runtime_error("the screen did not open");
        link = std::make_unique<KestavDBLink>(session, session->companyLink, false);
    }
    ~Screen() {
        link.reset();
        if (ctl->UIAppIsOpen()) ctl->CloseUIApp();
        ctl.reset();
        kv::ui::KestavSessionMgr::unshareSession(session);
        kvSignOff(session);
    }
    void recall(int lines) { actions.type(QStringLiteral("fecFreightNo"), GeneratedCompany::billOf(lines)); }
};

// Closed at the end of main, while the application still exists.
std::unique_ptr<Screen> theScreen;

Screen& screen() {
    if (!theScreen) theScreen = std::make_unique<Screen>();
    return *theScreen;
}

void perLine(benchmark::State& state) {
    state.counters["per_line"] = benchmark::Counter(double(state.range(0)),
                                                    benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Recall(benchmark::State& state) {
    Screen& s = screen();
    const int lines = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        s.ctl->adsLXFBC->Init();  // a new bill: the next number is recalled in full
        QApplication::processEvents();
        state.ResumeTiming();
        s.recall(lines);
        if (s.ctl->avlPODetail->rowCount() != lines) state.SkipWithError("the grid does not show the bill's lines");
    }
    perLine(state);
}

void BM_RecallFloor(benchmark::State& state) {
    Screen& s = screen();
    const int lines = int(state.range(0));
    std::unique_ptr<KestavView> bill(s.link->OpenView(QStringLiteral("LX0300"))),
        order(s.link->OpenView(QStringLiteral("LX0301"))), line(s.link->OpenView(QStringLiteral("LX0302")));
    const QString number = GeneratedCompany::billOf(lines);
    for (auto _ : state) {
        bill->fields()->Item(QStringLiteral("FREIGHTNO"))->setValue(number);
        if (!bill->Read()) state.SkipWithError("no bill");
        order->Browse(QStringLiteral("FREIGHTNO = \"%1\"").arg(number), true);
        if (!order->GoTop()) state.SkipWithError("no order");
        line->Browse(QStringLiteral("FREIGHTNO = \"%1\"").arg(number), true);
        const int fields = line->fields()->count();
        int n = 0;
        for (bool more = line->GoTop(); more; more = line->GoNext(), ++n)
            for (int f = 1; f <= fields; ++f) benchmark::DoNotOptimize(line->fieldValue(f));
        if (n != lines) state.SkipWithError("not every line read");
    }
    perLine(state);
}

void BM_Refresh(benchmark::State& state) {
    Screen& s = screen();
    const int lines = int(state.range(0));
    s.recall(lines);
    // A refused Refresh shows its message (answered by the script) and
    // computes nothing: its time would pass for a Refresh's.
    kv::ui::MessageService& messages = kv::ui::MessageService::instance();
    messages.takeLog();
    for (auto _ : state) {
        s.actions.click(QStringLiteral("cmdRefresh"));
        if (const QList<kv::ui::MessageService::Shown> shown = messages.takeLog(); !shown.isEmpty()) {
            state.SkipWithError(("Refresh showed \"" + shown.front().title + " | " + shown.front().text + "\"")
                                    .toStdString()
                                    .c_str());
            break;
        }
        if (s.ctl->avlPODetail->rowCount() != lines) state.SkipWithError("the grid does not show the bill's lines");
    }
    perLine(state);
}

void BM_RefreshFloor(benchmark::State& state) {
    Screen& s = screen();
    const int lines = int(state.range(0));
    std::map<QString, std::unique_ptr<KestavView>> v;
    for (const char* id : {"LX0302", "LX0200", "IC0750", "LX0303", "IC0480"})
        v[QLatin1String(id)].reset(s.link->OpenView(QLatin1String(id)));
    KestavView &l = *v["LX0302"], &rates = *v["LX0200"], &units = *v["IC0750"], &lists = *v["LX0303"],
               &prices = *v["IC0480"];
    rates.setOrder(1);
    const QString number = GeneratedCompany::billOf(lines);
    auto put = [](KestavView& view, int field, const QVariant& value) { view.putFieldValue(field, value, true); };
    for (auto _ : state) {
        l.Browse(QStringLiteral("FREIGHTNO = \"%1\"").arg(number), true);
        // First pass: each line's measures from its item's rates and units.
        double total = 0;
        for (bool ok = l.GoTop(); ok; ok = l.GoNext()) {
            const QString item = l.fieldValue(4).toString().trimmed();
            put(rates, 1, item);
            if (!rates.Read()) state.SkipWithError("no rates");
            put(units, 1, item);
            put(units, 2, rates.fieldValue(9));  // VOLUOM
            benchmark::DoNotOptimize(units.Read());
            const double sqty = l.fieldValue(10).toDouble(), volume = rates.fieldValue(8).toDouble();
            total += sqty * volume;
            put(l, 21, QString::number(volume, 'f', 4));
            l.Update();
        }
        l.Post();
        // Second pass: each line's default price list and price, its seven figures.
        for (bool ok = l.GoTop(); ok; ok = l.GoNext()) {
            const QString item = l.fieldValue(4).toString().trimmed();
            lists.Browse(QStringLiteral("ITEMNO = \"%1\" AND DEFPRLST = 1").arg(item), true);
            if (lists.GoTop()) {
                put(prices, 2, item);
                put(prices, 3, lists.fieldValue(2));
                put(prices, 1, lists.fieldValue(3));
                benchmark::DoNotOptimize(prices.Read());
            }
            const QString f = QString::number(total / 1000, 'f', 3);
            for (int field : {38, 39, 15, 29, 28, 52, 51}) put(l, field, f);
            l.Update();
        }
        l.Post();
    }
    perLine(state);
}

void sizes(benchmark::internal::Benchmark* b) {
    b->ArgName("lines")->Arg(2000)->Arg(10000);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1)->Repetitions(3);
}

BENCHMARK(BM_RecallFloor)->Apply(sizes);
BENCHMARK(BM_Recall)->Apply(sizes);
BENCHMARK(BM_RefreshFloor)->Apply(sizes);
BENCHMARK(BM_Refresh)->Apply(sizes);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("KESTAV_SESSION_DATE", "20261213");
    QApplication app(argc, argv);
    meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theScreen.reset();
    return 0;
}
