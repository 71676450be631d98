// The payables views driven through rotoEntry as the freight bill posting
// drives them: batches generated and inserted at once, invoices entered with
// their distribution lines, the vendor, account and document number checks,
// the batch totals, and the composition lists of the entry screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ap_data.h"
#include "view_calls.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

// Passed as the mode of RecordGenerate in newBatch, so each generated batch is stored at once,
// before any of its fields are put; the consecutive-batches test counts two stored batches before
// it issues any Update.
constexpr int32_t kGenerateInsert = 1;  // RecordGenerate mode bit: insert at once

// The payables views, composed as the freight bill screen composes them.
struct Payables {
    // Six views opened on their own view IDs over the one session; they see each other only
    // through the links that compose sets up.
    View batch, invoice, detail, schedule, invoiceOptional, detailOptional;
    explicit Payables(KvSession* s)
        : batch(s, "AP0020"), invoice(s, "AP0021"), detail(s, "AP0022"), schedule(s, "AP0023"),
          invoiceOptional(s, "AP0402"), detailOptional(s, "AP0401") {}
    // The statuses come back in the order batch, invoice, detail, schedule, invoice optional,
    // detail optional, and SetUp expects six zeros; the lists here are the same ones the
    // composed-IDs test expects back, so a change to one list must be made in both places.
    std::vector<int16_t> compose() {
        return {batch.compose({&invoice}),
                invoice.compose({&batch, &detail, &schedule, &invoiceOptional}),
                detail.compose({&invoice, &batch, &detailOptional}),
                schedule.compose({&invoice}),
                invoiceOptional.compose({&invoice}),
                detailOptional.compose({&detail})};
    }
};

class PayablesTest : public ::testing::Test {
protected:
    TempSite site{false};
    std::unique_ptr<Payables> ap;

    // Every test starts from fresh tables with two vendors: V100, left to its default activity,
    // and V200 with SWACTV 0, which the refusal test enters as the inactive vendor and the delete
    // test removes because it has no invoices.
    void SetUp() override {
        KvLink link = site.session()->companyLink;
        std::string problem;
        ASSERT_EQ(0, ap::createTables(link, &problem)) << problem;
        ASSERT_EQ(0, ap::createVendor(link, {{"VENDORID", "V100"}, {"VENDNAME", "Harbour Freight Lines"}}, &problem))
            << problem;
        ASSERT_EQ(0, ap::createVendor(link, {{"VENDORID", "V200"}, {"VENDNAME", "Old Carrier"}, {"SWACTV", "0"}},
                                      &problem))
            << problem;
        // The views are opened only after the tables exist, then composed at once so each test
        // finds them linked.
        ap = std::make_unique<Payables>(site.session());
        ASSERT_EQ(std::vector<int16_t>(6, 0), ap->compose());
        // Clears what opening and composing raised, so the first messages() call in a test sees
        // only that test's messages.
        kvErrorClear(site.session());
    }

    // Taking the numbers empties them, which is why the tests call it on its own to drop the
    // messages of earlier, accepted steps.
    std::vector<int> messages() { return TempSite::takeNumbers(site.session()); }

    // CreateAPBatch: a new batch inserted at once.
    std::string newBatch() {
        // The same browse filter of status 1 or 7 that the screen uses; the posted-batch test
        // relies on it hiding a batch set to 3.
        EXPECT_EQ(0, ap->batch.browse("((BTCHSTTS = 1) OR (BTCHSTTS = 7))"));
        EXPECT_EQ(0, ap->batch.op(KV_OP_RECORD_GENERATE, kGenerateInsert));
        EXPECT_EQ(0, ap->batch.put("BTCHDESC", "FB1001"));
        EXPECT_EQ(0, ap->batch.put("BTCHTYPE", "3"));
        EXPECT_EQ(0, ap->batch.put("INVCTYPE", "1"));
        // The key assigned by the generate: "1" for the first batch of a test and "2" for the
        // second.
        return ap->batch.get("CNTBTCH");
    }

