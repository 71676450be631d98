// The inventory views driven through rotoEntry as the freight bill posting
// drives them: cost adjustments raised with their lines and their effect on
// the location costs, location costs updated and posted, prices updated, the
// item finder's order 3, and the composition lists of the entry screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ic_data.h"
#include "view_calls.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

// The adjustment views, composed as the freight bill screen composes them.
struct Adjustments {
    // The four adjustment views, opened on one session and composed with each other.
    View header, line, headerOptional, lineOptional;
    explicit Adjustments(KvSession* s)
        : header(s, "IC0120"), line(s, "IC0110"), headerOptional(s, "IC0125"), lineOptional(s, "IC0115") {}
    // Returns the four compose statuses in view order. The line's list puts the header first and
    // its optional view eighth, with null slots between, which the composed-ids test checks.
    std::vector<int16_t> compose() {
        return {header.compose({&line, &headerOptional}),
                line.compose({&header, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &lineOptional}),
                headerOptional.compose({&header}), lineOptional.compose({&line})};
    }
};

// Field texts put on one adjustment line. type is stored as TRANSTYPE.
struct Line {
    const char* item;
    const char* type;
    const char* quantity;
    const char* amount;
};

class InventoryTest : public ::testing::Test {
protected:
    TempSite site{false};
    std::unique_ptr<Adjustments> adj;

    // The item is created as "A-100", but every later call names it "A100", which the item finder
    // test shows is its unformatted number. A100 starts at 10 on hand costing 50, and B200 at 4
    // costing 8.
    void SetUp() override {
        KvLink link = site.session()->companyLink;
        std::string problem;
        ASSERT_EQ(0, ic::createTables(link, &problem)) << problem;
        ASSERT_EQ(0, ic::createItem(link, {{"ITEMNO", "A-100"}, {"DESC", "Anchor chain"}, {"STOCKUNIT", "EA"}}, &problem))
            << problem;
        ASSERT_EQ(0, ic::createItem(link, {{"ITEMNO", "B200"}, {"DESC", "Buoy"}, {"STOCKUNIT", "EA"}}, &problem))
            << problem;
        ASSERT_EQ(0, ic::setUnit(link, "A100", "BOX", "12", &problem)) << problem;
        ASSERT_EQ(0, ic::setPrice(link, "USD", "A100", "BASE", {{"UNITPRICE", "10"}, {"PRICEUNIT", "EA"}}, &problem))
            << problem;
        ASSERT_EQ(0, ic::setLocationCost(link, "A100", "WH1", {{"QTYONHAND", "10"}, {"TOTALCOST", "50"}}, &problem))
            << problem;
        ASSERT_EQ(0, ic::setLocationCost(link, "B200", "WH1", {{"QTYONHAND", "4"}, {"TOTALCOST", "8"}}, &problem))
            << problem;
        adj = std::make_unique<Adjustments>(site.session());
        ASSERT_EQ(std::vector<int16_t>(4, 0), adj->compose());
        // Clears the messages left by the setup, so each test's messages() sees only its own.
        kvErrorClear(site.session());
    }

    // Also called only to discard messages raised earlier, so the next call sees just its own.
    std::vector<int> messages() { return TempSite::takeNumbers(site.session()); }

    // RaiseAdjustment: a new header, its lines, then the header's Insert.
    int16_t raise(const std::vector<Line>& lines, const char* postNow = "1") {
        View& h = adj->header;
        View& d = adj->line;
        // SEQUENCENO 0 is put before INIT, and exists() must then report no stored adjustment. A
        // new header record is then generated.
        h.put("SEQUENCENO", "0", false);
        EXPECT_EQ(0, h.op(KV_OP_INIT));
        EXPECT_EQ(0, h.exists()) << "the yes/no query: a new adjustment is not stored";
        EXPECT_EQ(0, h.op(KV_OP_RECORD_GENERATE, 0));
        for (const Line& l : lines) {
            EXPECT_EQ(0, d.op(KV_OP_RECORD_GENERATE, 0));
            EXPECT_EQ(0, d.put("ITEMNO", l.item));
            EXPECT_EQ(0, d.put("TRANSTYPE", l.type));
            EXPECT_EQ(0, d.put("LOCATION", "WH1"));
            EXPECT_EQ(0, d.put("GLACCT", "5000-LANDED"));
            EXPECT_EQ(0, d.put("QUANTITY", l.quantity));
            EXPECT_EQ(0, d.put("EXTCOST", l.amount));
            EXPECT_EQ(0, d.op(KV_OP_PROCESS));
            // The first line that fails returns its status, and the header is never inserted.
            if (int16_t s = d.op(KV_OP_INSERT); s != 0) return s;
        }
        h.put("HDRDESC", "Landed Veltran - Generated", false);
        h.put("REFERENCE", "FB1001", false);
        // "1" posts on insert. "0" keeps the adjustment entered, with STATUS "1" and no cost
        // effect until the header's PROCESS.
        h.put("POSTNOW", postNow, false);
        return h.op(KV_OP_INSERT);
    }

