// Posting freight bills through the library the entry screen and lxadmin
// use, on copies of the demo site: every record posting writes in
// purchasing, inventory and payables is read back through its view and
// compared with figures worked out by hand (demo_bills.h); refusals are
// checked to write nothing.
#include <algorithm>
#include <functional>

#include "demo_bills.h"
#include "filter_text.h"
#include "kestav_view.h"
#include "posting_fixture.h"
#include "qt_print.h"
#include "storage/links.h"

namespace posttest {
namespace {

using namespace kv::lx::posting;
namespace ft = kv::ui::filter_text;

// Records rendered as "NAME=value NAME=value" over the fields named, sorted.
std::vector<std::string> render(const std::vector<FieldRecord>& recs, const QStringList& names) {
    std::vector<std::string> out;
    for (const FieldRecord& r : recs) {
        QStringList parts;
        for (const QString& n : names) parts << n + QLatin1Char('=') + r.fields.value(n).toString().trimmed();
        out.push_back(parts.join(QLatin1Char(' ')).toStdString());
    }
    std::sort(out.begin(), out.end());
    return out;
}

class RecordingProgress : public PostingProgress {
public:
    void step(const QString& t) override { log << QStringLiteral("S:") + t; }
    void detail(const QString& t) override { log << QStringLiteral("D:") + t; }
    QStringList log;
};

class Posting : public PostingSite {
protected:
    PostingOutcome post(const QString& bill) {
        BillPosting posting(*session, *link, loadUiTexts(QString::fromStdString(binDir())), QStringLiteral("Veltran"));
        PostingOutcome o = posting.PostingLCU(bill, progress);
        return o;
    }
    // Everything posting can write, rendered: compared before and after a
    // refusal, it shows that nothing was written.
    std::vector<std::string> state() {
        std::vector<std::string> s;
        auto add = [&s](const std::vector<std::string>& part) { s.insert(s.end(), part.begin(), part.end()); };
        add(render(records("PO0700"), {"RCPNUMBER", "PONUMBER"}));
        add(render(records("PO0710"), {"RCPHSEQ", "RCPLREV", "RQRECEIVED"}));
        add(render(records("PO0630"), {"PORHSEQ", "PORLREV", "OQRECEIVED", "COMPLETION"}));
        add(render(records("IC0120"), {"DOCNUM"}));
        add(render(records("IC0110"), {"SEQUENCENO", "LINENO", "EXTCOST"}));
        add(render(records("IC0290"), {"ITEMNO", "STDCOST", "RECENTCOST", "LASTCOST", "AVGCOST", "REPLCOST"}));
        add(render(records("IC0480"), {"ITEMNO", "PRICELIST", "CURRENCY", "MARKUPCOST", "UNITPRICE", "PRICEUNIT"}));
        add(render(records("AP0020"), {"CNTBTCH"}));
        add(render(records("AP0021"), {"CNTBTCH", "CNTITEM"}));
        add(render(records("AP0022"), {"CNTBTCH", "CNTITEM", "CNTLINE"}));
        add(render(records("LX0300"), {"FREIGHTNO", "POSTED"}));
        add(render(records("LX0302"), {"FREIGHTNO", "PONUMBER", "LINENO", "RECENTCOST"}));
        return s;
    }
    QString orderKey(const QString& po) {
        const std::vector<FieldRecord> o = records("PO0620", ft::equals("PONUMBER", po));
        return o.empty() ? QString() : o[0].text("PORHSEQ");
    }
    RecordingProgress progress;
};

// The line view derives new cost and price from the figures as the comment
// of demo_bills.h works them out (so the expectations below start from the
// right numbers).
TEST_F(Posting, DemoBillLinesCarryTheNewCostsWorkedOutByHand) {
    storeBill(billA());
    EXPECT_EQ(render(records("LX0302", ft::equals("FREIGHTNO", "FB-A")), {"ITEMNO", "SQTY", "NEWCOST", "BASEPRICE"}),
              (std::vector<std::string>{
                  "ITEMNO=ESP100 SQTY=10.0000 NEWCOST=256.375 BASEPRICE=461.475",
                  "ITEMNO=KIT600 SQTY=0.0000 NEWCOST=40.000 BASEPRICE=72.000",
                  "ITEMNO=MIX200 SQTY=20.0000 NEWCOST=127.613 BASEPRICE=178.658",
                  "ITEMNO=TIL300 SQTY=60.0000 NEWCOST=22.729 BASEPRICE=40.912",
                  "ITEMNO=WHI500 SQTY=48.0000 NEWCOST=18.923 BASEPRICE=34.061",
                  "ITEMNO=WIN400 SQTY=60.0000 NEWCOST=8.439 BASEPRICE=12.659",
              }));
}

TEST_F(Posting, BillPostsIntoPurchasingInventoryAndPayables) {
    storeBill(billA());
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    ASSERT_TRUE(done.posted) << (done.messages.isEmpty() ? std::string() : done.messages[0].text.toStdString());
    EXPECT_EQ(session->errorCount(), 0);

    // Receipts: one per order; each bill line on the receipt line of its own
    // order line; order line 3 of PO1002 (not on the bill) receives nothing.
    const std::vector<FieldRecord> receipts = records("PO0700", ft::equals("PONUMBER", "PO1001"));
    ASSERT_EQ(receipts.size(), 1u);
    EXPECT_EQ(render(records("PO0710", ft::equals("RCPHSEQ", receipts[0].text("RCPHSEQ"))),
                     {"PORLREV", "ITEMNO", "RQRECEIVED", "UNITCOST", "COMPLETION"}),
              (std::vector<std::string>{"PORLREV=1 ITEMNO=ESP100 RQRECEIVED=10.0000 UNITCOST=250.000 COMPLETION=0",
                                        "PORLREV=2 ITEMNO=MIX200 RQRECEIVED=20.0000 UNITCOST=120.000 COMPLETION=0",
                                        "PORLREV=3 ITEMNO=TIL300 RQRECEIVED=60.0000 UNITCOST=22.000 COMPLETION=0",
                                        "PORLREV=4 ITEMNO=KIT600 RQRECEIVED=0.0000 UNITCOST=40.000 COMPLETION=1"}));
    EXPECT_EQ(render(records("PO0630", ft::equals("PORHSEQ", orderKey("PO1002"))), {"PORLREV", "OQRECEIVED", "COMPLETION"}),
              (std::vector<std::string>{"PORLREV=1 OQRECEIVED=5.0000 COMPLETION=1",
                                        "PORLREV=2 OQRECEIVED=48.0000 COMPLETION=1",
                                        "PORLREV=3 OQRECEIVED=0.0000 COMPLETION=0"}));
    EXPECT_EQ(render(records("PO0620", ft::equals("PONUMBER", "PO1001")), {"ISCOMPLETE", "LASTRCPNO"}),
              (std::vector<std::string>{"ISCOMPLETE=1 LASTRCPNO=" + receipts[0].text("RCPNUMBER").toStdString()}));
    EXPECT_EQ(render(records("PO0620", ft::equals("PONUMBER", "PO1002")), {"ISCOMPLETE"}),
              (std::vector<std::string>{"ISCOMPLETE=0"}));

    // One adjustment per order, a line per item with a quantity: what the
    // new cost capitalises (freight + charges + duty + insurance) at USD's
    // 2 decimals.
    const std::vector<FieldRecord> adjustments = records("IC0120", ft::equals("REFERENCE", "FB-A"));
    EXPECT_EQ(render(adjustments, {"HDRDESC", "REFERENCE", "POSTNOW", "CNTLINES", "TOTALCOST"}),
              (std::vector<std::string>{
                  "HDRDESC=Landed Veltran - Generated REFERENCE=FB-A POSTNOW=0 CNTLINES=2 TOTALCOST=43.750",
                  "HDRDESC=Landed Veltran - Generated REFERENCE=FB-A POSTNOW=0 CNTLINES=3 TOTALCOST=259.750"}));
    EXPECT_EQ(render(records("IC0110"), {"ITEMNO", "LOCATION", "TRANSTYPE", "EXTCOST", "GLACCT"}),
              (std::vector<std::string>{"ITEMNO=ESP100 LOCATION=WH1 TRANSTYPE=3 EXTCOST=63.750 GLACCT=5100-000",
                                        "ITEMNO=MIX200 LOCATION=WH1 TRANSTYPE=3 EXTCOST=152.250 GLACCT=5100-000",
                                        "ITEMNO=TIL300 LOCATION=WH1 TRANSTYPE=3 EXTCOST=43.750 GLACCT=5100-000",
                                        "ITEMNO=WHI500 LOCATION=WH1 TRANSTYPE=3 EXTCOST=21.250 GLACCT=5100-000",
                                        "ITEMNO=WIN400 LOCATION=WH1 TRANSTYPE=3 EXTCOST=22.500 GLACCT=5100-000"}));

    // Location costs: the demo options write the recent cost (field 28) and
    // the last cost (29); KIT600 (quantity 0) keeps its costs.
    EXPECT_EQ(render(records("IC0290"), {"ITEMNO", "STDCOST", "RECENTCOST", "LASTCOST", "REPLCOST"}),
              (std::vector<std::string>{
                  "ITEMNO=ESP100 STDCOST=250.000000 RECENTCOST=256.375000 LASTCOST=256.375000 REPLCOST=255.000000",
                  "ITEMNO=KIT600 STDCOST=40.000000 RECENTCOST=40.000000 LASTCOST=40.000000 REPLCOST=40.000000",
                  "ITEMNO=MIX200 STDCOST=120.000000 RECENTCOST=127.613000 LASTCOST=127.613000 REPLCOST=122.000000",
                  "ITEMNO=TIL300 STDCOST=22.000000 RECENTCOST=22.729000 LASTCOST=22.729000 REPLCOST=23.000000",
                  "ITEMNO=WHI500 STDCOST=18.500000 RECENTCOST=18.923000 LASTCOST=18.923000 REPLCOST=19.000000",
                  "ITEMNO=WIN400 STDCOST=8.000000 RECENTCOST=8.439000 LASTCOST=8.439000 REPLCOST=8.250000"}));

    // Prices: DEFPLIST 1 updates the default list only, 0 the lists marked
    // UPDATED; each list keeps its currency and price unit, the line's own
    // list takes its new price and markup, another its own markup on the new
    // cost (MIX200's WHOLE, WIN400's EUROPE), converted once: EUR at
    // 1.1200000 (multiply) divides the USD figures.
    EXPECT_EQ(render(records("IC0480"), {"ITEMNO", "PRICELIST", "CURRENCY", "MARKUPCOST", "MARKUP", "UNITPRICE", "PRICEUNIT"}),
              (std::vector<std::string>{
                  "ITEMNO=ESP100 PRICELIST=EUROPE CURRENCY=EUR MARKUPCOST=250.000000 MARKUP=1.60000 UNITPRICE=400.000000 PRICEUNIT=EA",
                  "ITEMNO=ESP100 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=256.375000 MARKUP=1.80000 UNITPRICE=461.475000 PRICEUNIT=EA",
                  "ITEMNO=ESP100 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=250.000000 MARKUP=1.40000 UNITPRICE=350.000000 PRICEUNIT=EA",
                  "ITEMNO=KIT600 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=40.000000 MARKUP=1.80000 UNITPRICE=72.000000 PRICEUNIT=EA",
                  "ITEMNO=KIT600 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=40.000000 MARKUP=1.40000 UNITPRICE=56.000000 PRICEUNIT=EA",
                  "ITEMNO=MIX200 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=127.613000 MARKUP=1.40000 UNITPRICE=178.658000 PRICEUNIT=EA",
                  "ITEMNO=MIX200 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=127.613000 MARKUP=1.40000 UNITPRICE=178.658000 PRICEUNIT=EA",
                  "ITEMNO=TIL300 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=22.729000 MARKUP=1.80000 UNITPRICE=40.912000 PRICEUNIT=BOX",
                  "ITEMNO=TIL300 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=22.000000 MARKUP=1.40000 UNITPRICE=30.800000 PRICEUNIT=BOX",
                  "ITEMNO=WHI500 PRICELIST=EUROPE CURRENCY=EUR MARKUPCOST=18.500000 MARKUP=1.60000 UNITPRICE=29.600000 PRICEUNIT=BTL",
                  "ITEMNO=WHI500 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=18.923000 MARKUP=1.80000 UNITPRICE=34.061000 PRICEUNIT=BTL",
                  "ITEMNO=WHI500 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=18.500000 MARKUP=1.40000 UNITPRICE=25.900000 PRICEUNIT=BTL",
                  "ITEMNO=WIN400 PRICELIST=EUROPE CURRENCY=EUR MARKUPCOST=7.534821 MARKUP=1.60000 UNITPRICE=12.055000 PRICEUNIT=BTL",
                  "ITEMNO=WIN400 PRICELIST=RETAIL CURRENCY=USD MARKUPCOST=8.439000 MARKUP=1.50000 UNITPRICE=12.659000 PRICEUNIT=BTL",
                  "ITEMNO=WIN400 PRICELIST=WHOLE CURRENCY=USD MARKUPCOST=8.000000 MARKUP=1.40000 UNITPRICE=11.200000 PRICEUNIT=BTL"}));

    // One batch, one invoice per charge above 0, each with its own document
    // number (DLV600 bills two charges), one distribution on the account.
    const std::vector<FieldRecord> batches = records("AP0020", ft::equals("CNTBTCH", QString::number(done.summary.batch)));
    EXPECT_EQ(render(batches, {"BTCHDESC", "BTCHTYPE", "INVCTYPE", "CNTINVCENT", "AMTENTR"}),
              (std::vector<std::string>{"BTCHDESC=Sea freight from Rotterdam BTCHTYPE=3 INVCTYPE=1 CNTINVCENT=7 AMTENTR=609.238"}));
    EXPECT_EQ(render(records("AP0021"), {"IDVEND", "IDINVC", "INVCDESC", "AMTGROSDOC", "TEXTTRX", "SWSEPCHK", "SWREMIT"}),
              (std::vector<std::string>{
                  "IDVEND=CUS200 IDINVC=FB-A-DTY INVCDESC=Duty - FB-A AMTGROSDOC=121.100 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=DLV600 IDINVC=FB-A-DEL INVCDESC=Delivery - FB-A AMTGROSDOC=10.000 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=DLV600 IDINVC=FB-A-MSC INVCDESC=Misc. - FB-A AMTGROSDOC=7.500 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=EXC400 IDINVC=FB-A-EXC INVCDESC=Excise - FB-A AMTGROSDOC=305.735 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=FRT100 IDINVC=FB-A-FRT INVCDESC=Freight - FB-A AMTGROSDOC=130.000 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=INS300 IDINVC=FB-A-INS INVCDESC=Insure - FB-A AMTGROSDOC=19.903 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1",
                  "IDVEND=PRT500 IDINVC=FB-A-WRF INVCDESC=Warf - FB-A AMTGROSDOC=15.000 TEXTTRX=4 SWSEPCHK=1 SWREMIT=1"}));
    EXPECT_EQ(render(records("AP0022"), {"IDGLACCT", "AMTDIST"}),
              (std::vector<std::string>{"IDGLACCT=5100-000 AMTDIST=10.000", "IDGLACCT=5100-000 AMTDIST=121.100",
                                        "IDGLACCT=5100-000 AMTDIST=130.000", "IDGLACCT=5100-000 AMTDIST=15.000",
                                        "IDGLACCT=5100-000 AMTDIST=19.903", "IDGLACCT=5100-000 AMTDIST=305.735",
                                        "IDGLACCT=5100-000 AMTDIST=7.500"}));

    // The bill is posted; its lines carry their recent cost.
    EXPECT_EQ(render(records("LX0300", ft::equals("FREIGHTNO", "FB-A")), {"POSTED"}), (std::vector<std::string>{"POSTED=1"}));
    EXPECT_EQ(render(records("LX0302", ft::allOf({ft::equals("FREIGHTNO", "FB-A"), ft::equals("ITEMNO", "WIN400")})),
                     {"RECENTCOST"}),
              (std::vector<std::string>{"RECENTCOST=8.439000"}));

    // The summary names what was created; the status texts came in order.
    EXPECT_EQ(done.summary.orders.size(), 2);
    EXPECT_EQ(done.summary.costUpdates, 5);
    EXPECT_EQ(done.summary.priceUpdates, 7);
    EXPECT_EQ(done.summary.invoices.size(), 7);
    const QStringList expectedSteps = {"S:Receiving Purchase Orders", "D:PO1001", "S:Receiving Purchase Orders", "D:PO1002",
                                       "S:Creating IC Adjustments", "S:Creating IC Adjustment for Items", "D:ESP100"};
    EXPECT_EQ(progress.log.mid(0, expectedSteps.size()), expectedSteps);
    EXPECT_TRUE(progress.log.contains("S:Creating Misc. Invoice"));
    EXPECT_TRUE(progress.log.contains("D:Misc. - FB-A"));
    EXPECT_TRUE(progress.log.contains("D:WIN400 EUROPE EUR"));
    EXPECT_EQ(progress.log.back(), "D:");
}

// The first order's lines give no adjustment line (its only line closes a
// short order line with quantity 0): it gets none, the later order still
// gets its own.  Charges of 0 give no invoice even without a vendor.
TEST_F(Posting, OrderWithoutAdjustmentLinesIsSkippedAndZeroChargesGiveNoInvoice) {
    BillSpec b = billA();
    b.orders[0].lines = {b.orders[0].lines[3]};  // KIT600, quantity 0
    b.orders[0].values = {{"POVOLUME", "0.0000"}};
    b.orders[1].lines = {with(b.orders[1].lines[0], "ADDEXTNCST", "0")};  // WIN400, freight only
    b.orders[1].values = {{"POVOLUME", "0.0900"}};
    for (const char* f : {"WARFAMT", "DELIVAMT", "EXTRAAMT"}) b.header = with(b.header, f, "0");
    for (const char* f : {"INSURVEND", "WARFVEND", "DELIVEND", "MISCVEND"}) b.header = with(b.header, f, "");
    b.header = with(with(b.header, "TOTVOL", "0.09"), "FREIGHTAMT", "6");
    storeBill(b);
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    ASSERT_TRUE(done.posted) << (done.messages.isEmpty() ? std::string() : done.messages[0].text.toStdString());
    ASSERT_EQ(done.summary.orders.size(), 2);
    EXPECT_EQ(done.summary.orders[0].adjustment, QString());
    EXPECT_NE(done.summary.orders[1].adjustment, QString());
    EXPECT_EQ(render(records("IC0110"), {"ITEMNO", "EXTCOST"}), (std::vector<std::string>{"ITEMNO=WIN400 EXTCOST=21.000"}));
    EXPECT_EQ(render(records("AP0021"), {"IDVEND", "IDINVC", "AMTGROSDOC"}),
              (std::vector<std::string>{"IDVEND=CUS200 IDINVC=FB-A-DTY AMTGROSDOC=15.000",
                                        "IDVEND=EXC400 IDINVC=FB-A-EXC AMTGROSDOC=86.400",
                                        "IDVEND=FRT100 IDINVC=FB-A-FRT AMTGROSDOC=6.000"}));
    EXPECT_EQ(records("AP0020", ft::equals("BTCHDESC", "Sea freight from Rotterdam")).size(), 1u);
    // PO1001's line 4 was closed short by the bill.
    EXPECT_EQ(render(records("PO0630", ft::equals("PORHSEQ", orderKey("PO1001"))), {"PORLREV", "OQRECEIVED", "COMPLETION"}),
              (std::vector<std::string>{"PORLREV=1 OQRECEIVED=0.0000 COMPLETION=0", "PORLREV=2 OQRECEIVED=0.0000 COMPLETION=0",
                                        "PORLREV=3 OQRECEIVED=0.0000 COMPLETION=0", "PORLREV=4 OQRECEIVED=0.0000 COMPLETION=1"}));
}

// A bill carrying order lines 1 and 3 only: each reaches the receipt line of
// its own order line (walking by position would put line 3's quantity on
// line 2), and lines 2 and 4 receive nothing.
TEST_F(Posting, EachBillLineIsReceivedOnItsOwnOrderLine) {
    storeBill(freightOnlyBill(QStringLiteral("FB-F")));
    const PostingOutcome done = post(QStringLiteral("FB-F"));
    ASSERT_TRUE(done.posted) << (done.messages.isEmpty() ? std::string() : done.messages[0].text.toStdString());
    EXPECT_EQ(render(records("PO0630", ft::equals("PORHSEQ", orderKey("PO1001"))), {"PORLREV", "OQRECEIVED", "COMPLETION"}),
              (std::vector<std::string>{"PORLREV=1 OQRECEIVED=4.0000 COMPLETION=0", "PORLREV=2 OQRECEIVED=0.0000 COMPLETION=0",
                                        "PORLREV=3 OQRECEIVED=50.0000 COMPLETION=0", "PORLREV=4 OQRECEIVED=0.0000 COMPLETION=0"}));
    EXPECT_EQ(render(records("AP0021"), {"IDVEND", "IDINVC"}), (std::vector<std::string>{"IDVEND=FRT100 IDINVC=FB-F-FRT"}));
}

// Options 22, 24 and 26 (standard, replacement and average cost) instead of
// 23 and 25; and EUR under a divide rate (operation 2), which multiplies.
TEST_F(Posting, CostFieldsFollowTheOptionsAndDivideRatesMultiply) {
    ASSERT_EQ(lxadmin({"rate", "set", "DIR", "CO", "SP", "EUR", "20261210", "0.8928571", "--divide"}), 0);
    setOptions({{"UPDSTDCOST", "1"}, {"UPDRECENT", "0"}, {"UPDREPLCST", "1"}, {"UPDLASTCST", "0"}, {"UPDAVGCST", "1"}});
    BillSpec b = billA();
    b.orders.erase(b.orders.begin());
    b.orders[0].lines = {b.orders[0].lines[0]};  // WIN400
    b.orders[0].values = {{"POVOLUME", "0.0900"}};
    b.header = with(with(with(with(with(with(b.header, "TOTVOL", "0.09"), "FREIGHTDT", "20261212"), "WARFAMT", "1.5"),
                              "DELIVAMT", "0"), "EXTRAAMT", "0"), "FREIGHTAMT", "6");
    storeBill(b);
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    ASSERT_TRUE(done.posted) << (done.messages.isEmpty() ? std::string() : done.messages[0].text.toStdString());
    EXPECT_EQ(render(records("IC0290", ft::equals("ITEMNO", "WIN400")), {"STDCOST", "RECENTCOST", "LASTCOST", "AVGCOST", "REPLCOST"}),
              (std::vector<std::string>{"STDCOST=8.439000 RECENTCOST=8.000000 LASTCOST=8.000000 AVGCOST=8.439000 REPLCOST=8.439000"}));
    // EUROPE: 8.439 x 1.6 = 13.502, x 0.8928571 = 12.055; markup cost
    // 8.439 x 0.8928571 = 7.534821.
    EXPECT_EQ(render(records("IC0480", ft::equals("ITEMNO", "WIN400")), {"PRICELIST", "MARKUPCOST", "UNITPRICE"}),
              (std::vector<std::string>{"PRICELIST=EUROPE MARKUPCOST=7.534821 UNITPRICE=12.055000",
                                        "PRICELIST=RETAIL MARKUPCOST=8.439000 UNITPRICE=12.659000",
                                        "PRICELIST=WHOLE MARKUPCOST=8.000000 UNITPRICE=11.200000"}));
}

// Posting reads the price lists once for the whole bill, not once for each
// of its items: the price lists of items not on the bill add at most one
// row read each.
TEST_F(Posting, PriceListsAreReadOncePerPosting) {
    storeBill(billA());
    constexpr int kOtherLists = 400;
    {
        std::unique_ptr<kv::ui::KestavView> lists(link->OpenView(QStringLiteral("LX0303")));
        for (int i = 0; i < kOtherLists; ++i) {
            lists->Init();
            const QString item = QStringLiteral("OTHER%1").arg(i, 4, 10, QLatin1Char('0'));
            for (const auto& [field, value] : Values{{"ITEMNO", item}, {"FMTITEMNO", item}, {"PRICELIST", "RETAIL"},
                                                     {"CURRENCY", "USD"}, {"DEFPRLST", "1"}, {"UPDATED", "1"}})
                lists->fields()->Item(field)->setValue(value);
            lists->Insert();  // throws when refused
        }
        lists->Post();
    }
    ASSERT_GT(records("LX0303").size(), size_t(kOtherLists));
    const uint64_t before = kv::storage::browsedRows(link->link());
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    ASSERT_TRUE(done.posted) << (done.messages.isEmpty() ? std::string() : done.messages[0].text.toStdString());
    const uint64_t read = kv::storage::browsedRows(link->link()) - before;
    EXPECT_LT(read, uint64_t(2 * kOtherLists)) << "one pass per item of the bill reads " << 6 * kOtherLists;
    // The bill's own items still had their prices written (as in the test above).
    EXPECT_EQ(render(records("IC0480", ft::equals("ITEMNO", "WIN400") + QStringLiteral(" AND ") +
                                           ft::equals("PRICELIST", "RETAIL")),
                     {"MARKUPCOST", "UNITPRICE"}),
              (std::vector<std::string>{"MARKUPCOST=8.439000 UNITPRICE=12.659000"}));
}

// Posted once, a bill is refused the second time and nothing is doubled.
TEST_F(Posting, PostedBillIsRefusedTheSecondTime) {
    storeBill(freightOnlyBill(QStringLiteral("FB-F")));
    ASSERT_TRUE(post(QStringLiteral("FB-F")).posted);
    const std::vector<std::string> before = state();
    const PostingOutcome again = post(QStringLiteral("FB-F"));
    EXPECT_FALSE(again.posted);
    ASSERT_EQ(again.messages.size(), 1);
    EXPECT_EQ(again.messages[0].text, "Freight bill FB-F has been posted already; it cannot be posted again.");
    EXPECT_EQ(state(), before);
}

// A line that carries no charges (the bill still adds up with it).
Values zeroCharges(Values line) {
    for (const char* f : {"TOTALFRGHT", "ADDEXTNCST", "TOTALDUTY", "TOTALINSUR", "TOTALETAX", "VOLUME"})
        line = with(line, f, "0");
    return line;
}

// A refusal before posting: the bill as changed, and the messages expected
// (all checks run, so a bill with two faults gets both).
struct Refusal {
    const char* name;
    std::function<void(BillSpec&, Posting&)> change;
    QStringList messages;
};

class PostingRefusal : public Posting, public ::testing::WithParamInterface<int> {};

const std::vector<Refusal>& refusals() {
    static const std::vector<Refusal> table = {
        {"BlankFreightVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "FRGHTVEND", ""); },
         {"Incorrect Procedure. Freight vendor cannot be blank when there is freight amount."}},
        {"BlankDutyVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "DUTYVEND", ""); },
         {"Incorrect Procedure. Duty vendor cannot be blank when there is duty amount."}},
        {"BlankInsuranceVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "INSURVEND", ""); },
         {"Incorrect Procedure. Insurance vendor cannot be blank when there is insurance amount."}},
        {"BlankExciseVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "EXCISEVEND", ""); },
         {"Incorrect Procedure. Excise tax vendor cannot be blank when there is excise tax amount."}},
        {"BlankWarfVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "WARFVEND", ""); },
         {"Incorrect Procedure. Warf vendor cannot be blank when there is Warf amount."}},
        {"BlankDeliveryVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "DELIVEND", ""); },
         {"Incorrect Procedure. Delivery vendor cannot be blank when there is delivery amount."}},
        {"BlankMiscVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "MISCVEND", ""); },
         {"Incorrect Procedure. Miscellaneous vendor cannot be blank when there is miscellaneous amount."}},
        {"InactiveVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "INSURVEND", "OLD900"); },
         {"Vendor OLD900, who bills the insurance of freight bill FB-A, is inactive in payables. Choose an active "
          "vendor or make the vendor active."}},
        {"UnknownVendor", [](BillSpec& b, Posting&) { b.header = with(b.header, "WARFVEND", "NOSUCH"); },
         {"Vendor NOSUCH, who bills the wharfage of freight bill FB-A, does not exist in payables. Choose an "
          "existing vendor."}},
        {"NoFreightAmount", [](BillSpec& b, Posting&) { b.header = with(b.header, "FREIGHTAMT", "0"); },
         {"Freight Amount is not valid: it may not be negative, and a freight amount, total volume or total weight "
          "must be greater than zero.",
          "Freight bill FB-A does not add up: its lines carry 130.000 of freight, the bill 0.000. Open the bill and "
          "press Refresh, then post again."}},
        {"BlankAccountAndVolumeDiffers",
         [](BillSpec& b, Posting& p) {
             p.setOptions({{"ACCOUNT", ""}});
             b.header = with(b.header, "TOTVOL", "2.5677");
         },
         {"No account for invoice distributions and adjustment lines is set in the landed-cost options. Set it in "
          "the options before posting.",
          "The total volume of the bill differs from the sum of the volumes of its purchase orders. Press Refresh, "
          "then post again.",
          "Freight bill FB-A does not add up: the bill's total volume is 2.5677, its lines' 2.5676. Open the bill "
          "and press Refresh, then post again."}},
        {"WeightDiffers",
         [](BillSpec& b, Posting&) { b.header = with(with(b.header, "DISTTYPE", "1"), "TOTWGT", "12.5"); },
         {"The total weight of the bill differs from the sum of the weights of its purchase orders. Press Refresh, "
          "then post again.",
          "Freight bill FB-A does not add up: the bill's total weight is 12.5000, its lines' 0.0000. Open the bill "
          "and press Refresh, then post again."}},
        // The figures were changed after they were computed: a freight
        // amount saved without its lines, an order total that is not its
        // lines', and a bill total that is not its orders'.
        {"DoesNotAddUp",
         [](BillSpec& b, Posting&) {
             b.header = with(with(b.header, "FREIGHTAMT", "131"), "ALLPOAMT", "1");
             b.orders[1].values.push_back({"PODUTY", "24.5"});
         },
         {"Freight bill FB-A does not add up: purchase order PO1002 carries a duty of 24.500, its lines 24.600; "
          "its lines carry 130.000 of freight, the bill 131.000; the bill's all-order amount is 1.000, its orders' "
          "609.238. Open the bill and press Refresh, then post again."}},
        {"OrderLineNoLongerOutstanding",
         [](BillSpec& b, Posting&) {
             b.orders.push_back({QStringLiteral("PO1004"), {}, {zeroCharges(b.orders[0].lines[0])}});
         },
         {"Line 1 of purchase order PO1004 is no longer outstanding (it was completed or removed since the bill "
          "was entered). Take the line off the bill before posting."}},
        // A bill entered for 10 posted after the order line was cut to 9,
        // and a line entered at a cost the order no longer has.
        {"ReceivesMoreThanOutstandingAndCostChanged",
         [](BillSpec&, Posting& p) {
             p.changeOrderLine(QStringLiteral("PO1001"), 1, {{"OQORDERED", "9"}});
             p.changeOrderLine(QStringLiteral("PO1001"), 2, {{"UNITCOST", "121"}});
         },
         {"Line 1 of purchase order PO1001 receives 10.0000, but only 9.0000 is still outstanding on the order (it "
          "was received or cut since the bill was entered). Lower the line's quantity to at most 9.0000 before "
          "posting.",
          "Line 2 of purchase order PO1001 was entered at a unit cost of 120.000, and the order now says 121.000. "
          "Remove the order from the bill and load it again, so that its costs are computed from the order as it "
          "is."}},
    };
    return table;
}

TEST_P(PostingRefusal, WritesNothingAndSaysWhy) {
    const Refusal& r = refusals()[size_t(GetParam())];
    BillSpec b = billA();
    ASSERT_NO_FATAL_FAILURE(r.change(b, *this));
    storeBill(b);
    const std::vector<std::string> before = state();
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    EXPECT_FALSE(done.posted);
    QStringList texts;
    for (const PostingMessage& m : done.messages) texts << m.text;
    EXPECT_EQ(texts, r.messages);
    EXPECT_EQ(state(), before);
    EXPECT_TRUE(progress.log.isEmpty()) << "posting started";
    // The same messages wait on the session's error list for the UI.
    const QVariantList errors = session->Errors();
    ASSERT_EQ(errors.size(), r.messages.size());
    for (int i = 0; i < errors.size(); ++i) {
        EXPECT_EQ(errors[i].toMap().value("Text").toString(), r.messages[i]);
        EXPECT_EQ(errors[i].toMap().value("Severity").toInt(), 3);
    }
}

INSTANTIATE_TEST_SUITE_P(Each, PostingRefusal, ::testing::Range(0, int(refusals().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(refusals()[size_t(i.param)].name); });

// A failure half way (the adjustment of a line whose item is not kept at its
// location is refused after the receipts were written) rolls everything back.
TEST_F(Posting, FailureHalfWayRollsEverythingBack) {
    BillSpec b = billA();
    b.orders[1].lines[1] = with(b.orders[1].lines[1], "LOCATION", "WH9");
    storeBill(b);
    const std::vector<std::string> before = state();
    const PostingOutcome done = post(QStringLiteral("FB-A"));
    EXPECT_FALSE(done.posted);
    ASSERT_FALSE(done.messages.isEmpty());
    EXPECT_TRUE(done.messages[0].text.startsWith("Posting of freight bill FB-A stopped and nothing was posted: "))
        << done.messages[0].text.toStdString();
    EXPECT_TRUE(progress.log.contains("S:Creating IC Adjustment for Items"));  // it got that far
    EXPECT_EQ(state(), before);
    // Once the line is mended the bill posts.
    std::unique_ptr<kv::ui::KestavView> lines(link->OpenView("LX0302"));
    lines->fields()->Item("FREIGHTNO")->setValue("FB-A");
    lines->fields()->Item("PONUMBER")->setValue("PO1002");
    lines->fields()->Item("LINENO")->setValue("2");
    ASSERT_TRUE(lines->Read());
    lines->fields()->Item("LOCATION")->setValue("WH1");
    lines->Update();
    lines->Post();
    EXPECT_TRUE(post(QStringLiteral("FB-A")).posted);
}

}  // namespace
}  // namespace posttest
