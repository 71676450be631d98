// A browse over a view with change sets (LX0303): the database evaluates the
// filter on the stored records, the pending inserts, updates and deletes are
// merged in, and the answers are those a plain browse gives once the changes
// are stored.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "storage/links.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

constexpr int32_t kNoChangeSets = 1 << 7;  // open flag: the view writes its table directly

class ChangeSetBrowseTest : public ::testing::Test {
protected:
    TempSite site;

    // 40 items with three price lists each, every item formatted as F-<item>.
    void SetUp() override {
        View v(site.session(), "LX0303", kNoChangeSets);
        ASSERT_TRUE(v.ok());
        for (int i = 0; i < 40; ++i) {
            const std::string item = "I" + std::string(i < 10 ? "0" : "") + std::to_string(i);
            for (auto [list, currency] : {std::pair{"P1", "USD"}, {"P2", "USD"}, {"P2", "EUR"}}) {
                v.op(KV_OP_INIT);
                for (auto [f, value] : {std::pair<const char*, std::string>{"ITEMNO", item}, {"PRICELIST", list},
                                        {"CURRENCY", currency}, {"FMTITEMNO", "F-" + item}, {"PRICDESC", "stored"},
                                        {"DEFPRLST", list == std::string("P1") ? "1" : "0"},
                                        {"UPDATED", i % 2 ? "1" : "0"}})
                    ASSERT_EQ(0, v.put(f, value)) << f;
                ASSERT_EQ(0, v.op(KV_OP_INSERT)) << item << list << currency;
            }
        }
    }

    uint64_t rowsRead() const { return kv::storage::browsedRows(site.session()->companyLink); }

    // The records the browse hands out, and how many rows the database read for them.
    struct Answer {
        std::vector<std::string> records;
        uint64_t rowsRead = 0;
    };
    Answer browse(View& v, const char* filter, bool ascending) {
        Answer a;
        const uint64_t before = rowsRead();
        EXPECT_EQ(0, v.browse(filter, ascending)) << filter;
        int16_t s;
        while ((s = v.op(KV_OP_FETCH)) == 0)
            a.records.push_back(v.get("ITEMNO") + "/" + v.get("PRICELIST") + "/" + v.get("CURRENCY") + " " +
                                v.get("FMTITEMNO") + " " + v.get("PRICDESC"));
        EXPECT_EQ(1020, s) << filter;
        a.rowsRead = rowsRead() - before;
        return a;
    }

    static void key(View& v, const char* item, const char* list, const char* currency) {
        v.op(KV_OP_INIT);
        v.put("ITEMNO", item);
        v.put("PRICELIST", list);
        v.put("CURRENCY", currency);
    }
    static void change(View& v, const char* item, const char* list, const char* currency, const char* field,
                       const char* value) {
        key(v, item, list, currency);
        ASSERT_EQ(0, v.op(KV_OP_READ)) << item << list << currency;
        ASSERT_EQ(0, v.put(field, value));
        ASSERT_EQ(0, v.op(KV_OP_UPDATE)) << item << list << currency;
    }
};

TEST_F(ChangeSetBrowseTest, FilterReachesTheDatabaseAndPendingChangesAreMerged) {
    View pending(site.session(), "LX0303");
    ASSERT_TRUE(pending.ok());
    // Pending: an insert that matches, an update that makes a record match,
    // one that changes a matching record, one that makes a record no longer
    // match, a delete of a matching record.
    key(pending, "I05", "P3", "CAD");
    pending.put("FMTITEMNO", "F-I05");
    pending.put("PRICDESC", "inserted");
    ASSERT_EQ(0, pending.op(KV_OP_INSERT));
    change(pending, "I07", "P1", "USD", "FMTITEMNO", "F-I05");
    change(pending, "I05", "P2", "USD", "PRICDESC", "updated");
    change(pending, "I05", "P2", "EUR", "FMTITEMNO", "F-X");
    key(pending, "I06", "P1", "USD");
    ASSERT_EQ(0, pending.op(KV_OP_READ));
    ASSERT_EQ(0, pending.op(KV_OP_DELETE));

    struct Case {
        const char* filter;
        bool ascending;
    };
    const Case cases[] = {
        {"FMTITEMNO = F-I05", true},                           // no key field
        {"FMTITEMNO = F-I05", false},                          // backward
        {"FMTITEMNO = F-I05 AND DEFPRLST = 1", true},          // both stored fields
        {"FMTITEMNO >= F-I05 AND FMTITEMNO < F-I08", true},    // a range
        {"FMTITEMNO = F-X OR PRICDESC = updated", true},       // an OR
        {"ITEMNO = I06 OR (ITEMNO = I07 AND UPDATED = 1)", true},
        {"ITEMNO = I05", true},                                // a key range
        {"PRICDESC LIKE \"*ted\"", true},                      // a pattern
    };
    // What a plain browse reads of the stored records, filter by filter.
    View plain(site.session(), "LX0303", kNoChangeSets);
    std::vector<uint64_t> storedRows;
    for (const Case& c : cases) {
        const Answer a = browse(plain, c.filter, c.ascending);
        EXPECT_LT(a.rowsRead, 20u) << c.filter << ": the database filters for the plain browse";
        storedRows.push_back(a.rowsRead);
    }
    std::vector<Answer> merged;
    for (size_t i = 0; i < std::size(cases); ++i) {
        merged.push_back(browse(pending, cases[i].filter, cases[i].ascending));
        EXPECT_EQ(storedRows[i], merged[i].rowsRead)
            << cases[i].filter << ": the database reads what a plain browse reads, not the 120 stored records";
    }
    // Stored, the changes give a plain browse the same answers.
    ASSERT_EQ(0, pending.op(KV_OP_POST));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(browse(plain, cases[i].filter, cases[i].ascending).records, merged[i].records) << cases[i].filter;
    // The cases see every kind of pending change.
    EXPECT_EQ((std::vector<std::string>{"I05/P1/USD F-I05 stored", "I05/P2/USD F-I05 updated",
                                        "I05/P3/CAD F-I05 inserted", "I07/P1/USD F-I05 stored"}),
              merged[0].records);
    EXPECT_EQ((std::vector<std::string>{"I06/P2/EUR F-I06 stored", "I06/P2/USD F-I06 stored",
                                        "I07/P1/USD F-I05 stored", "I07/P2/EUR F-I07 stored",
                                        "I07/P2/USD F-I07 stored"}),
              merged[5].records)
        << "the deleted I06/P1/USD is left out";
}

}  // namespace
