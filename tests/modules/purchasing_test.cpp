// The purchasing module's views as the freight bill posting drives them:
// loading a receipt from an order, storing it and seeing the order lines'
// received quantities and completion; the open-order finder filter; the
// compositions of every view; and the refusals, each leaving the tables as
// they were.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "kestav/db.h"
#include "po_data.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

// The status every refusal case expects, other than not-found and duplicate key.
constexpr int16_t kInvalid = 1140;

// An order line at location WH1 in boxes; the conversion defaults to 1, and the A line of PO1 uses
// 12, so its 10 boxes load as 120 stocking units.
po::OrderLineValues line(const char* item, const char* qty, const char* cost, const char* conversion = "1") {
    po::OrderLineValues l;
    l.item = item;
    l.location = "WH1";
    l.description = std::string("Item ") + item;
    l.unit = "BOX";
    l.conversion = conversion;
    l.quantity = qty;
    l.unitCost = cost;
    return l;
}

// Only the number and vendor, so the CreateOrder refusal cases can leave either blank; order()
// fills the rest of the header.
po::OrderHeaderValues header(const char* number, const char* vendor) {
    po::OrderHeaderValues h;
    h.number = number;
    h.vendor = vendor;
    return h;
}

// Counts the stored records of a view that satisfy a filter, through an
// instance of its own without pending changes.
int count(KvSession* s, const char* viewId, const char* filter = "") {
    View v(s, viewId, 1 << 7);
    // Starts at -1 so a count that fails to write is not read as zero.
    int32_t n = -1;
    EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>(filter), &n));
    return n;
}

// Every record a view reaches from its first, one line each, as "F1 F2 ...".
std::string listAll(View& v, const std::vector<std::string>& fields, const char* filter = "") {
    std::string out;
    // Init first: a browse of pending changes starts at the record's own key.
    v.op(KV_OP_INIT);
    // An empty filter reaches every record; a view with nothing to fetch gives an empty string.
    EXPECT_EQ(0, v.browse(filter));
    while (v.op(KV_OP_FETCH) == 0) {
        std::string row;
        // Fields are joined by single spaces, with no leading space before the first.
        for (const std::string& f : fields) row += (row.empty() ? "" : " ") + v.get(f);
        out += row + "\n";
    }
    return out;
}

// The order views composed as the freight bill screen composes them.
struct Orders {
    View header, lines;
    explicit Orders(KvSession* s) : header(s, "PO0620"), lines(s, "PO0630") {
        // Slot one is left empty, which the composed-IDs test reads back as ""; the lines go in
        // the second slot.
        EXPECT_EQ(0, header.compose({nullptr, &lines}));
        EXPECT_EQ(0, lines.compose({&header}));
    }
    // The order's lines as "ITEM received outstanding stocking-outstanding complete".
    std::string state(const std::string& number) {
        // Index 1 lets the header be read by order number alone.
        EXPECT_EQ(0, header.op(KV_OP_ORDER, 0, 1));
        header.put("PONUMBER", number);
        EXPECT_EQ(0, header.op(KV_OP_READ)) << number;
        // The lines listed are only those of the order just read: the PC0 and PC1 orders show
        // their own two lines although PO1 is also stored.
        return "complete " + header.get("ISCOMPLETE") + "\n" +
               listAll(lines, {"ITEMNO", "OQRECEIVED", "OQOUTSTAND", "SQOUTSTAND", "COMPLETION"});
    }
};

// The receipt views, opened and composed as the posting composes them.
struct Receipt {
    View rcph, rcpl, pla, rcpv, rcpa, proc, rcpo, rcpc, pat, lcmt, vopt, aopt;
    explicit Receipt(KvSession* s)
        : rcph(s, "PO0700"), rcpl(s, "PO0710"), pla(s, "PO0695"), rcpv(s, "PO0718"), rcpa(s, "PO0714"),
          proc(s, "PO0699"), rcpo(s, "PO0705"), rcpc(s, "PO0703"), pat(s, "PO0696"), lcmt(s, "PO0717"),
          vopt(s, "PO0721"), aopt(s, "PO0719") {}