    // CreateAPInvoice up to the header's Insert: header, one distribution line.
    int16_t enterInvoice(const std::string& vendor, const std::string& amount, const std::string& account,
                         const std::string& document) {
        View& h = ap->invoice;
        View& d = ap->detail;
        // A zero item number before Init makes the invoice take the batch's next item number on
        // insert: 1 for the first invoice, 2 for the second.
        h.put("CNTITEM", "0");
        h.op(KV_OP_INIT);
        // A bad vendor is refused here, before any line is entered; the inactive and unknown
        // vendor cases both get 1140 from this put.
        if (int16_t s = h.put("IDVEND", vendor); s != 0) return s;
        EXPECT_EQ(0, h.put("TEXTTRX", "4"));
        EXPECT_EQ(0, h.put("INVCDESC", "Freight - " + document));
        EXPECT_EQ(0, h.put("AMTGROSDOC", amount));
        EXPECT_EQ(0, h.put("SWSEPCHK", "1"));
        EXPECT_EQ(0, h.put("SWREMIT", "1"));
        d.op(KV_OP_INIT);
        EXPECT_EQ(0, d.put("CNTLINE", "0", false));
        // Mode 0 generates a line number without inserting, so the line is stored only by the
        // Insert below, after its account and amount are put.
        EXPECT_EQ(0, d.op(KV_OP_RECORD_GENERATE, 0));
        EXPECT_EQ(0, d.put("IDGLACCT", account, false));
        EXPECT_EQ(0, d.put("AMTDIST", amount));
        // A blank account passes the put above and is refused here, so the header is never
        // inserted and no invoice is stored.
        if (int16_t s = d.op(KV_OP_INSERT); s != 0) return s;
        // The document number is put only after the line; a duplicate passes this put and is
        // refused by the header's Insert with status 104.
        EXPECT_EQ(0, h.put("IDINVC", document));
        return h.op(KV_OP_INSERT);
    }

    int count(const char* viewId, const char* filter) {
        // A separate instance, so the count reads stored records only and ignores what the test's
        // own views hold pending; an empty filter counts every record.
        View v(site.session(), viewId, 1 << 7);
        // Starts at -1 so a count that fails to write shows as a mismatch rather than as zero.
        int32_t n = -1;
        EXPECT_EQ(0, v.op(KV_OP_FILTER_COUNT, 0, 0, const_cast<char*>(filter), &n));
        return n;
    }
};

TEST_F(PayablesTest, RecordGenerateWithInsertOpensConsecutiveBatches) {
    const std::string first = newBatch();
    const std::string second = newBatch();
    EXPECT_EQ("1", first);
    EXPECT_EQ("2", second);
    EXPECT_EQ(2, count("AP0020", "BTCHSTTS = 1")) << "both batches are stored at once, open";
    // The batch view still holds batch 2, the last one generated, so this Update writes its
    // description and type that the read below checks.
    EXPECT_EQ(0, ap->batch.op(KV_OP_UPDATE));
    View check(site.session(), "AP0020");
    check.put("CNTBTCH", "2");
    ASSERT_EQ(0, check.op(KV_OP_READ));
    EXPECT_EQ("FB1001", check.get("BTCHDESC"));
    EXPECT_EQ("3", check.get("BTCHTYPE"));

    // A posted batch drops out of the screen's filter of open and ready batches.
    check.put("BTCHSTTS", "3");
    ASSERT_EQ(0, check.op(KV_OP_UPDATE));
    ASSERT_EQ(0, check.browse("((BTCHSTTS = 1) OR (BTCHSTTS = 7))"));
    std::string shown;
    while (check.op(KV_OP_FETCH) == 0) shown += check.get("CNTBTCH") + " ";
    EXPECT_EQ("1 ", shown);
}

TEST_F(PayablesTest, AnInvoiceIsStoredWithItsLinesAndCountsInTheBatchTotals) {
    const std::string batch = newBatch();
    ASSERT_EQ(0, enterInvoice("V100", "250.5", "6000-100", "FB1001"));
    EXPECT_EQ("1", ap->invoice.get("CNTBTCH"));
    EXPECT_EQ("1", ap->invoice.get("CNTITEM"));
    ASSERT_EQ(0, enterInvoice("V100", "40", "6000-200", "FB1002"));
    EXPECT_EQ("2", ap->invoice.get("CNTITEM"));
    // Item 2 picks out the second invoice's line: account 6000-200, amount 40.
    EXPECT_EQ(1, count("AP0022", "CNTITEM = 2 AND IDGLACCT = \"6000-200\" AND AMTDIST = 40"));
    EXPECT_EQ(2, count("AP0022", "CNTBTCH = 1"));

    View totals(site.session(), "AP0020");
    totals.put("CNTBTCH", batch);
    ASSERT_EQ(0, totals.op(KV_OP_READ));
    EXPECT_EQ("2", totals.get("CNTINVCENT"));
    // The batch total sums the two invoices, 250.5 + 40 = 290.5, shown with three decimals.
    EXPECT_EQ("290.500", totals.get("AMTENTR"));
    EXPECT_EQ(0, totals.op(KV_OP_UPDATE)) << "the stored totals follow the batch's update";
    EXPECT_EQ(1, count("AP0020", "CNTINVCENT = 2 AND AMTENTR = 290.5"));

    View byDocument(site.session(), "AP0021");
    // Switches the read to index 1, under which the vendor and document number found the invoice.
    byDocument.op(KV_OP_ORDER, 0, 1);
    byDocument.put("IDVEND", "V100");
    byDocument.put("IDINVC", "FB1002");
    ASSERT_EQ(0, byDocument.op(KV_OP_READ)) << "an invoice is found by vendor and document number";
    EXPECT_EQ("40.000", byDocument.get("AMTGROSDOC"));
}

