// Composition of the freight bill views and of the item rate views: the
// detail follows its parent's key, and the header's operations cascade.
#include <gtest/gtest.h>

#include <memory>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

// The three freight bill views, composed as the entry screen composes them.
struct Bills {
    View bill, order, line;
    explicit Bills(KvSession* s) : bill(s, "LX0300"), order(s, "LX0301"), line(s, "LX0302") {
        EXPECT_EQ(0, bill.compose({&order}));
        EXPECT_EQ(0, order.compose({&bill, &line}));
        EXPECT_EQ(0, line.compose({&order}));
    }
    void add(const std::string& bill_no, const std::string& po, int lines) {
        bill.op(KV_OP_INIT);
        bill.put("FREIGHTNO", bill_no);
        if (bill.op(KV_OP_READ) != 0) {
            bill.op(KV_OP_INIT);
            bill.put("FREIGHTNO", bill_no);
            ASSERT_EQ(0, bill.op(KV_OP_INSERT));
        }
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
    View v(s, viewId, 1 << 7);
    int32_t n = -1;
    EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>(filter), &n));
    return n;
}

class ComposeTest : public ::testing::Test {
protected:
    TempSite site;
};

TEST_F(ComposeTest, DeletingABillDeletesItsOrdersAndTheirLines) {
    Bills b(site.session());
    b.add("FB1", "PO1", 2);
    b.add("FB1", "PO2", 3);
    b.add("FB2", "PO1", 1);
    ASSERT_EQ(5, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
    b.bill.op(KV_OP_INIT);
    b.bill.put("FREIGHTNO", "FB1");
    ASSERT_EQ(0, b.bill.op(KV_OP_READ));
    EXPECT_EQ(0, b.bill.op(KV_OP_DELETE));
    EXPECT_EQ(0, count(site.session(), "LX0300", "FREIGHTNO = FB1"));
    EXPECT_EQ(0, count(site.session(), "LX0301", "FREIGHTNO = FB1"));
    EXPECT_EQ(0, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
    EXPECT_EQ(1, count(site.session(), "LX0301", "FREIGHTNO = FB2"));
    EXPECT_EQ(1, count(site.session(), "LX0302", "FREIGHTNO = FB2"));
}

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
    ASSERT_EQ(0, b.line.browse(nullptr));
    std::vector<std::string> seen;
    while (b.line.op(KV_OP_FETCH) == 0) seen.push_back(b.line.get("FREIGHTNO") + "/" + b.line.get("PONUMBER") + "/" + b.line.get("LINENO"));
    EXPECT_EQ((std::vector<std::string>{"FB1/PO2/1", "FB1/PO2/2", "FB1/PO2/3"}), seen);
    // Without a parent the line view works on its own key.
    View alone(site.session(), "LX0302");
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
    b.line.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    ASSERT_EQ(1, pending);
    ASSERT_EQ(0, b.order.op(KV_OP_FETCH));
    EXPECT_EQ("PO2", b.order.get("PONUMBER"));
    b.line.op(KV_OP_REVISION_EXISTS, 0, 1, &pending);
    EXPECT_EQ(0, pending);
    EXPECT_EQ(2, count(site.session(), "LX0302", "FREIGHTNO = FB1"));
}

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

}  // namespace
