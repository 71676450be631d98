// Composition of the freight bill views and of the item rate views: the
// detail follows its parent's key, and the header's operations cascade.
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <utility>
#include <vector>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

// The three freight bill views, composed as the entry screen composes them.
struct Bills {
    View bill, order, line;
    // The order view takes the bill as its first entry and the line as its second, while bill and
    // line each name only the order, so the three views are linked both ways; each compose must
    // return 0.
    explicit Bills(KvSession* s) : bill(s, "LX0300"), order(s, "LX0301"), line(s, "LX0302") {
        EXPECT_EQ(0, bill.compose({&order}));
        EXPECT_EQ(0, order.compose({&bill, &line}));
        EXPECT_EQ(0, line.compose({&order}));
    }
    // Adds one order with lines numbered 1 to lines under a bill, and inserts the bill only when
    // reading it fails, so a second call for FB1 reuses the stored bill. The lines go through the
    // line view composed under the order and wait there until the order's insert at the end. An
    // ASSERT failing inside this void helper returns from add only, and the calling test goes on.
    void add(const std::string& bill_no, const std::string& po, int lines) {
        bill.op(KV_OP_INIT);
        bill.put("FREIGHTNO", bill_no);
        // After a failed read the buffer is initialised and keyed again rather than relying on
        // what the read left in it.
        if (bill.op(KV_OP_READ) != 0) {
            bill.op(KV_OP_INIT);
            bill.put("FREIGHTNO", bill_no);
            ASSERT_EQ(0, bill.op(KV_OP_INSERT));
        }
        // Only the order's key is set here; its insert waits until every line is entered, so the
        // lines are pending under this key first.
        order.op(KV_OP_INIT);
        order.put("FREIGHTNO", bill_no);
        order.put("PONUMBER", po);
        for (int i = 1; i <= lines; ++i) {
            line.op(KV_OP_INIT);
            line.put("FREIGHTNO", bill_no);
            line.put("PONUMBER", po);
            line.put("LINENO", std::to_string(i));
            line.put("QTY", "1");
            ASSERT_EQ(0, line.op(KV_OP_INSERT));
        }
        ASSERT_EQ(0, order.op(KV_OP_INSERT)) << "the order's insert posts its lines";
    }
};

// Counts the stored records of a view that satisfy a filter, through an
// instance of its own (no composition, no pending changes).
int count(KvSession* s, const char* viewId, const char* filter) {
    // A fresh view per call, opened with flag 1 << 7 and never composed, so the count sees stored
    // records only; n starts at -1 so a call that writes nothing shows as -1 rather than as a
    // plausible 0.
    View v(s, viewId, 1 << 7);
    int32_t n = -1;
    EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>(filter), &n));
    return n;
}

class ComposeTest : public ::testing::Test {
protected:
    TempSite site;
};