    // The compose table of the posting: each view with its list.
    std::map<std::string, int16_t> composeAll() {
        // A braced list is evaluated left to right, so the views are composed in the order
        // written; the map then sorts the statuses by view ID.
        return {
            {"PO0700", rcph.compose({&pla, &rcpl, &rcpv, &rcpa, &proc, &rcpo, &rcpc, &pat})},
            {"PO0710", rcpl.compose({&rcph, &pla, &proc, nullptr, nullptr, &lcmt})},
            {"PO0695", pla.compose({&rcph, &rcpl})},
            {"PO0718", rcpv.compose({&rcph, &rcpa, &proc, &vopt})},
            {"PO0714", rcpa.compose({&rcpv, &proc, &rcph, nullptr, nullptr, &aopt, &pat})},
            {"PO0699", proc.compose({&rcph, &pla, &rcpl, &rcpa, &rcpv, &rcpo, &pat})},
            {"PO0705", rcpo.compose({&rcph, &proc})},
            {"PO0703", rcpc.compose({&rcph})},
            {"PO0696", pat.compose({&rcpa, &rcpv, &rcph, &proc, nullptr})},
            {"PO0717", lcmt.compose({&rcpl})},
            {"PO0721", vopt.compose({&rcpv})},
            {"PO0719", aopt.compose({&rcpa})},
        };
    }

    // Puts the function and the command on the process view, then runs it; the tests use command 4
    // to load, 10 to total, and 2 with function 17010 after the insert.
    int16_t process(const char* code, const char* function = "0") {
        proc.put("FUNCTION", function, false);
        proc.put("PROCESSCMD", code, false);
        return proc.op(KV_OP_PROCESS);
    }
    // A new receipt for the order, loaded with its open lines (process 4);
    // its key the next one, or the one given.
    int16_t load(const std::string& order, const char* key = nullptr) {
        // Back to index 0 and a zero key, so Init gives the next receipt key; a given key replaces
        // it after Init, as the third receipt of the completed-line test does with 7.
        rcph.op(KV_OP_ORDER, 0, 0);
        rcph.put("RCPHSEQ", "0", false);
        rcph.op(KV_OP_INIT);
        if (key) rcph.put("RCPHSEQ", key, false);
        // The vendor is always V100, the vendor of every order created here; the vendor refusal
        // case replaces it after loading.
        rcph.put("VDCODE", "V100");
        rcph.put("PONUMBER", order);
        proc.put("PONUMBER", order);
        return process("4");
    }
    // Each pending line in turn receives the given quantity and completion flag.
    void receive(const std::vector<std::pair<const char*, const char*>>& quantities) {
        // Init first so the browse starts at the first pending line; pairs are applied in line
        // order as quantity and completion flag, and lines beyond the pairs keep what loading gave
        // them.
        rcpl.op(KV_OP_INIT);
        ASSERT_EQ(0, rcpl.browse(""));
        for (auto [qty, complete] : quantities) {
            ASSERT_EQ(0, rcpl.op(KV_OP_FETCH));
            ASSERT_EQ(0, rcpl.put("RQRECEIVED", qty));
            ASSERT_EQ(0, rcpl.put("COMPLETION", complete));
            ASSERT_EQ(0, rcpl.op(KV_OP_UPDATE));
        }
    }
    // Total, insert, then the after-receipt step, as the posting does.
    int16_t store() {
        // Totals first: for PO1 with 10 and 4 received, 2 lines, 14 units and 10 × 2.5 + 4 × 7.25
        // = 54 extended cost; the first nonzero status stops the sequence, so nothing is inserted
        // after a failed total.
        int16_t s = process("10");
        if (s != 0) return s;
        s = rcph.op(KV_OP_INSERT);
        if (s != 0) return s;
        return process("2", "17010");
    }
};