    // The location cost record as "quantity total average".
    std::string cost(const char* item) {
        View loc(site.session(), "IC0290");
        loc.put("ITEMNO", item);
        loc.put("LOCATION", "WH1");
        // "missing" stands for an unreadable record, so it never matches a cost string.
        if (loc.op(KV_OP_READ) != 0) return "missing";
        return loc.get("QTYONHAND") + " " + loc.get("TOTALCOST") + " " + loc.get("AVGCOST");
    }

    int count(const char* viewId) {
        View v(site.session(), viewId, 1 << 7);
        // Starts at -1, so a failed count gives -1 along with the expectation failure.
        int32_t n = -1;
        EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, nullptr, &n));
        return n;
    }
};

TEST_F(InventoryTest, ACostAdjustmentChangesTheLocationCostsAsItIsInserted) {
    // Totals: 7.5 + 2.333 = 9.833. A100 goes from 50 to 57.5, averaging 5.75 over 10. A second
    // adjustment of -2.5 leaves 55.
    ASSERT_EQ(0, raise({{"A100", "3", "0", "7.5"}, {"B200", "3", "0", "2.333"}}));
    EXPECT_EQ("AD000001", adj->header.get("DOCNUM"));
    EXPECT_EQ("2", adj->header.get("STATUS"));
    EXPECT_EQ("2", adj->header.get("CNTLINES"));
    EXPECT_EQ("9.833", adj->header.get("TOTALCOST"));
    EXPECT_EQ("10.0000 57.500 5.750000", cost("A100"));
    // 10.333 / 4 = 2.58325, rounded half away from zero to 6 decimals.
    EXPECT_EQ("4.0000 10.333 2.583250", cost("B200"));
    EXPECT_EQ(2, count("IC0110"));

    ASSERT_EQ(0, raise({{"A100", "3", "0", "-2.5"}}));
    EXPECT_EQ("AD000002", adj->header.get("DOCNUM"));
    EXPECT_EQ("10.0000 55.000 5.500000", cost("A100"));
}

TEST_F(InventoryTest, QuantityAdjustmentsMoveQuantityAndCostTogether) {
    // Type 1 adds 5 units and 40 cost, giving 15 units costing 90, average 6. Type 2 then removes
    // 3 at that average, 18, leaving 12 units costing 72.
    ASSERT_EQ(0, raise({{"A100", "1", "5", "40"}}));
    EXPECT_EQ("15.0000 90.000 6.000000", cost("A100"));
    ASSERT_EQ(0, raise({{"A100", "2", "3", "0"}})) << "a decrease without amount takes the average cost out";
    EXPECT_EQ("12.0000 72.000 6.000000", cost("A100"));
}

TEST_F(InventoryTest, AFailingLineLeavesNothingOfTheAdjustment) {
    // The first line (A100 +7.5) goes through before the second asks for 9 of B200's 4. The
    // unchanged A100 cost and zero counts show the first line's effect is not kept.
    EXPECT_EQ(1140, raise({{"A100", "3", "0", "7.5"}, {"B200", "2", "9", "0"}}));
    std::vector<int> raised = messages();
    EXPECT_NE(raised.end(), std::find(raised.begin(), raised.end(), 1132)) << "B200 has only 4 on hand";
    EXPECT_EQ("10.0000 50.000 5.000000", cost("A100"));
    EXPECT_EQ(0, count("IC0120"));
    EXPECT_EQ(0, count("IC0110"));
}

TEST_F(InventoryTest, AnEnteredAdjustmentIsPostedByProcessOnce) {
    // Kept entered: the first PROCESS posts it (total 60, average 6). A second PROCESS is refused
    // with only message 1136 and changes no cost.
    ASSERT_EQ(0, raise({{"A100", "3", "0", "10"}}, "0"));
    EXPECT_EQ("1", adj->header.get("STATUS"));
    EXPECT_EQ("10.0000 50.000 5.000000", cost("A100")) << "kept entered: no effect yet";
    EXPECT_EQ(0, adj->header.op(KV_OP_PROCESS));
    EXPECT_EQ("2", adj->header.get("STATUS"));
    EXPECT_EQ("10.0000 60.000 6.000000", cost("A100"));
    EXPECT_EQ(1140, adj->header.op(KV_OP_PROCESS));
    EXPECT_EQ(std::vector<int>{1136}, messages());
    EXPECT_EQ("10.0000 60.000 6.000000", cost("A100"));
}