// Each refusal names its reason, answers its status and stores nothing.
struct Refusal {
    const char* name;
    const char* vendor;
    const char* account;
    int16_t status;
    int message;
};

TEST_F(PayablesTest, InvoicesAreRefusedForABadVendorABlankAccountOrADuplicateDocument) {
    newBatch();
    ASSERT_EQ(0, enterInvoice("V100", "10", "6000", "DOC1"));
    // Drops the messages of the accepted invoice, so each case's check sees only its own.
    messages();
    // Every case uses document DOC1; only the last has a valid vendor and account, so only it
    // reaches the header's Insert and meets the stored DOC1.
    const Refusal cases[] = {
        {"inactive vendor", "V200", "6000", 1140, 1101},
        {"unknown vendor", "V999", "6000", 1140, 1100},
        {"blank account", "V100", "", 1140, 1130},
        {"duplicate document", "V100", "6000", 104, 1121},
    };
    for (const Refusal& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.status, enterInvoice(c.vendor, "10", c.account, "DOC1"));
        std::vector<int> raised = messages();
        // Other messages may accompany the expected one; only its presence is checked.
        EXPECT_NE(raised.end(), std::find(raised.begin(), raised.end(), c.message));
        // Each case then starts its line from a cancelled detail view.
        ap->detail.op(KV_OP_CANCEL);
    }
    EXPECT_EQ(1, count("AP0021", "")) << "no refused invoice was stored";
    EXPECT_EQ(1, count("AP0022", "")) << "no line of a refused invoice was stored";
}

TEST_F(PayablesTest, AnInvoiceWithoutLinesIsRefused) {
    newBatch();
    View& h = ap->invoice;
    h.put("CNTITEM", "0");
    h.op(KV_OP_INIT);
    ASSERT_EQ(0, h.put("IDVEND", "V100"));
    h.put("AMTGROSDOC", "5");
    h.put("IDINVC", "EMPTY");
    EXPECT_EQ(1140, h.op(KV_OP_INSERT));
    // Exactly one message, and the table stays empty: a header with no distribution line is
    // refused at its Insert.
    EXPECT_EQ(std::vector<int>{1122}, messages());
    EXPECT_EQ(0, count("AP0021", ""));
}

TEST_F(PayablesTest, InvoiceDetailsNeedAStoredInvoice) {
    newBatch();
    ASSERT_EQ(0, enterInvoice("V100", "10", "6000", "DOC1"));
    View& opt = ap->invoiceOptional;
    opt.op(KV_OP_INIT);
    // Init takes the item number from the invoice it is composed with; the uncomposed view below
    // has no invoice to follow, so item 9 is put by hand and refused.
    EXPECT_EQ("1", opt.get("CNTITEM")) << "the optional field follows the composed invoice";
    opt.put("OPTFIELD", "PROJECT");
    opt.put("VALUE", "P-17");
    EXPECT_EQ(0, opt.op(KV_OP_INSERT));
    View loose(site.session(), "AP0402");
    loose.put("CNTBTCH", "1");
    loose.put("CNTITEM", "9");
    loose.put("OPTFIELD", "PROJECT");
    EXPECT_EQ(1140, loose.op(KV_OP_INSERT)) << "invoice 9 of batch 1 does not exist";
    EXPECT_EQ(std::vector<int>{1131}, messages());
}

