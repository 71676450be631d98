// Key ranges: which leading key segments a filter fixes, priming the record
// with their values, and the "no later record can match" answer.
#include <string>

#include <gtest/gtest.h>

#include "filter_test_view.h"

namespace kv::filter::test {
namespace {

// A key on FREIGHTNO, PONUMBER, ITEMNO (view fields 1, 2, 10).
const int32_t kKey[] = {1, 2, 10};

// A filter text and how many leading segments of kKey it should fix.
struct RangeCase {
    const char* text;
    int16_t prefix;
};

// Counting stops at the first segment that has no top-level equality. "FREIGHTNO = A AND ITEMNO =
// C" fixes 1, because PONUMBER, the second segment, is not fixed, even though ITEMNO is. The order
// of the AND terms does not matter. A top-level OR, a range comparison or a LIKE fixes nothing.
// Parentheses that only repeat one AND flatten, so that text still fixes 2.
TEST(FilterRange, LeadingSegmentsFixedByTopLevelEquality) {
    const RangeCase cases[] = {
        {"FREIGHTNO = FB1001", 1},
        {"FREIGHTNO = \"FB 1\" AND PONUMBER = PO1", 2},
        {"PONUMBER = PO1 AND FREIGHTNO = FB1", 2},
        {"FREIGHTNO = A AND PONUMBER = B AND ITEMNO = C AND QTY = 1", 3},
        {"FREIGHTNO = A AND ITEMNO = C", 1},
        {"PONUMBER = PO1", 0},
        {"FREIGHTNO = A OR FREIGHTNO = B", 0},
        {"(FREIGHTNO = A AND PONUMBER = B) OR QTY = 1", 0},
        {"FREIGHTNO >= A AND PONUMBER = B", 0},
        {"FREIGHTNO LIKE A AND PONUMBER = B", 0},
        {"FREIGHTNO = A AND (PONUMBER = B OR QTY = 1)", 1},
        {"FREIGHTNO = A AND PONUMBER != B", 1},
        {"((FREIGHTNO = A) AND (PONUMBER = B))", 2},
        {"", 0},
    };
    for (const RangeCase& c : cases) {
        SCOPED_TRACE(c.text);
        FakeView view;
        FilterPtr f = compile(view, c.text);
        ASSERT_TRUE(f);
        ASSERT_EQ(filterChooseRange(f.get(), kKey, 3), KV_OK);
        EXPECT_EQ(filterKeyPrefix(f.get()), c.prefix);
    }
}

// AMOUNT holds two decimals, so 1.005 can never equal a stored value. That term fixes no segment,
// while 1.50 can be stored and fixes the first.
TEST(FilterRange, DecimalEqualityTheFieldCannotHoldFixesNothing) {
    FakeView view;
    const int32_t key[] = {4};
    FilterPtr inexact = compile(view, "AMOUNT = 1.005");
    FilterPtr exact = compile(view, "AMOUNT = 1.50");
    ASSERT_TRUE(inexact && exact);
    ASSERT_EQ(filterChooseRange(inexact.get(), key, 1), KV_OK);
    ASSERT_EQ(filterChooseRange(exact.get(), key, 1), KV_OK);
    EXPECT_EQ(filterKeyPrefix(inexact.get()), 0);
    EXPECT_EQ(filterKeyPrefix(exact.get()), 1);
}

// A second choice replaces the first one. The key led by ITEMNO has no equality on its first
// segment, so the prefix falls to 0. Null segment fields answer KV_INVALID_ARGUMENT, and a null
// filter has prefix 0.
TEST(FilterRange, ChoosingAgainReplacesTheRange) {
    FakeView view;
    FilterPtr f = compile(view, "PONUMBER = B AND FREIGHTNO = A");
    ASSERT_TRUE(f);
    ASSERT_EQ(filterChooseRange(f.get(), kKey, 3), KV_OK);
    EXPECT_EQ(filterKeyPrefix(f.get()), 2);
    const int32_t byItem[] = {10, 1};
    ASSERT_EQ(filterChooseRange(f.get(), byItem, 2), KV_OK);
    EXPECT_EQ(filterKeyPrefix(f.get()), 0);
    EXPECT_EQ(filterChooseRange(f.get(), nullptr, 1), KV_INVALID_ARGUMENT);
    EXPECT_EQ(filterKeyPrefix(nullptr), 0);
}

// Priming writes only the chosen segments. Before any range is chosen it writes nothing.
// Afterwards FREIGHTNO and PONUMBER take the filter's values, blank-padded to their field sizes.
// ITEMNO, which has no equality, keeps its old value, and so does QTY, which is not a key segment.
TEST(FilterRange, PrimeWritesTheFixedSegmentsOnly) {
    FakeView view;
    view.setChar("FREIGHTNO", "OLD");
    view.setChar("PONUMBER", "OLDPO");
    view.setChar("ITEMNO", "OLDITEM");
    view.setInt<int32_t>("QTY", 9);
    FilterPtr f = compile(view, "QTY = 1 AND PONUMBER = PO1 AND FREIGHTNO = \"FB 1\"");
    ASSERT_TRUE(f);
    ASSERT_EQ(filterPrime(f.get()), KV_OK);  // no range chosen: nothing written
    EXPECT_EQ(view.value("FREIGHTNO"), "OLD       ");
    ASSERT_EQ(filterChooseRange(f.get(), kKey, 3), KV_OK);
    ASSERT_EQ(filterPrime(f.get()), KV_OK);
    EXPECT_EQ(view.value("FREIGHTNO"), "FB 1      ");
    EXPECT_EQ(view.value("PONUMBER"), "PO1     ");
    EXPECT_EQ(view.value("ITEMNO"), "OLDITEM     ");
    int32_t qty = 0;
    // QTY is read back as its four raw bytes.
    std::memcpy(&qty, view.value("QTY").data(), 4);
    EXPECT_EQ(qty, 9);
}

// With no range chosen, a record with the wrong FREIGHTNO is plain KV_FILTER_NO_MATCH. Once
// FREIGHTNO is a fixed segment, the same record answers KV_FILTER_NO_MATCH_END. When the segment
// agrees but QTY fails, the answer is plain KV_FILTER_NO_MATCH again.
TEST(FilterRange, RecordOutsideTheRangeEndsTheBrowse) {
    FakeView view;
    FilterPtr f = compile(view, "FREIGHTNO = FB1 AND QTY > 5");
    ASSERT_TRUE(f);
    view.setChar("FREIGHTNO", "FB2");
    view.setInt<int32_t>("QTY", 9);
    EXPECT_EQ(filterMatch(f.get()), KV_FILTER_NO_MATCH);  // no range chosen
    ASSERT_EQ(filterChooseRange(f.get(), kKey, 3), KV_OK);
    EXPECT_EQ(filterMatch(f.get()), KV_FILTER_NO_MATCH_END);
    view.setChar("FREIGHTNO", "FB1");
    EXPECT_EQ(filterMatch(f.get()), KV_OK);
    view.setInt<int32_t>("QTY", 1);
    EXPECT_EQ(filterMatch(f.get()), KV_FILTER_NO_MATCH);
}

}  // namespace
}  // namespace kv::filter::test