TEST_F(InventoryTest, AdjustmentLinesAreRefusedWithoutItemLocationOrAccount) {
    struct Case {
        const char* name;
        const char* item;
        const char* location;
        const char* account;
        int message;
    } cases[] = {
        {"unknown item", "Z999", "WH1", "5000", 1100},
        {"item not at location", "A100", "WH9", "5000", 1131},
        {"blank account", "A100", "WH1", "", 1134},
    };
    // One header record is generated for all the cases. No line is ever stored, so the final
    // header insert finds none.
    adj->header.op(KV_OP_RECORD_GENERATE, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        View& d = adj->line;
        d.op(KV_OP_RECORD_GENERATE, 0);
        d.put("ITEMNO", c.item, false);
        d.put("LOCATION", c.location, false);
        d.put("GLACCT", c.account, false);
        EXPECT_EQ(1140, d.op(KV_OP_INSERT));
        std::vector<int> raised = messages();
        EXPECT_NE(raised.end(), std::find(raised.begin(), raised.end(), c.message));
    }
    EXPECT_EQ(1140, adj->header.op(KV_OP_INSERT)) << "an adjustment without lines";
    EXPECT_EQ(std::vector<int>{1135}, messages());
}

// The optional field views write at once: they refuse a record whose
// adjustment or line is not stored, and a field without a name.
TEST_F(InventoryTest, OptionalFieldsAreRefusedWithoutTheirStoredRecordOrAName) {
    ASSERT_EQ(0, raise({{"A100", "3", "0", "7.5"}}));
    messages();  // what raising the adjustment raised is not this test's
    const std::string notSaved = " optional field view: the adjustment or its line is not saved yet. Save it first, "
                                 "then add its optional fields.";
    const std::string nameBlank = " optional field view: enter the name of the optional field.";
    const vtest::InsertCase cases[] = {
        {"IC0125", {{"SEQUENCENO", "1"}, {"OPTFIELD", "PROJECT"}}, 0, {}},
        {"IC0125", {{"SEQUENCENO", "2"}, {"OPTFIELD", "PROJECT"}}, 1140, {"1138 adjustment" + notSaved}},
        {"IC0125", {{"SEQUENCENO", "1"}, {"OPTFIELD", ""}}, 1140, {"1139 adjustment" + nameBlank}},
        {"IC0115", {{"SEQUENCENO", "1"}, {"LINENO", "1"}, {"OPTFIELD", "PROJECT"}}, 0, {}},
        {"IC0115", {{"SEQUENCENO", "1"}, {"LINENO", "2"}, {"OPTFIELD", "PROJECT"}}, 1140, {"1138 line" + notSaved}},
        {"IC0115", {{"SEQUENCENO", "2"}, {"LINENO", "1"}, {"OPTFIELD", "PROJECT"}}, 1140, {"1138 line" + notSaved}},
        {"IC0115", {{"SEQUENCENO", "1"}, {"LINENO", "1"}, {"OPTFIELD", ""}}, 1140, {"1139 line" + nameBlank}},
    };
    for (const vtest::InsertCase& c : cases) vtest::expectInsert(site.session(), c);
}

TEST_F(InventoryTest, LocationCostsAreUpdatedThenPosted) {
    View loc(site.session(), "IC0290");
    loc.put("ITEMNO", "A100");
    loc.put("LOCATION", "WH1");
    ASSERT_EQ(0, loc.op(KV_OP_READ));
    const char* fields[] = {"STDCOST", "RECENTCOST", "LASTCOST", "AVGCOST", "REPLCOST"};
    const char* values[] = {"6.1", "6.2", "6.3", "6.4", "6.5"};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(0, loc.put(fields[i], values[i]));
    // The UPDATE alone leaves the stored costs unchanged; only POST writes them, with 6 decimals.
    ASSERT_EQ(0, loc.op(KV_OP_UPDATE));
    EXPECT_EQ("10.0000 50.000 5.000000", cost("A100")) << "pending until Post";
    ASSERT_EQ(0, loc.op(KV_OP_POST));
    View check(site.session(), "IC0290");
    check.put("ITEMNO", "A100");
    check.put("LOCATION", "WH1");
    ASSERT_EQ(0, check.op(KV_OP_READ));
    std::string got;
    for (const char* f : fields) got += check.get(f) + " ";
    EXPECT_EQ("6.100000 6.200000 6.300000 6.400000 6.500000 ", got);

    // A negative replacement cost is refused with message 1121.
    loc.put("REPLCOST", "-1");
    EXPECT_EQ(1140, loc.op(KV_OP_UPDATE));
    EXPECT_EQ(std::vector<int>{1121}, messages());
}

