// lxadmin demo and lxadmin show, end to end: the demo site built from
// scratch and counted through the views, refused over an existing folder,
// and what `show` prints (tables compared whole, --json parsed).
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "kestav/company.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav/view.h"
#include "lxadmin_test_fixture.h"

namespace {
using lxtest::Lxadmin;
using lxtest::Outcome;
namespace fs = std::filesystem;

// The number of records of a view that satisfy filter, through an instance
// of the test's own.
int countRecords(KvSession* s, const char* viewId, const char* filter) {
    // Binds the view in module LX, opens an instance on the session's company link and runs one
    // filter count. The filter text goes in data and the count comes back in n through data2. It
    // returns -1 if the bind fails, and also if the operation leaves n unset.
    KvBoundView* view = viewBind(viewId, "LX");
    EXPECT_NE(view, nullptr) << viewId << ": " << kvViewBindError();
    if (!view) return -1;
    void* instance = nullptr;
    EXPECT_EQ(viewOpen(view, s, s->companyLink, -1, &instance), KV_OK) << viewId;
    int32_t n = -1;
    KvCallBlock b{};
    // An empty filter counts every record: PO0620 with "" gives the six demo orders.
    b.op = KV_OP_FILTER_COUNT;
    b.instance = instance;
    b.data = const_cast<char*>(filter);
    b.data2 = &n;
    b.context = s;
    EXPECT_EQ(viewOp(viewRoto(view), &b), KV_OK) << viewId << " " << filter;
    // The instance is closed before the binding it came from is released.
    viewCloseInstance(view, instance);
    viewRelease(view);
    return n;
}

// Failures are nonfatal expectations. For text that is not an array, doc.array() is empty, so the
// caller's size ASSERT stops the test.
QJsonArray parsedArray(const std::string& text) {
    QJsonParseError error{};
    QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(text), &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << "\n" << text;
    EXPECT_TRUE(doc.isArray()) << text;
    return doc.array();
}

class Demo : public Lxadmin {
protected:
    // Keeps the demo's standard output so that tests can search its summary lines.
    void build() {
        Outcome r = expect(0, {"demo", site});
        ASSERT_EQ(r.status, 0);
        built = r.out;
    }
    std::string built;
};

TEST_F(Demo, BuildsTheWholeDataSetFromScratch) {
    build();
    EXPECT_NE(built.find("  9 vendors\n  6 items (with units, prices and location costs)\n"), std::string::npos)
        << built;
    EXPECT_NE(built.find("Orders ready for a freight bill: PO1001, PO1002, PO1006.\n"), std::string::npos) << built;
    EXPECT_NE(built.find("  3 freight bills (entered, not posted)\n"), std::string::npos) << built;
    EXPECT_NE(built.find("as ADMIN (no password"), std::string::npos) << built;
    // The database by the name it keeps, not that of the folder it was built in.
    EXPECT_NE(built.find("with its database " + site + "/companies/DEMO.db;"), std::string::npos) << built;

    KvSession* s = nullptr;
    // CLERK signs on with no password and must hold LXFBC, one of the group resources.
    ASSERT_EQ(kvSignOn(site.c_str(), "DEMO", "CLERK", nullptr, &s), KV_OK) << kvLastSignOnError();
    EXPECT_EQ(securityHasResource(s, s->companyLink, "LXFBC"), 1);
    kvSignOff(s);
    // The counts below are taken as ADMIN.
    ASSERT_EQ(kvSignOn(site.c_str(), "DEMO", "ADMIN", nullptr, &s), KV_OK) << kvLastSignOnError();
    struct Count {
        const char* view;
        const char* filter;
        int expected;
    } counts[] = {
        {"PO0620", "", 6},
        {"PO0630", "", 16},
        // The freight bill's order finder offers only the open, receivable orders.
        {"PO0620", "(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")", 3},
        {"PO0620", "ONHOLD = 1", 1},
        {"PO0620", "ISCOMPLETE = 1 AND PONUMBER = PO1004", 1},
        {"PO0620", "PORTYPE = \"2\"", 1},
        {"PO0620", "CURRENCY = EUR", 2},
        {"PO0700", "", 1},
        {"IC0310", "", 6},
        {"IC0480", "", 15},
        {"IC0480", "CURRENCY = EUR", 3},
        {"IC0290", "", 6},
        {"AP0015", "", 9},
        {"AP0015", "SWACTV = 0", 1},
        {"LX0200", "", 5},
        {"LX0200", "EXCISEITEM = 1", 2},
        {"LX0200", "DUTYBASE = 1", 2},
        {"LX0200", "ITEMNO = KIT600", 0},
        {"LX0303", "", 12},
        {"LX0303", "DEFPRLST = 1", 5},
        {"LX0150", "ACCOUNT = \"5100-000\" AND FRGHTVEND = FRT100 AND UPDRECENT = 1", 1},
        // Three unposted freight bills: PO1001; PO1001 and PO1002 (EUR);
        // PO1006 (pallets and cases).
        {"LX0300", "POSTED = 0 AND FRGHTVEND = FRT100", 3},
        {"LX0301", "", 4},
        {"LX0302", "", 14},
        {"LX0302", "FREIGHTNO = FB5003 AND ITEMNO = MIX200 AND SQTY = 12 AND COST = 120", 1},
        // By volume: the lines of items measured by volume carry freight;
        // tiles (measured by weight) and the kit (no rates) do not.
        {"LX0302", "FREIGHTNO = FB5002 AND TOTALFRGHT > 0 AND ADDEXTNCST > 0", 5},
        {"LX0302", "FREIGHTNO = FB5002 AND ITEMNO = WIN400 AND TOTALETAX > 0 AND SQTY = 60", 1},
        {"LX0300", "FREIGHTNO = FB5002 AND ALLPOAMT > 2760 AND TOTVOL > 0", 1},
    };
    // Each expected number follows from the demo tables: 16 order lines, 15 prices, 12 price-list
    // rows, 14 bill lines.
    for (const auto& c : counts) EXPECT_EQ(countRecords(s, c.view, c.filter), c.expected) << c.view << " " << c.filter;
    int16_t decimals = -1;
    char rate[24];
    int16_t op = 0;
    // The rate in force on the order date of PO1002.
    ASSERT_EQ(kvExchangeRate(s->companyLink, "USD", "SP", "EUR", 20261203, nullptr, rate, sizeof rate, &op), KV_OK);
    // The 20261101 row is in force on 20261203, and divide is false, so the op is 1 (multiply).
    EXPECT_EQ(std::string(rate) + " " + std::to_string(op), "1.1200000 1");
    ASSERT_EQ(kvCurrencyDecimals(s->companyLink, "EUR", &decimals), KV_OK);
    EXPECT_EQ(decimals, 2);
    kvSignOff(s);
}

// The folder exists with a file of its own. The demo must exit 1, keep keep.txt and create no
// site.db in it.
TEST_F(Demo, RefusesAnExistingFolderAndLeavesItAlone) {
    fs::create_directories(site);
    std::ofstream(site + "/keep.txt") << "mine";
    Outcome r = expect(1, {"demo", site});
    EXPECT_NE(r.err.find("exists already"), std::string::npos) << r.err;
    EXPECT_TRUE(fs::exists(site + "/keep.txt"));
    EXPECT_FALSE(fs::exists(site + "/site.db"));
}

TEST_F(Demo, ShowPrintsTablesAndJson) {
    build();
    // Rows come sorted by item number, not in table order. AVGCOST equals totalCost / onHand, for
    // example 1500 / 6 = 250.
    Outcome costs = expect(0, {"show", site, "DEMO", "costs"});
    EXPECT_EQ(costs.out,
              "Company DEMO: 6 location costs\n"
              "  ITEMNO  LOCATION     STDCOST  RECENTCOST    LASTCOST     AVGCOST    REPLCOST\n"
              "  ESP100  WH1       250.000000  250.000000  250.000000  250.000000  255.000000\n"
              "  KIT600  WH1        40.000000   40.000000   40.000000   40.000000   40.000000\n"
              "  MIX200  WH1       120.000000  120.000000  120.000000  120.000000  122.000000\n"
              "  TIL300  WH1        22.000000   22.000000   22.000000   22.000000   23.000000\n"
              "  WHI500  WH1        18.500000   18.500000   18.500000   18.500000   19.000000\n"
              "  WIN400  WH1         8.000000    8.000000    8.000000    8.000000    8.250000\n");

    // PO1004 is the only complete order, so it is the only receipt. Its second line, KIT600,
    // received 10.
    QJsonArray receipts = parsedArray(expect(0, {"show", site, "DEMO", "receipts", "--json"}).out);
    ASSERT_EQ(receipts.size(), 1);
    QJsonObject receipt = receipts[0].toObject();
    EXPECT_EQ(receipt["PONUMBER"].toString().toStdString(), "PO1004");
    EXPECT_EQ(receipt["TOTCOST"].toDouble(), 900.0);
    QJsonArray lines = receipt["lines"].toArray();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].toObject()["ITEMNO"].toString().toStdString(), "ESP100");
    EXPECT_EQ(lines[1].toObject()["SQRECEIVED"].toDouble(), 10.0);

    // 15 prices with 3 in EUR, and WHI500 RETAIL 18.5 × 1.8 = 33.3.
    QJsonArray prices = parsedArray(expect(0, {"show", site, "DEMO", "prices", "--json"}).out);
    ASSERT_EQ(prices.size(), 15);
    int euro = 0;
    for (const auto& p : prices) {
        const QJsonObject o = p.toObject();
        ASSERT_TRUE(o.contains("ITEMNO") && o.contains("PRICELIST") && o.contains("UNITPRICE"));
        if (o["CURRENCY"].toString() == "EUR") ++euro;
        if (o["ITEMNO"].toString() == "WHI500" && o["PRICELIST"].toString() == "RETAIL") {
            EXPECT_EQ(o["UNITPRICE"].toDouble(), 33.3);
        }
    }
    EXPECT_EQ(euro, 3);
    // Nothing is posted yet: no adjustments, no invoices.
    for (const char* kind : {"adjustments", "invoices"})
        EXPECT_EQ(expect(0, {"show", site, "DEMO", kind, "--json"}).out, "[]\n") << kind;
    // Without --json the same empty result prints a header with the count 0.
    EXPECT_EQ(expect(0, {"show", site, "DEMO", "invoices"}).out, "Company DEMO: 0 payables invoices\n");

    // An unknown kind is a usage error (exit 2) that lists the accepted kinds. An unknown company
    // exits 1.
    Outcome wrong = expect(2, {"show", site, "DEMO", "orders"});
    EXPECT_NE(wrong.err.find("Cannot show \"orders\"; say one of receipts, adjustments, invoices, costs, prices."),
              std::string::npos)
        << wrong.err;
    EXPECT_NE(expect(1, {"show", site, "NOCO", "costs"}).err.find("no company NOCO"), std::string::npos);
}

}  // namespace