// The detail views that write at once refuse a record whose invoice or
// distribution line is not stored, and an optional field without a name.
TEST_F(PayablesTest, InvoiceDetailsAreRefusedWithoutTheirStoredRecordOrAName) {
    newBatch();
    ASSERT_EQ(0, enterInvoice("V100", "10", "6000", "DOC1"));
    messages();  // what entering the invoice raised is not this test's
    auto lineMissing = [](const char* line) {
        return "1133 distribution optional field view: distribution line " + std::string(line) +
               " is not saved yet. Save the invoice with its lines first, then add the line's optional fields.";
    };
    const std::string invoiceMissing = ": the invoice is not saved yet. Save the invoice first, then add its payment "
                                       "schedules or optional fields.";
    const std::string nameBlank = " optional field view: enter the name of the optional field.";
    const vtest::InsertCase cases[] = {
        {"AP0401", {{"CNTBTCH", "1"}, {"CNTITEM", "1"}, {"CNTLINE", "1"}, {"OPTFIELD", "PROJECT"}}, 0, {}},
        {"AP0401", {{"CNTBTCH", "1"}, {"CNTITEM", "1"}, {"CNTLINE", "7"}, {"OPTFIELD", "PROJECT"}}, 1140,
         {lineMissing("7")}},
        {"AP0401", {{"CNTBTCH", "1"}, {"CNTITEM", "2"}, {"CNTLINE", "1"}, {"OPTFIELD", "PROJECT"}}, 1140,
         {lineMissing("1")}},
        {"AP0401", {{"CNTBTCH", "1"}, {"CNTITEM", "1"}, {"CNTLINE", "1"}, {"OPTFIELD", ""}}, 1140,
         {"1132 distribution" + nameBlank}},
        {"AP0402", {{"CNTBTCH", "1"}, {"CNTITEM", "1"}, {"OPTFIELD", ""}}, 1140, {"1132 invoice" + nameBlank}},
        {"AP0402", {{"CNTBTCH", "2"}, {"CNTITEM", "1"}, {"OPTFIELD", "PROJECT"}}, 1140,
         {"1131 invoice optional field view" + invoiceMissing}},
        {"AP0023", {{"CNTBTCH", "1"}, {"CNTITEM", "1"}, {"CNTPAYM", "1"}, {"AMTDUE", "10"}}, 0, {}},
        {"AP0023", {{"CNTBTCH", "1"}, {"CNTITEM", "3"}, {"CNTPAYM", "1"}, {"AMTDUE", "10"}}, 1140,
         {"1131 payment schedule view" + invoiceMissing}},
    };
    for (const vtest::InsertCase& c : cases) vtest::expectInsert(site.session(), c);
}

TEST_F(PayablesTest, AVendorWithInvoicesCannotBeDeleted) {
    newBatch();
    ASSERT_EQ(0, enterInvoice("V100", "10", "6000", "DOC1"));
    View v(site.session(), "AP0015");
    v.put("VENDORID", "V100");
    ASSERT_EQ(0, v.op(KV_OP_READ));
    // V100 has the invoice entered above, so the delete is refused with message 1104 alone; V200
    // has none and is deleted.
    EXPECT_EQ(1140, v.op(KV_OP_DELETE));
    EXPECT_EQ(std::vector<int>{1104}, messages());
    v.put("VENDORID", "V200");
    ASSERT_EQ(0, v.op(KV_OP_READ));
    EXPECT_EQ(0, v.op(KV_OP_DELETE));
}

TEST_F(PayablesTest, TheVendorFinderFieldsExist) {
    View v(site.session(), "AP0015");
    for (int f : {1, 2, 10, 4, 7, 3, 24, 11, 12, 13, 14, 15, 16, 17, 18, 20, 21, 122, 19, 124, 125, 121}) {
        // Starts at 0, so an op that does not write the flag fails the check for that field
        // number.
        int32_t exists = 0;
        v.op(KV_OP_FIELD_EXISTS, f, 0, &exists);
        EXPECT_EQ(1, exists) << f;
    }
}

TEST_F(PayablesTest, ComposedViewIdsFollowTheScreensLists) {
    struct Case {
        View* view;
        std::vector<std::string> ids;
    } cases[] = {
        {&ap->batch, {"AP0021"}},
        {&ap->invoice, {"AP0020", "AP0022", "AP0023", "AP0402"}},
        {&ap->detail, {"AP0021", "AP0020", "AP0401"}},
        {&ap->schedule, {"AP0021"}},
        {&ap->invoiceOptional, {"AP0021"}},
        {&ap->detailOptional, {"AP0022"}},
    };
    for (const Case& c : cases) {
        // Asks each composed view for the IDs it was composed with and compares them, slot by
        // slot, to the lists given in Payables::compose.
        const vtest::ComposedIds got = vtest::composedIds(*c.view, site.session());
        ASSERT_EQ(0, got.status);
        EXPECT_EQ(c.ids, got.ids);
    }
}

}  // namespace