TEST_F(InventoryTest, APriceIsUpdatedInItsUnit) {
    View price(site.session(), "IC0480");
    auto readPrice = [&] {
        price.put("CURRENCY", "USD");
        price.put("ITEMNO", "A100");
        price.put("PRICELIST", "BASE");
        return price.op(KV_OP_READ);
    };
    ASSERT_EQ(0, readPrice());
    // BOX is A100's unit with factor 12 from SetUp. CASE is not among its units, so the later
    // update is refused with 1122.
    price.put("PRICEUNIT", "BOX");
    price.put("MARKUP", "1.25");
    price.put("MARKUPCOST", "60");
    price.put("UNITPRICE", "75");
    ASSERT_EQ(0, price.op(KV_OP_UPDATE));
    price.op(KV_OP_INIT);
    ASSERT_EQ(0, readPrice());
    EXPECT_EQ("BOX 1.25000 60.000000 75.000000 20261213",
              price.get("PRICEUNIT") + " " + price.get("MARKUP") + " " + price.get("MARKUPCOST") + " " +
                  price.get("UNITPRICE") + " " + price.get("DATELASTMN"));

    price.put("PRICEUNIT", "CASE");
    EXPECT_EQ(1140, price.op(KV_OP_UPDATE));
    EXPECT_EQ(std::vector<int>{1122}, messages());
}

TEST_F(InventoryTest, TheItemFinderReadsByTheUnformattedNumber) {
    View item(site.session(), "IC0310");
    // Order 3 keys the item view by UNFMTITEM, so "A100" reads the item created as "A-100".
    // Browsing in that order fetches A100 before B200.
    ASSERT_EQ(0, item.op(KV_OP_ORDER, 0, 3));
    item.put("UNFMTITEM", "A100");
    ASSERT_EQ(0, item.op(KV_OP_READ));
    EXPECT_EQ("A-100 EA Anchor chain", item.get("ITEMNO") + " " + item.get("STOCKUNIT") + " " + item.get("DESC"));
    ASSERT_EQ(0, item.browse("STOCKUNIT = \"EA\""));
    std::string order;
    while (item.op(KV_OP_FETCH) == 0) order += item.get("UNFMTITEM") + " ";
    EXPECT_EQ("A100 B200 ", order);
}

TEST_F(InventoryTest, UnitsNeedAPositiveFactorAndTheStockingUnitOne) {
    View u(site.session(), "IC0750");
    struct Case {
        const char* unit;
        const char* factor;
        int16_t status;
        std::vector<int> messages;
    } cases[] = {{"CASE", "24", 0, {}}, {"PACK", "0", 1140, {1111}}, {"EA", "2", 1140, {1112}}};
    for (const Case& c : cases) {
        // INIT before each case, so a refused record leaves nothing in the view for the next one.
        u.op(KV_OP_INIT);
        u.put("ITEMNO", "A100");
        u.put("UNIT", c.unit);
        u.put("CONVERSION", c.factor);
        EXPECT_EQ(c.status, u.op(KV_OP_INSERT)) << c.unit;
        EXPECT_EQ(c.messages, messages()) << c.unit;
    }
}

TEST_F(InventoryTest, ComposedViewIdsFollowTheScreensLists) {
    struct Case {
        View* view;
        std::vector<std::string> ids;
    } cases[] = {
        {&adj->header, {"IC0110", "IC0125"}},
        {&adj->line, {"IC0120", "", "", "", "", "", "", "IC0115"}},
        {&adj->headerOptional, {"IC0120"}},
        {&adj->lineOptional, {"IC0110"}},
    };
    // Each view's composed ids follow the lists given in compose, with "" in the slots composed as
    // null.
    for (const Case& c : cases) {
        const vtest::ComposedIds got = vtest::composedIds(*c.view, site.session());
        ASSERT_EQ(0, got.status);
        EXPECT_EQ(c.ids, got.ids);
    }
}

}  // namespace