// FB1 gets PO1 with 2 lines and PO2 with 3, so 5 lines, while FB2 gets one order with 1 line;
// deleting FB1 must reach both of its orders and all 5 lines and must leave FB2's order and line.
TEST_F(ComposeTest, DeletingABillDeletesItsOrdersAndTheirLines) {
    Bills b(site.session());
    b.add("FB1", "PO1", 2);
    b.add("FB1", "PO2", 3);
    b.add("FB2", "PO1", 1);
    ASSERT_EQ(5, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
    b.bill.op(KV_OP_INIT);
    b.bill.put("FREIGHTNO", "FB1");
    // The delete acts on the record just read, so the read must succeed first.
    ASSERT_EQ(0, b.bill.op(KV_OP_READ));
    EXPECT_EQ(0, b.bill.op(KV_OP_DELETE));
    EXPECT_EQ(0, count(site.session(), "LX0300", "FREIGHTNO = FB1"));
    EXPECT_EQ(0, count(site.session(), "LX0301", "FREIGHTNO = FB1"));
    EXPECT_EQ(0, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
    EXPECT_EQ(1, count(site.session(), "LX0301", "FREIGHTNO = FB2"));
    EXPECT_EQ(1, count(site.session(), "LX0302", "FREIGHTNO = FB2"));
}

// This order view is not composed, so its delete, made on a fresh buffer with only the key put and
// no read, removes the order record and neither of its 2 lines.
TEST_F(ComposeTest, WithoutCompositionAnOrderDeleteLeavesItsLines) {
    Bills b(site.session());
    b.add("FB1", "PO1", 2);
    View order(site.session(), "LX0301");
    order.put("FREIGHTNO", "FB1");
    order.put("PONUMBER", "PO1");
    EXPECT_EQ(0, order.op(KV_OP_DELETE));
    EXPECT_EQ(0, count(site.session(), "LX0301", "FREIGHTNO = FB1"));
    EXPECT_EQ(2, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
}

// The three orders store 2 + 3 + 4 = 9 lines; once FB1/PO2 is read into the composed order, the
// line browse must be bounded to that order's 3 lines, in line number order.
TEST_F(ComposeTest, TheDetailBrowsesUnderItsParentsKey) {
    Bills b(site.session());
    b.add("FB1", "PO1", 2);
    b.add("FB1", "PO2", 3);
    b.add("FB2", "PO1", 4);
    b.order.op(KV_OP_INIT);
    b.order.put("FREIGHTNO", "FB1");
    b.order.put("PONUMBER", "PO2");
    ASSERT_EQ(0, b.order.op(KV_OP_READ));
    b.line.op(KV_OP_INIT);  // the line's own key fields stay blank
    // A null filter browses the whole range the key allows, and here the parent sets that range.
    ASSERT_EQ(0, b.line.browse(nullptr));
    std::vector<std::string> seen;
    while (b.line.op(KV_OP_FETCH) == 0) seen.push_back(b.line.get("FREIGHTNO") + "/" + b.line.get("PONUMBER") + "/" + b.line.get("LINENO"));
    EXPECT_EQ((std::vector<std::string>{"FB1/PO2/1", "FB1/PO2/2", "FB1/PO2/3"}), seen);
    // Without a parent the line view works on its own key.
    View alone(site.session(), "LX0302");
    // Composing with a single null entry leaves the view without a parent, so its browse covers
    // all 9 stored lines.
    EXPECT_EQ(0, alone.compose({nullptr}));
    alone.browse(nullptr);
    int n = 0;
    while (alone.op(KV_OP_FETCH) == 0) ++n;
    EXPECT_EQ(9, n);
}

TEST_F(ComposeTest, PendingLinesBrowseFromTheFirstOfTheRange) {
    Bills b(site.session());
    b.add("FB1", "PO1", 1);
    b.order.op(KV_OP_INIT);
    b.order.put("FREIGHTNO", "FB1");
    b.order.put("PONUMBER", "PO1");
    ASSERT_EQ(0, b.order.op(KV_OP_READ));
    for (const char* n : {"3", "2"}) {
        b.line.op(KV_OP_INIT);
        b.line.put("FREIGHTNO", "FB1");
        b.line.put("PONUMBER", "PO1");
        b.line.put("LINENO", n);
        ASSERT_EQ(0, b.line.op(KV_OP_INSERT));
    }
    // The buffer holds line 2; a new browse still starts at the range's first line.
    for (bool asc : {true, false}) {
        ASSERT_EQ(0, b.line.browse(nullptr, asc));
        std::vector<std::string> seen;
        while (b.line.op(KV_OP_FETCH) == 0) seen.push_back(b.line.get("LINENO"));
        EXPECT_EQ(asc ? (std::vector<std::string>{"1", "2", "3"}) : (std::vector<std::string>{"3", "2", "1"}), seen);
    }
}

TEST_F(ComposeTest, FetchingTheNextOrderDiscardsUnsavedLines) {
    Bills b(site.session());
    b.add("FB1", "PO1", 1);
    b.add("FB1", "PO2", 1);
    b.order.op(KV_OP_INIT);
    b.order.put("FREIGHTNO", "FB1");
    b.order.put("PONUMBER", "PO1");
    ASSERT_EQ(0, b.order.op(KV_OP_READ));
    b.line.op(KV_OP_INIT);
    b.line.put("FREIGHTNO", "FB1");
    b.line.put("PONUMBER", "PO1");
    b.line.put("LINENO", "7");
    ASSERT_EQ(0, b.line.op(KV_OP_INSERT));
    int32_t pending = 0;
    // pending receives 1 while the view holds unsaved changes and 0 once it holds none, as the
    // checks before and after the fetch expect.
    b.line.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    ASSERT_EQ(1, pending);
    ASSERT_EQ(0, b.order.op(KV_OP_FETCH));
    EXPECT_EQ("PO2", b.order.get("PONUMBER"));
    b.line.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    EXPECT_EQ(0, pending);
    EXPECT_EQ(2, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
}

// A parent is accepted only when its key fits ahead of the child's key; the refusal returns 102
// and raises exactly one message, 31015.
TEST_F(ComposeTest, ComposeRefusesAParentWhoseKeyDoesNotFit) {
    View line(site.session(), "LX0302");
    View bill(site.session(), "LX0300");
    // A bill's key (one segment) is shorter than the line's: accepted as parent.
    EXPECT_EQ(0, line.compose({&bill}));
    // A line's three segments cannot lead an order's two.
    View order(site.session(), "LX0301");
    EXPECT_EQ(102, order.compose({&line, nullptr}));
    EXPECT_EQ(std::vector<int>{31015}, TempSite::takeNumbers(site.session()));
}

// The chain is written into list and its length into n, and the buffer of 8 leaves room; with the
// first number 1 the call follows the composed parents and gives three entries, and with 0 it
// gives one.
TEST_F(ComposeTest, ClassChainFollowsTheParent) {
    Bills b(site.session());
    int32_t list[8] = {};
    int32_t n = 0;
    EXPECT_EQ(0, b.line.op(KV_OP_CLASS_CHAIN, 1, 0, list, &n));
    ASSERT_EQ(3, n);
    EXPECT_EQ(305, list[0]);
    EXPECT_EQ(2065, list[1]);
    EXPECT_EQ(17, list[2]);
    EXPECT_EQ(0, b.line.op(KV_OP_CLASS_CHAIN, 0, 0, list, &n));
    EXPECT_EQ(1, n);
}

// The rate view takes the price list view as its first entry, and the lists compose back to the
// rates. Each item's two lists are inserted pending under the rate and stored by the rate's
// insert, so 2 items × 2 lists = 4 records; deleting A-100 must remove its 2 and keep B-200's 2.
TEST_F(ComposeTest, DeletingAnItemRateDeletesItsPriceLists) {
    View rates(site.session(), "LX0200"), lists(site.session(), "LX0303");
    ASSERT_EQ(0, rates.compose({&lists, nullptr}));
    ASSERT_EQ(0, lists.compose({&rates}));
    for (const char* item : {"A-100", "B-200"}) {
        rates.op(KV_OP_INIT);
        rates.put("FMTITEMNO", item);
        rates.put("ITEMNO", item);
        rates.put("UNITWGT", "1");
        for (const char* pl : {"RETAIL", "WHOLE"}) {
            lists.op(KV_OP_INIT);
            lists.put("ITEMNO", item);
            lists.put("PRICELIST", pl);
            lists.put("CURRENCY", "USD");
            ASSERT_EQ(0, lists.op(KV_OP_INSERT));
        }
        // gtest evaluates the streamed message only when the assertion fails, so the session's
        // messages are taken only then.
        ASSERT_EQ(0, rates.op(KV_OP_INSERT)) << TempSite::takeMessages(site.session()).size();
    }
    EXPECT_EQ(4, count(site.session(), "LX0303", nullptr));
    rates.op(KV_OP_INIT);
    rates.put("ITEMNO", "A-100");
    ASSERT_EQ(0, rates.op(KV_OP_READ));
    EXPECT_EQ(0, rates.op(KV_OP_DELETE));
    EXPECT_EQ(0, count(site.session(), "LX0303", "ITEMNO = \"A-100\""));
    EXPECT_EQ(2, count(site.session(), "LX0303", "ITEMNO = \"B-200\""));
}


// ---- a failed header write keeps the child's pending lines ---------------------------------

// A header view over a child view with change sets, as the entry screen and
// the rate maintenance compose them, with what differs between the two pairs.
struct HeaderPair {
    // Printed by PrintTo and used in the generated test names.
    const char* name;
    const char* header;
    const char* child;
    std::vector<std::pair<std::string, std::string>> key;  // the header's key fields and values
    std::string conflictField, theirs, mine;               // a field both sessions change
    std::function<void(View& child, int line)> fillLine;   // the child's key beyond the header's
};

// Orders over lines: the header key is bill FB1 and order PO1, and each line repeats that key,
// adds its line number and sets QTY 1.
const HeaderPair kOrders{"orders", "LX0301", "LX0302",
                         {{"FREIGHTNO", "FB1"}, {"PONUMBER", "PO1"}},
                         "POVENDNAME", "Their vendor", "My vendor",
                         [](View& c, int line) {
                             c.put("FREIGHTNO", "FB1");
                             c.put("PONUMBER", "PO1");
                             c.put("LINENO", std::to_string(line));
                             c.put("QTY", "1");
                         }};
const HeaderPair kRates{"rates", "LX0200", "LX0303",
                        {{"FMTITEMNO", "A-100"}, {"ITEMNO", "A-100"}},
                        "UNITWGT", "2", "3",
                        [](View& c, int line) {
                            c.put("ITEMNO", "A-100");
                            c.put("PRICELIST", "PL" + std::to_string(line));
                            c.put("CURRENCY", "USD");
                        }};

struct FailedWrite {
    const HeaderPair* pair;
    int16_t expected;  // 104 duplicate on Insert, 119 missing on Update, 123 conflict on Update
};

// gtest uses this PrintTo for the parameter, so failure output reads like "orders 104" rather than
// raw bytes.
void PrintTo(const FailedWrite& w, std::ostream* os) { *os << w.pair->name << " " << w.expected; }

class FailedHeaderWriteTest : public ::testing::TestWithParam<FailedWrite> {
protected:
    TempSite site;
};

// Each case makes the header write fail with its expected status after two child lines are
// entered. It then checks that the lines are still pending and unstored, and finally writes the
// header and finds both lines stored with it.
TEST_P(FailedHeaderWriteTest, KeepsTheChildsPendingLines) {
    const HeaderPair& p = *GetParam().pair;
    const int16_t expected = GetParam().expected;
    KvSession* s = site.session();
    auto putKey = [&](View& v) {
        v.op(KV_OP_INIT);
        for (const auto& [f, value] : p.key) v.put(f, value);
    };
    View bill(s, "LX0300");  // the orders' parent bill
    // Building a std::string compares the ids by value; only the orders pair needs bill FB1 stored
    // as their parent.
    if (p.header == std::string("LX0301")) {
        bill.put("FREIGHTNO", "FB1");
        ASSERT_EQ(0, bill.op(KV_OP_INSERT));
    }
    if (expected != 119) {  // the header record is stored already
        // An uncomposed view stores the header at once with the conflict field at 1, which makes
        // the 104 insert a duplicate and gives the 123 case a record to read.
        View plain(s, p.header);
        putKey(plain);
        plain.put(p.conflictField, "1");
        ASSERT_EQ(0, plain.op(KV_OP_INSERT)) << TempSite::takeMessages(s).size();
    }
    View header(s, p.header), child(s, p.child);
    // Orders take the bill first and the child second; rates take the child first and have no
    // parent.
    if (p.header == std::string("LX0301")) ASSERT_EQ(0, header.compose({&bill, &child}));
    else ASSERT_EQ(0, header.compose({&child, nullptr}));
    ASSERT_EQ(0, child.compose({&header}));
    putKey(header);
    // For 123 this view reads the record, then a second session reads it, changes the same
    // conflict field and updates first, so the test expects this view's later update to fail with
    // 123.
    if (expected == 123) {
        ASSERT_EQ(0, header.op(KV_OP_READ));
        KvSession* other = site.signOn("ADMIN");
        View theirs(other, p.header);
        putKey(theirs);
        ASSERT_EQ(0, theirs.op(KV_OP_READ));
        theirs.put(p.conflictField, p.theirs);
        ASSERT_EQ(0, theirs.op(KV_OP_UPDATE));
    }
    for (int line = 1; line <= 2; ++line) {
        child.op(KV_OP_INIT);
        p.fillLine(child, line);
        ASSERT_EQ(0, child.op(KV_OP_INSERT)) << TempSite::takeMessages(s).size();
    }
    header.put(p.conflictField, p.mine);
    // Messages raised so far are discarded, so the count after the write sees only those of the
    // failed write.
    TempSite::takeNumbers(s);
    // The 104 cases insert, the 119 and 123 cases update.
    EXPECT_EQ(expected, header.op(expected == 104 ? KV_OP_INSERT : KV_OP_UPDATE));
    EXPECT_EQ(1u, TempSite::takeNumbers(s).size()) << "one message explains the refusal";

    // The lines are pending still, and nothing of them is stored.
    int32_t pending = 0;
    child.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    EXPECT_EQ(1, pending);
    ASSERT_EQ(0, child.browse(nullptr));
    int seen = 0;
    while (child.op(KV_OP_FETCH) == 0) ++seen;
    EXPECT_EQ(2, seen);
    // count opens its own uncomposed view, which sees stored records only, so 0 shows that none of
    // the two fetched lines was written.
    EXPECT_EQ(0, count(s, p.child, nullptr));
    // Once the header can be written, the same lines are stored with it.
    if (expected == 119) {
        // For 119 no header was stored, so inserting it now succeeds and stores the lines still
        // pending.
        EXPECT_EQ(0, header.op(KV_OP_INSERT)) << TempSite::takeMessages(s).size();
    } else {
        // For 104 and 123 the stored record is read afresh, which takes in the other session's
        // change in the 123 case, so the update that follows no longer conflicts.
        putKey(header);
        ASSERT_EQ(0, header.op(KV_OP_READ));
        header.put(p.conflictField, p.mine);
        // A header read discards the child's pending lines; enter them again.
        for (int line = 1; line <= 2; ++line) {
            child.op(KV_OP_INIT);
            p.fillLine(child, line);
            ASSERT_EQ(0, child.op(KV_OP_INSERT));
        }
        EXPECT_EQ(0, header.op(KV_OP_UPDATE));
    }
    // Every path ends with exactly the two lines stored.
    EXPECT_EQ(2, count(s, p.child, nullptr));
}

INSTANTIATE_TEST_SUITE_P(Cases, FailedHeaderWriteTest,
                         ::testing::Values(FailedWrite{&kOrders, 104}, FailedWrite{&kOrders, 119},
                                           FailedWrite{&kOrders, 123}, FailedWrite{&kRates, 104},
                                           FailedWrite{&kRates, 119}, FailedWrite{&kRates, 123}),
                         [](const ::testing::TestParamInfo<FailedWrite>& i) {
                             // Gives case names such as orders_104 and rates_123, one for each of
                             // the six parameters.
                             return std::string(i.param.pair->name) + "_" + std::to_string(i.param.expected);
                         });

// ---- filter count reads storage only -----------------------------------------------------

struct EventLog {
    std::vector<int32_t> events;
};
// Matches the callback passed with KV_OP_NOTIFY: it casts user back to the EventLog registered
// with it, records the event number and returns 0.
int16_t logEvent(void* user, int32_t event, int32_t, intptr_t, intptr_t, void*, void*) {
    static_cast<EventLog*>(user)->events.push_back(event);
    return 0;
}

TEST_F(ComposeTest, FilterCountOnAHeaderLeavesItsChildAndBrowseAlone) {
    EventLog log;  // outlives the views, which report their close to it
    Bills b(site.session());
    b.add("FB1", "PO1", 1);
    b.add("FB1", "PO2", 1);
    b.add("FB2", "PO3", 1);
    b.bill.op(KV_OP_INIT);
    b.bill.put("FREIGHTNO", "FB1");
    ASSERT_EQ(0, b.bill.op(KV_OP_READ));
    b.order.op(KV_OP_INIT);
    b.order.put("FREIGHTNO", "FB1");
    b.order.put("PONUMBER", "PO1");
    ASSERT_EQ(0, b.order.op(KV_OP_READ));
    b.line.op(KV_OP_INIT);
    b.line.put("FREIGHTNO", "FB1");
    b.line.put("PONUMBER", "PO1");
    b.line.put("LINENO", "7");
    ASSERT_EQ(0, b.line.op(KV_OP_INSERT));
    // Registered only after the reads and the insert, so any logged event comes from the counts
    // below.
    ASSERT_EQ(0, b.order.op(KV_OP_NOTIFY, 0, 0, reinterpret_cast<void*>(&logEvent), &log));
    // Two orders under bill FB1 (the parent's key bounds the count), one of them PO2.
    for (const auto& [filter, expected] : std::vector<std::pair<const char*, int>>{
             {nullptr, 2}, {"PONUMBER = PO2", 1}, {"PONUMBER >= PO1 AND POVENDNAME = \"\"", 2}}) {
        int32_t n = -1;
        EXPECT_EQ(0, b.order.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>(filter), &n));
        EXPECT_EQ(expected, n) << (filter ? filter : "(none)");
    }
    // The streamed text indexes the log only when it is not empty.
    EXPECT_TRUE(log.events.empty()) << "first event " << (log.events.empty() ? 0 : log.events[0]);
    EXPECT_EQ("PO1", b.order.get("PONUMBER"));
    int32_t pending = 0;
    b.line.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    EXPECT_EQ(1, pending) << "the unsaved line is still there";
    // The count on the line view sees the pending line too.
    int32_t n = -1;
    EXPECT_EQ(0, b.line.op(KV_OP_FILTER_COUNT, 0, 0, nullptr, &n));
    EXPECT_EQ(2, n);
    EXPECT_EQ(0, b.line.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>("LINENO = 7"), &n));
    EXPECT_EQ(1, n);
}

// ---- a child composed one way only -------------------------------------------------------

TEST_F(ComposeTest, DeletingAHeaderWhoseChildIsNotComposedBackDeletesOnlyItsLines) {
    {
        // These views live only in this block, so they are gone before the views below open; 1 + 1
        // + 2 = 4 lines are stored.
        Bills b(site.session());
        b.add("FB1", "PO1", 1);
        b.add("FB1", "PO2", 1);
        b.add("FB2", "PO1", 2);
    }
    View order(site.session(), "LX0301"), line(site.session(), "LX0302");
    ASSERT_EQ(0, order.compose({nullptr, &line}));  // the line view has no parent
    order.put("FREIGHTNO", "FB1");
    order.put("PONUMBER", "PO1");
    ASSERT_EQ(0, order.op(KV_OP_READ));
    EXPECT_EQ(0, order.op(KV_OP_DELETE));
    // Deleting FB1/PO1 removes its one line and leaves 3 of the 4.
    EXPECT_EQ(0, count(site.session(), "LX0302", "FREIGHTNO = FB1 AND PONUMBER = PO1"));
    EXPECT_EQ(3, count(site.session(), "LX0302", nullptr));

    View rates(site.session(), "LX0200"), lists(site.session(), "LX0303");
    // The lists are not composed back to the rates, and each price list is stored at once through
    // a plain view opened like count's, so nothing is pending under the rates when A-100 is
    // deleted; its one list goes and B-200's stays.
    ASSERT_EQ(0, rates.compose({&lists, nullptr}));
    for (const char* item : {"A-100", "B-200"}) {
        rates.op(KV_OP_INIT);
        rates.put("FMTITEMNO", item);
        rates.put("ITEMNO", item);
        rates.put("UNITWGT", "1");
        ASSERT_EQ(0, rates.op(KV_OP_INSERT));
        View plain(site.session(), "LX0303", 1 << 7);
        plain.put("ITEMNO", item);
        plain.put("PRICELIST", "RETAIL");
        plain.put("CURRENCY", "USD");
        ASSERT_EQ(0, plain.op(KV_OP_INSERT));
    }
    rates.op(KV_OP_INIT);
    rates.put("ITEMNO", "A-100");
    ASSERT_EQ(0, rates.op(KV_OP_READ));
    EXPECT_EQ(0, rates.op(KV_OP_DELETE));
    EXPECT_EQ(1, count(site.session(), "LX0303", nullptr));
    EXPECT_EQ(1, count(site.session(), "LX0303", "ITEMNO = \"B-200\""));
}

}  // namespace