class PurchasingTest : public ::testing::Test {
protected:
    TempSite site{false};
    // Declared after site, so the site already exists when its session is taken.
    KvSession* session = site.session();

    void SetUp() override {
        // PO1 exists in every test, so the CreateOrder refusal cases expect exactly one header and
        // two lines afterwards.
        ASSERT_EQ(0, po::createPurchasingTables(session->companyLink));
        // PO1: 10 boxes of A (12 each) and 4 of B.
        order("PO1", {line("A", "10", "2.500", "12"), line("B", "4", "7.250")});
    }

    // Creates an order for V100 of the given type and hold state and returns its key; any message
    // raised by the creation fails the test.
    int64_t order(const std::string& number, std::vector<po::OrderLineValues> lines, const char* type = "1",
                  bool onHold = false) {
        po::OrderHeaderValues h;
        h.number = number;
        h.vendor = "V100";
        h.vendorName = "Vendor 100";
        h.type = type;
        h.onHold = onHold;
        int64_t key = 0;
        EXPECT_EQ(0, po::createOrder(session->companyLink, h, lines, &key)) << number;
        EXPECT_EQ(std::vector<std::string>{}, TempSite::takeMessages(session));
        return key;
    }
};

TEST_F(PurchasingTest, LoadingAReceiptCopiesTheOpenLinesWithWhatIsOutstanding) {
    Receipt r(session);
    r.composeAll();
    ASSERT_EQ(0, r.load("PO1"));
    // A loads 10 boxes at 12 as 120 stocking units and 10 × 2.500 = 25.000; B loads 4 at 1 and 4 ×
    // 7.250 = 29.000; both start with completion 0.
    EXPECT_EQ("1 1 A WH1 BOX 12.000000 10.0000 120.0000 2.500 25.000 0\n"
              "1 2 B WH1 BOX 1.000000 4.0000 4.0000 7.250 29.000 0\n",
              listAll(r.rcpl, {"PORHSEQ", "PORLREV", "ITEMNO", "LOCATION", "RCPUNIT", "CONVERSION", "RQRECEIVED",
                               "SQRECEIVED", "UNITCOST", "EXTENDED", "COMPLETION"}));
    // PO1 was the first order created, so its key is 1; the process view counts the two loaded
    // lines.
    EXPECT_EQ("V100 1 2", r.rcph.get("VDCODE") + " " + r.rcph.get("PORHSEQ") + " " + r.proc.get("LINES"));
    EXPECT_EQ(0, count(session, "PO0710")) << "loaded lines stay pending until the receipt is stored";
}

TEST_F(PurchasingTest, StoringAReceiptRaisesTheOrderLinesAndCompletesTheOrder) {
    Receipt r(session);
    r.composeAll();
    ASSERT_EQ(0, r.load("PO1"));
    r.receive({{"10", "0"}, {"4", "0"}});
    ASSERT_EQ(0, r.store()) << ::testing::PrintToString(TempSite::takeMessages(session));
    EXPECT_EQ("2 14.0000 54.000 0.000 54.000",
              r.rcph.get("LINES") + " " + r.rcph.get("QTYRECVD") + " " + r.rcph.get("EXTCOST") + " " +
                  r.rcph.get("ADDCOST") + " " + r.rcph.get("TOTCOST"));
    EXPECT_EQ(1, count(session, "PO0700"));
    EXPECT_EQ(2, count(session, "PO0710"));

    Orders o(session);
    EXPECT_EQ("complete 1\n"
              "A 10.0000 0.0000 0.0000 1\n"
              "B 4.0000 0.0000 0.0000 1\n",
              o.state("PO1"));
    // The order records the number of the receipt just stored; the first receipt of a test is
    // RC00000001.
    EXPECT_EQ(r.rcph.get("RCPNUMBER"), o.header.get("LASTRCPNO"));
    EXPECT_EQ("RC00000001", o.header.get("LASTRCPNO"));
    EXPECT_EQ("20261213", o.header.get("LASTRCPDT"));

    // What the posting reads back from the stored lines.
    EXPECT_EQ("A 120.0000 0.000\nB 4.0000 0.000\n", listAll(r.rcpl, {"ITEMNO", "SQRECEIVED", "EXTADDCOST"}));
}

