// Refresh of a freight bill (LandedCost::CalcExistingPOs) beside a plain loop
// that reads and updates the same lines through LX0302 alone, on bills of
// 100, 1,000 and 10,000 lines in 10 orders.
//
// Every line is of an item with a rates record (duty 5 % of cost with freight
// in its base, insurance 1 % of cost and freight), so Refresh computes the
// spread, duty and insurance of each line.  The plain loop reads the fields
// Refresh reads and puts the seven figures Refresh puts, then posts them.
// Both are reported per line ("per_line", seconds of real time: the clerk
// waits for the writes too) in the same run.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDate>
#include <filesystem>
#include <map>
#include <memory>

#include "kestav/meter.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_session.h"
#include "kestav_view.h"
#include "landed_cost.h"
#include "site/site.h"
#include "storage/links.h"

namespace {

using namespace kv::ui;
constexpr int kOrders = 10;
constexpr int kItems = 20;

// A site with one activated company and a bill of `lines` lines in 10 orders.
class Bill {
public:
    explicit Bill(int lines) {
        char tmpl[] = "/tmp/lxcalcbench-XXXXXX";
        dir_ = mkdtemp(tmpl);
        std::filesystem::remove(dir_);
        std::unique_ptr<kv::site::Site> site;
        kv::site::Site::create(dir_, site);
        kv::site::CompanyRecord c;
        c.id = "BENCH";
        c.homeCurrency = "USD";
        site->addCompany(c);
        site->findCompany("BENCH", c);
        std::string path;
        site->companyDatabasePath(c, path);
        KvLink l = 0;
        kv::storage::openSqliteLink(path, {"ADMIN", "BENCH", "USD"}, &l);
        kv::storage::closeLink(l);
        site.reset();
        meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
        kvSignOn(dir_.c_str(), "BENCH", "ADMIN", nullptr, &session_);
        KvBoundView* init = viewBind("LX0100", "LX");
        void* i = nullptr;
        viewOpen(init, session_, session_->companyLink, -1, &i);
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = i;
        viewOp(viewRoto(init), &b);
        viewCloseInstance(init, i);
        viewRelease(init);

        link_ = std::make_unique<KestavDBLink>(session_, session_->companyLink, false);
        kvSession_ = std::make_unique<KestavSession>(session_, QString::fromStdString(dir_), false);
        bills.setViewId(QStringLiteral("LX0300"));
        bills.setComposeViewIds(QStringLiteral("LX0301"));
        orders.setViewId(QStringLiteral("LX0301"));
        orders.setComposeViewIds(QStringLiteral("LX0300,LX0302"));
        orders.setParentDataSource(&bills);
        lines_.setViewId(QStringLiteral("LX0302"));
        lines_.setComposeViewIds(QStringLiteral("LX0301"));
        lines_.setParentDataSource(&orders);
        for (KestavDataSource* ds : {&bills, &orders, &lines_}) {
            ds->setDbLink(link_.get());
            ds->setActive(true);
        }
        addRates();
        bills.Init();
        put(bills, "FREIGHTNO", "FBBENCH");
        put(bills, "FREIGHTDT", QDate(2026, 12, 10));
        put(bills, "FREIGHTAMT", "25000");
        put(bills, "WARFAMT", "1200");
        put(bills, "DELIVAMT", "300");
        bills.Insert();
        for (int o = 0; o < kOrders; ++o) {
            orders.Init();
            put(orders, "PONUMBER", QStringLiteral("PO%1").arg(o + 1, 4, 10, QLatin1Char('0')));
            const int n = lines / kOrders;
            for (int k = 1; k <= n; ++k) {
                lines_.Init();
                put(lines_, "LINENO", k);
                put(lines_, "ITEMNO", QStringLiteral("B%1").arg(k % kItems));
                put(lines_, "QTY", QString::number(1 + k % 7));
                put(lines_, "FACTOR", "1");
                put(lines_, "COST", QString::number(10 + k % 13));
                put(lines_, "VOLUME", QStringLiteral("0.%1").arg(1 + k % 9));
                lines_.Insert();
            }
            orders.Insert();
        }
        for (const char* id : {"LX0150", "LX0200", "LX0303", "LX0301", "LX0302"})
            views_[id].reset(link_->OpenView(QString::fromLatin1(id)));
        KestavView* options = views_["LX0150"].get();
        options->fields()->Item(QStringLiteral("OPTKEY"))->setValue(QStringLiteral("LXOPT"));
        options->Read();
        // The price and purchasing views are not needed by Refresh of items
        // rated on cost.
        calc = std::make_unique<kv::screen::calc::LandedCost>(
            kvSession_.get(), link_.get(), kv::screen::calc::Sources{options, &bills, &orders, &lines_},
            kv::screen::calc::Views{views_["LX0200"].get(), views_["LX0303"].get(), nullptr, nullptr, nullptr,
                                    nullptr, nullptr, views_["LX0301"].get(), views_["LX0302"].get()});
        plain.reset(link_->OpenView(QStringLiteral("LX0302")));
        orders.Browse(QString(), true);
        orders.GoTop();
    }
    ~Bill() {
        calc.reset();
        plain.reset();
        views_.clear();
        for (KestavDataSource* ds : {&lines_, &orders, &bills}) ds->setActive(false);
        link_.reset();
        kvSession_.reset();
        kvSignOff(session_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    // Reads and updates every line of the bill through LX0302 alone.
    void plainLoop() {
        KestavView& v = *plain;
        v.Browse(QStringLiteral("FREIGHTNO = FBBENCH"), true);
        double total = 0;
        for (bool ok = v.GoTop(); ok; ok = v.GoNext()) {
            const double sqty = v.fieldValue(10).toDouble(), volume = v.fieldValue(21).toDouble();
            const double qty = v.fieldValue(9).toDouble(), cost = v.fieldValue(14).toDouble();
            (void)v.fieldValue(4);  // ITEMNO
            (void)v.fieldValue(3);  // LINENO
            total += sqty * volume;
            const QString f = QString::number(total / 1000, 'f', 3);
            for (int field : {38, 39, 15, 29, 28, 52, 51}) v.putFieldValue(field, f, true);
            (void)qty;
            (void)cost;
            v.Update();
        }
        v.Post();
    }

    std::unique_ptr<kv::screen::calc::LandedCost> calc;
    std::unique_ptr<KestavView> plain;
    KestavDataSource bills, orders;

private:
    static void put(KestavDataSource& ds, const char* f, const QVariant& v) {
        ds.fields()->Item(QString::fromLatin1(f))->setValue(v);
    }
    void addRates() {
        std::unique_ptr<KestavView> r(link_->OpenView(QStringLiteral("LX0200")));
        for (int k = 0; k < kItems; ++k) {
            r->Init();
            const QString item = QStringLiteral("B%1").arg(k);
            for (const auto& [f, v] : std::vector<std::pair<const char*, QString>>{
                     {"ITEMNO", item}, {"FMTITEMNO", item}, {"APPLYVOL", "1"}, {"VOLUME", "0.5"},
                     {"APPLYDUTY", "1"}, {"DUTY", "5"}, {"DUTYBSFRT", "1"}, {"APPLYINSUR", "1"}, {"INSUR", "1"},
                     {"INSURBSCST", "1"}, {"INSURBSFRT", "1"}})
                r->fields()->Item(QString::fromLatin1(f))->setValue(v);
            r->Insert();
        }
    }

    std::string dir_;
    KvSession* session_ = nullptr;
    std::unique_ptr<KestavDBLink> link_;
    std::unique_ptr<KestavSession> kvSession_;
    KestavDataSource lines_;
    std::map<std::string, std::unique_ptr<KestavView>> views_;
};

// One bill per size for the whole run, released before the UI library's
// own statics go at exit.
std::map<int, std::unique_ptr<Bill>>& bills() {
    static std::map<int, std::unique_ptr<Bill>> all;
    return all;
}

Bill& billOf(int lines) {
    auto& b = bills()[lines];
    if (!b) b = std::make_unique<Bill>(lines);
    return *b;
}

void perLine(benchmark::State& state, int lines) {
    state.counters["per_line"] = benchmark::Counter(lines, benchmark::Counter::kIsIterationInvariantRate |
                                                               benchmark::Counter::kInvert);
}

void BM_Refresh(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Bill& b = billOf(lines);
    for (auto _ : state) b.calc->CalcExistingPOs();
    perLine(state, lines);
}

void BM_PlainLoop(benchmark::State& state) {
    const int lines = static_cast<int>(state.range(0));
    Bill& b = billOf(lines);
    for (auto _ : state) b.plainLoop();
    perLine(state, lines);
}

BENCHMARK(BM_PlainLoop)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Refresh)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    bills().clear();
    return 0;
}
