// The benchmarks' generated company (see generated_company.h).
#include "generated_company.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDate>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "bill_desk.h"
#include "ic_data.h"
#include "kestav/session.h"
#include "kestav_datasource.h"
#include "kestav_dblink.h"
#include "kestav_view.h"
#include "po_data.h"

namespace bench {

namespace fs = std::filesystem;
using namespace kv::ui;

namespace {

const std::string kLxadmin = std::string(KV_BIN_DIR) + "/lxadmin";

void need(bool ok, const std::string& what) {
    if (!ok) throw std::runtime_error("Generating the benchmark company: " + what);
}

// A process of its own that waits until this one ends (its pipe closes, on
// any ending) and then removes the run's folder.  Between fork and exec only
// async-signal-safe calls are made.
void startWatcher(const std::string& folder) {
    // The read end goes to the watcher and the write end stays here; O_CLOEXEC makes programs
    // started later (such as runChild's children) drop the write end, so they never keep the
    // watcher waiting.
    int fds[2];
    need(pipe2(fds, O_CLOEXEC) == 0, "no pipe for the folder's watcher");
    const pid_t pid = fork();
    need(pid >= 0, "the folder's watcher could not be started");
    if (pid == 0) {
        setsid();  // a Ctrl-C or a kill of the benchmark's group does not reach it
        // The watcher's standard input, output and error all go to /dev/null, so it neither reads
        // from nor writes to the benchmark's terminal.
        const int null = open("/dev/null", O_RDWR);
        dup2(null, 0);
        dup2(null, 1);
        dup2(null, 2);
        // The watcher must close its own copy of the write end, or its read would never see
        // end-of-file.
        close(fds[1]);
        char c;
        // read answers 0 only at end-of-file, that is once every write end is closed, which
        // happens when this process ends.
        while (read(fds[0], &c, 1) != 0) {
        }
        // "--" keeps a folder name starting with a dash from being read as an option; _exit(127)
        // covers a failed exec without running the forked copy's exit handlers.
        execl("/bin/rm", "rm", "-rf", "--", folder.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[0]);  // fds[1] stays open (and closes on exec) for the life of the run
}

// Both overloads look a field up by name and set its value, one on a data source and one on a
// view.
void put(KestavDataSource& ds, const char* field, const QVariant& v) { ds.fields()->Item(QLatin1String(field))->setValue(v); }
void put(KestavView& v, const char* field, const QVariant& value) { v.fields()->Item(QLatin1String(field))->setValue(value); }

// The item number is "G" and i zero-padded to seven digits: i = 42 gives "G0000042".
QString itemNo(int i) { return QStringLiteral("G%1").arg(i, 7, 10, QLatin1Char('0')); }

// The items with their inventory records, rates and price lists, in one transaction.
void addItems(KvSession* session, KestavDBLink& link, int items) {
    std::unique_ptr<KestavView> rates(link.OpenView(QStringLiteral("LX0200"))), lists(link.OpenView(QStringLiteral("LX0303")));
    rates->Compose({lists.get(), nullptr});
    lists->Compose({rates.get()});
    const KvLink l = session->companyLink;
    std::string problem;
    // Each ic call fills problem with its message; a status that kvStatusStops flags throws
    // through need, naming the record and the message.
    auto ok = [&](KvStatus s, const std::string& what) { need(!kvStatusStops(s), what + ": " + problem); };
    link.inTransaction([&] {
        for (int i = 1; i <= items; ++i) {
            const QString item = itemNo(i);
            const std::string it = item.toStdString();
            // The cost runs from 10 to 99: i = 95 gives 10 + 5 = "15.000000". Each price, rate and
            // location cost of the item uses it.
            const std::string cost = std::to_string(10 + i % 90) + ".000000";
            ok(ic::createItem(l, {{"ITEMNO", it}, {"DESC", "Generated item " + it}, {"STOCKUNIT", "EA"},
                                  {"UNITWGT", "1.5000"}, {"WEIGHTUNIT", "KG"}, {"CATEGORY", "GEN"},
                                  {"DEFPRICLST", "RETAIL"}},
                               &problem),
               "item " + it);
            // Three extra units are added: KG and M3 with factor 1, and CS with factor 12.
            for (auto [unit, factor] : {std::pair{"KG", "1"}, {"M3", "1"}, {"CS", "12"}})
                ok(ic::setUnit(l, it, unit, factor, &problem), "unit of " + it);
            // The item gets two prices whose unit price equals the cost: RETAIL with markup 1.8
            // and WHOLE with 1.4.
            for (auto [list, markup] : {std::pair{"RETAIL", "1.8"}, {"WHOLE", "1.4"}})
                ok(ic::setPrice(l, "USD", it, list, {{"MARKUPCOST", cost}, {"MARKUP", markup}, {"UNITPRICE", cost}, {"PRICEUNIT", "EA"}},
                                &problem),
                   "price of " + it);
            // Location WH1 holds 10 units, and every cost figure is the same cost.
            ok(ic::setLocationCost(l, it, "WH1",
                                   {{"QTYONHAND", "10"}, {"TOTALCOST", cost}, {"STDCOST", cost}, {"RECENTCOST", cost},
                                    {"LASTCOST", cost}, {"REPLCOST", cost}},
                                   &problem),
               "cost of " + it);
            // Duty 5 % of cost plus freight, insurance 0.5 % of cost.
            rates->Init();
            for (auto [f, v] : std::initializer_list<std::pair<const char*, QString>>{
                     {"ITEMNO", item}, {"FMTITEMNO", item}, {"DESC", item}, {"APPLYVOL", "1"}, {"VOLUME", "0.0100"},
                     {"VOLUOM", "M3"}, {"UNITWGT", "1.5"}, {"WGTUOM", "KG"}, {"APPLYDUTY", "1"}, {"DUTY", "5"},
                     {"DUTYBASE", "0"}, {"DUTYBSFRT", "1"}, {"APPLYINSUR", "1"}, {"INSUR", "0.5"}, {"INSURBSCST", "1"}})
                put(*rates, f, v);
            // RETAIL is the default list (DEFPRLST 1), matching the item's DEFPRICLST. Init before
            // each list clears what the previous Insert left.
            for (auto [list, isDefault] : {std::pair{"RETAIL", "1"}, {"WHOLE", "0"}}) {
                lists->Init();
                for (auto [f, v] : std::initializer_list<std::pair<const char*, QString>>{
                         {"ITEMNO", item}, {"FMTITEMNO", item}, {"PRICELIST", QLatin1String(list)}, {"CURRENCY", "USD"},
                         {"PRICDESC", QLatin1String(list)}, {"DEFPRLST", QLatin1String(isDefault)}, {"UPDATED", "1"}})
                    put(*lists, f, v);
                lists->Insert();
            }
            rates->Insert();
        }
    });
}

// Order GEN<lines> from SUP020. Line k has quantity 1 + k % 5 (1 to 5) and unit cost 10 + k % 90,
// so k = 7 gives "3" and "17.000".
void addOrder(KvLink link, int lines, int items) {
    po::OrderHeaderValues h;
    h.number = GeneratedCompany::orderOf(lines).toStdString();
    h.vendor = "SUP020";
    h.vendorName = "Pacific Trading Corp.";
    h.description = "Generated order";
    h.date = 20261201;
    std::vector<po::OrderLineValues> v;
    for (int k = 1; k <= lines; ++k) {
        const std::string item = itemNo((k - 1) % items + 1).toStdString();  // as itemOfLine
        v.push_back({item, "WH1", "Generated item " + item, "V-" + item, "EA", "1", std::to_string(1 + k % 5),
                     std::to_string(10 + k % 90) + ".000"});
    }
    int64_t key = 0;
    need(!kvStatusStops(po::createOrder(link, h, v, &key)), "order " + h.number);
}

// Enters bill FBG<n> over order GEN<n> as the screen does: the order loaded,
// saved, the bill computed again whole.
void enterBill(KvSession* session, const std::string& siteDir, int lines) {
    kv::screen::calc::BillDesk desk(session, siteDir);
    desk.newBill(GeneratedCompany::billOf(lines));
    KestavDataSource& bills = desk.bills();
    put(bills, "DESC", QStringLiteral("Generated bill of %1 lines").arg(lines));
    put(bills, "FREIGHTDT", QDate(2026, 12, 12));
    put(bills, "FREIGHTAMT", QStringLiteral("%1.500").arg(lines));
    // Integer division: 2000 lines give FREIGHTAMT "2000.500", WARFAMT "400.250" and DELIVAMT
    // "200.125".
    put(bills, "WARFAMT", QStringLiteral("%1.250").arg(lines / 5));
    put(bills, "DELIVAMT", QStringLiteral("%1.125").arg(lines / 10));
    put(bills, "DISTTYPE", 0);
    desk.addOrder(GeneratedCompany::orderOf(lines));
    desk.save();
    desk.calc().CalcExistingPOs();
}

}  // namespace

// The folder is made once, on first call. mkdtemp replaces XXXXXX with a unique name and creates
// the folder; the watcher is started before any site is put there.
const fs::path& runFolder() {
    static const fs::path folder = [] {
        std::string pattern = (fs::temp_directory_path() / "veltran-bench-XXXXXX").string();
        need(mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        startWatcher(pattern);
        return fs::path(pattern);
    }();
    return folder;
}

// The child sends its output and errors to /dev/null and runs args[0] as a path, with no PATH
// search. The result is -1 if the fork fails or the child did not exit normally (for example, a
// signal ended it).
int runChild(const std::vector<std::string>& args, double* cpuSeconds) {
    const pid_t pid = fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        std::vector<char*> argv;
        // The const_cast suits execv's signature; args outlives the exec, so the pointers stay
        // valid.
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        dup2(null, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // CPU time is user plus system: 1 s 500000 µs user and 0 s 250000 µs system give 1.75.
    if (cpuSeconds)
        *cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                      double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// k counts from 1 and items_ must be above 0. The formula is the one addOrder uses, so line k's
// item is known without reading the order.
QString GeneratedCompany::itemOfLine(int k) const { return itemNo((k - 1) % items_ + 1); }

GeneratedCompany::GeneratedCompany(const std::string& name, int items, const std::vector<int>& billLines)
    : items_(items) {
    // The site sits in <run folder>/<name>/site. Only its parent is created here; `lxadmin demo`
    // makes the site itself.
    site_ = runFolder() / name / "site";
    fs::create_directories(site_.parent_path());
    need(runChild({kLxadmin, "demo", site_.string()}) == 0, "lxadmin demo failed");
    KvSession* session = nullptr;
    need(kvSignOn(site_.c_str(), "DEMO", "ADMIN", nullptr, &session) == 0, "sign-on failed");
    {
        // The link lives in its own block so it is destroyed before kvSignOff.
        KestavDBLink link(session, session->companyLink, false);
        addItems(session, link, items);
        for (int n : billLines) {
            // Each order is created before its bill, because enterBill loads order GEN<n> into the
            // bill.
            addOrder(session->companyLink, n, items);
            enterBill(session, site_.string(), n);
        }
    }
    kvSignOff(session);
}

fs::path GeneratedCompany::freshCopy() const {
    // The copy is the sibling "work" folder. It is removed and copied again from the site, so each
    // call discards the changes a posting made to the previous copy, and every call answers the
    // same path.
    const fs::path copy = site_.parent_path() / "work";
    fs::remove_all(copy);
    fs::copy(site_, copy, fs::copy_options::recursive);
    return copy;
}

}  // namespace bench