TEST_F(PurchasingTest, APartlyReceivedLineStaysOpenUnlessItsReceiptLineCompletesIt) {
    // A receives 6 of 10 in both cases, leaving 4 boxes or 4 × 12 = 48 stocking units outstanding;
    // the order completes only when A's receipt line sets completion to 1.
    struct Case {
        const char* completeA;
        const char* expected;
    } cases[] = {
        {"0", "complete 0\nA 6.0000 4.0000 48.0000 0\nB 4.0000 0.0000 0.0000 1\n"},
        {"1", "complete 1\nA 6.0000 4.0000 48.0000 1\nB 4.0000 0.0000 0.0000 1\n"},
    };
    for (const Case& c : cases) {
        // Each case creates its own order, PC0 or PC1, so the cases do not share PO1's received
        // quantities.
        const std::string number = std::string("PC") + c.completeA;
        order(number, {line("A", "10", "2.500", "12"), line("B", "4", "7.250")});
        Receipt r(session);
        r.composeAll();
        ASSERT_EQ(0, r.load(number));
        r.receive({{"6", c.completeA}, {"4", "0"}});
        ASSERT_EQ(0, r.store()) << ::testing::PrintToString(TempSite::takeMessages(session));
        Orders o(session);
        EXPECT_EQ(c.expected, o.state(number)) << "completion flag " << c.completeA;
    }
}

TEST_F(PurchasingTest, ASecondReceiptTakesWhatTheFirstLeftOpen) {
    Receipt first(session);
    first.composeAll();
    ASSERT_EQ(0, first.load("PO1"));
    first.receive({{"6", "0"}, {"4", "0"}});
    ASSERT_EQ(0, first.store());

    Receipt second(session);
    second.composeAll();
    ASSERT_EQ(0, second.load("PO1"));
    // B was completed by the first receipt and is not loaded again; A loads with the 4 left open,
    // under receipt key 2.
    EXPECT_EQ("2 A 4.0000\n", listAll(second.rcpl, {"RCPHSEQ", "ITEMNO", "RQRECEIVED"}));
    ASSERT_EQ(0, second.store());
    Orders o(session);
    EXPECT_EQ("complete 1\nA 10.0000 0.0000 0.0000 1\nB 4.0000 0.0000 0.0000 1\n", o.state("PO1"));
    EXPECT_EQ("RC00000002", o.header.get("LASTRCPNO"));
}

TEST_F(PurchasingTest, TheFinderFilterOffersOnlyOpenReceivableOrdersNotOnHold) {
    order("T4", {line("A", "1", "1")}, "4");
    order("T2", {line("A", "1", "1")}, "2");
    order("HOLD", {line("A", "1", "1")}, "1", true);
    order("DONE", {line("A", "1", "1")}, "1");
    Receipt r(session);
    r.composeAll();
    // Stored with the quantities loading gave it, so DONE's only line is received in full and the
    // order is complete.
    ASSERT_EQ(0, r.load("DONE"));
    ASSERT_EQ(0, r.store());

    View finder(session, "PO0620");
    ASSERT_EQ(0, finder.op(KV_OP_ORDER, 0, 1));
    // T2's type, HOLD's hold and DONE's completion leave only PO1 and T4 in the finder.
    EXPECT_EQ("PO1 V100 20261213\nT4 V100 20261213\n",
              listAll(finder, {"PONUMBER", "VDCODE", "DATE"},
                      "(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")"));
}

TEST_F(PurchasingTest, EveryViewComposesAsThePostingComposesIt) {
    Orders o(session);  // composes PO0620 with [none, PO0630] and PO0630 with [PO0620]
    EXPECT_EQ(std::vector<std::string>{}, TempSite::takeMessages(session));
    Receipt r(session);
    // Each status is reported with its view ID, so a failing compose names its view.
    for (auto [id, status] : r.composeAll()) EXPECT_EQ(0, status) << id;
    EXPECT_EQ(std::vector<std::string>{}, TempSite::takeMessages(session));

    // The composed view IDs (op 2) list the slots in the table's order.
    struct Ids {
        const char* viewId;
        std::vector<std::string> ids;
    } tables[] = {
        {"PO0620", {"", "PO0630"}},
        {"PO0630", {"PO0620"}},
        {"PO0700", {"PO0695", "PO0710", "PO0718", "PO0714", "PO0699", "PO0705", "PO0703", "PO0696"}},
        {"PO0710", {"PO0700", "PO0695", "PO0699", "", "", "PO0717"}},
        {"PO0699", {"PO0700", "PO0695", "PO0710", "PO0714", "PO0718", "PO0705", "PO0696"}},
        {"PO0714", {"PO0718", "PO0699", "PO0700", "", "", "PO0719", "PO0696"}},
        {"PO0696", {"PO0714", "PO0718", "PO0700", "PO0699", ""}},
    };
    for (const Ids& t : tables) {
        View v(session, t.viewId);
        // Room for eight IDs of seven bytes each; PO0700's list of eight is the longest asked for
        // here.
        char out[7 * 8] = {};
        int16_t n = 0;
        ASSERT_EQ(0, v.op(KV_OP_COMPOSED_IDS, 0, 0, out, &n));
        std::vector<std::string> ids;
        // Each ID is read as a NUL-terminated string at its own seven-byte offset; an empty slot
        // gives "".
        for (int i = 0; i < n; ++i) ids.emplace_back(out + 7 * i);
        EXPECT_EQ(t.ids, ids) << t.viewId;
    }
}

TEST_F(PurchasingTest, ADetailRecordFollowsItsReceiptAndNeedsItStored) {
    Receipt r(session);
    r.composeAll();
    ASSERT_EQ(0, r.load("PO1"));
    const std::string key = r.rcph.get("RCPHSEQ");
    r.rcpc.op(KV_OP_INIT);
    r.rcpc.put("RCPHSEQ", key);
    r.rcpc.put("COMMENTNO", "1");
    r.rcpc.put("COMMENT", "Two boxes dented");
    // A comment is refused while its receipt is only loaded; after the store the same insert
    // succeeds under receipt key 1.
    EXPECT_EQ(KV_NOT_FOUND, r.rcpc.op(KV_OP_INSERT));
    EXPECT_EQ(std::vector<int>{4019}, TempSite::takeNumbers(session));
    ASSERT_EQ(0, r.store());
    r.rcpc.op(KV_OP_INIT);
    r.rcpc.put("RCPHSEQ", key);
    r.rcpc.put("COMMENTNO", "1");
    r.rcpc.put("COMMENT", "Two boxes dented");
    EXPECT_EQ(0, r.rcpc.op(KV_OP_INSERT));
    EXPECT_EQ(1, count(session, "PO0703", "RCPHSEQ = 1"));
}

// Refusals of the receipt process and of storing a receipt: each raises its
// message, answers its status and stores nothing.
TEST_F(PurchasingTest, RefusalsLeaveTheTablesAsTheyWere) {
    // The on-hold order that the hold case loads; the other cases use PO1 or orders that do not
    // exist.
    order("HOLD", {line("A", "1", "1")}, "1", true);
    struct Case {
        const char* name;
        int16_t (*run)(Receipt&);  // answers the refused operation's status
        int16_t status;
        int message;
    } cases[] = {
        {"unknown order", [](Receipt& r) { return r.load("NOPE"); }, KV_NOT_FOUND, 4002},
        {"order on hold", [](Receipt& r) { return r.load("HOLD"); }, kInvalid, 4003},
        {"blank order", [](Receipt& r) { return r.load(""); }, kInvalid, 4001},
        {"unknown process code",
         [](Receipt& r) {
             r.load("PO1");
             return r.process("7");
         },
         kInvalid, 4007},
        {"unknown function",
         [](Receipt& r) {
             r.load("PO1");
             return r.process("2", "1");
         },
         kInvalid, 4008},
        {"after-receipt step before the insert",
         [](Receipt& r) {
             r.load("PO1");
             return r.process("2", "17010");
         },
         kInvalid, 4009},
        {"receipt without lines",
         [](Receipt& r) {
             // No load, so the header is inserted with no lines at all.
             r.rcph.put("RCPHSEQ", "0", false);
             r.rcph.op(KV_OP_INIT);
             r.rcph.put("PONUMBER", "PO1");
             return r.rcph.op(KV_OP_INSERT);
         },
         kInvalid, 4010},
        {"vendor of another order",
         [](Receipt& r) {
             r.load("PO1");
             r.rcph.put("VDCODE", "V999");
             return r.rcph.op(KV_OP_INSERT);
         },
         kInvalid, 4011},
        {"negative quantity",
         [](Receipt& r) {
             r.load("PO1");
             r.rcpl.op(KV_OP_INIT);
             r.rcpl.browse("");
             r.rcpl.op(KV_OP_FETCH);
             r.rcpl.put("RQRECEIVED", "-1");
             return r.rcpl.op(KV_OP_UPDATE);
         },
         kInvalid, 4017},
    };
    for (const Case& c : cases) {
        // A fresh receipt per case, with composition messages dropped, so each case's numbers are
        // its own.
        Receipt r(session);
        r.composeAll();
        TempSite::takeMessages(session);
        EXPECT_EQ(c.status, c.run(r)) << c.name;
        const std::vector<int> numbers = TempSite::takeNumbers(session);
        EXPECT_FALSE(numbers.empty()) << c.name;
        if (!numbers.empty()) {
            // Only the last number is compared, so a refusal may raise other messages first; the
            // guard keeps back() off an empty list.
            EXPECT_EQ(c.message, numbers.back()) << c.name;
        }
        EXPECT_EQ(0, count(session, "PO0700")) << c.name;
        EXPECT_EQ(0, count(session, "PO0710")) << c.name;
        // No received quantity may reach an order line, besides no stored receipt or receipt line.
        EXPECT_EQ(0, count(session, "PO0630", "OQRECEIVED > 0")) << c.name;
    }
}

// Two receipts loaded from the same open line: the second, stored after the
// first completed the line, is refused whole.  Loaded at once, both read the
// same next key: the second is refused for it first (its number was taken),
// and with a number of its own for the completed line.
TEST_F(PurchasingTest, AReceiptForACompletedLineIsRefusedWhole) {
    Receipt first(session), second(session), third(session);
    first.composeAll();
    second.composeAll();
    third.composeAll();
    ASSERT_EQ(0, first.load("PO1"));
    ASSERT_EQ(0, second.load("PO1"));
    ASSERT_EQ(0, third.load("PO1", "7"));
    ASSERT_EQ(0, first.store());
    TempSite::takeMessages(session);
    // Only the insert's status is compared; a failed total gives -1, which fails the check.
    EXPECT_EQ(KV_DUPLICATE_KEY, second.process("10") == 0 ? second.rcph.op(KV_OP_INSERT) : -1);
    EXPECT_EQ(std::vector<int>{KV_DUPLICATE_KEY}, TempSite::takeNumbers(session));
    // The third receipt has a key of its own, 7, so it passes the key check and is refused for the
    // line the first receipt completed.
    EXPECT_EQ(kInvalid, third.process("10") == 0 ? third.rcph.op(KV_OP_INSERT) : -1);
    EXPECT_EQ(std::vector<int>{4016}, TempSite::takeNumbers(session));
    EXPECT_EQ(1, count(session, "PO0700"));
    EXPECT_EQ(2, count(session, "PO0710"));
    Orders o(session);
    EXPECT_EQ("complete 1\nA 10.0000 0.0000 0.0000 1\nB 4.0000 0.0000 0.0000 1\n", o.state("PO1"));
}

TEST_F(PurchasingTest, AStoredReceiptKeepsWhatItDidToTheOrder) {
    Receipt r(session);
    r.composeAll();
    ASSERT_EQ(0, r.load("PO1"));
    r.receive({{"6", "0"}, {"4", "0"}});
    ASSERT_EQ(0, r.store());
    Orders o(session);
    const std::string before = o.state("PO1");

    // A changed quantity is refused when the receipt is updated.
    r.rcpl.op(KV_OP_INIT);
    ASSERT_EQ(0, r.rcpl.browse(""));
    ASSERT_EQ(0, r.rcpl.op(KV_OP_FETCH));
    ASSERT_EQ(0, r.rcpl.put("RQRECEIVED", "7"));
    ASSERT_EQ(0, r.rcpl.op(KV_OP_UPDATE));
    TempSite::takeMessages(session);
    // The line's update is accepted while pending; the changed quantity is refused when the stored
    // receipt itself is updated.
    EXPECT_EQ(kInvalid, r.rcph.op(KV_OP_UPDATE));
    EXPECT_EQ(std::vector<int>{4013}, TempSite::takeNumbers(session));

    // The receipt is not deleted.
    EXPECT_EQ(kInvalid, r.rcph.op(KV_OP_DELETE));
    EXPECT_EQ(std::vector<int>{4012}, TempSite::takeNumbers(session));
    EXPECT_EQ(1, count(session, "PO0700"));
    EXPECT_EQ(2, count(session, "PO0710"));
    // Neither refusal changed the order's received or outstanding quantities.
    EXPECT_EQ(before, o.state("PO1"));

    // Lines are stored only with their receipt.
    r.rcpl.op(KV_OP_CANCEL);
    ASSERT_EQ(0, r.load("PO1"));
    EXPECT_EQ(kInvalid, r.rcpl.op(KV_OP_POST));
    EXPECT_EQ(std::vector<int>{4014}, TempSite::takeNumbers(session));
    EXPECT_EQ(2, count(session, "PO0710"));
}

TEST_F(PurchasingTest, CreateOrderRefusesWhatItCannotStoreExactly) {
    struct Case {
        const char* name;
        po::OrderHeaderValues header;
        std::vector<po::OrderLineValues> lines;
        int16_t status;
        int message;
    } cases[] = {
        {"existing number", header("PO1", "V100"), {line("A", "1", "1")}, KV_DUPLICATE_KEY, 4023},
        {"no number", header("", "V100"), {line("A", "1", "1")}, kInvalid, 4001},
        {"no vendor", header("PO9", ""), {line("A", "1", "1")}, kInvalid, 4018},
        {"no lines", header("PO9", "V100"), {}, kInvalid, 4024},
        {"cost with four decimals", header("PO9", "V100"), {line("A", "1", "1.2345")}, kInvalid, 4025},
        {"no item", header("PO9", "V100"), {line("", "1", "1")}, kInvalid, 4020},
        {"zero conversion", header("PO9", "V100"), {line("A", "1", "1", "0")}, kInvalid, 4021},
    };
    for (const Case& c : cases) {
        // Starts at -1 so the check below shows that a refused order writes no key.
        int64_t key = -1;
        EXPECT_EQ(c.status, po::createOrder(session->companyLink, c.header, c.lines, &key)) << c.name;
        EXPECT_EQ(-1, key) << c.name;
        // Each refused creation raises exactly one message, and the counts stay at PO1's one
        // header and two lines.
        EXPECT_EQ(std::vector<int>{c.message}, TempSite::takeNumbers(session)) << c.name;
        EXPECT_EQ(1, count(session, "PO0620")) << c.name;
        EXPECT_EQ(2, count(session, "PO0630")) << c.name;
    }
}

}  // namespace
