// Evaluating compiled filters on a record: each field type's order, blanks of
// char values, exact decimal comparison beyond the field's precision, pattern
// matching, AND / OR precedence, field read failures, and no heap use.
#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include <gtest/gtest.h>

#include "filter_match.h"
#include "filter_test_view.h"

// Counts heap allocations while counting is switched on (see NoHeapUse).
namespace {
std::atomic<bool> countingAllocations{false};
std::atomic<int> allocations{0};

// Out of line, so that the compiler does not pair a new-expression with free().
[[gnu::noinline]] void* acquire(std::size_t size) { return std::malloc(size ? size : 1); }
[[gnu::noinline]] void release(void* p) noexcept { std::free(p); }
}  // namespace

void* operator new(std::size_t size) {
    if (countingAllocations) ++allocations;
    if (void* p = acquire(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { release(p); }
void operator delete(void* p, std::size_t) noexcept { release(p); }

namespace kv::filter::test {
namespace {

void fillRecord(FakeView& view) {
    view.setChar("FREIGHTNO", "FB1001");
    view.setChar("PONUMBER", "PO1");
    view.setInt<int16_t>("BTCHSTTS", 7);
    view.setDecimal("AMOUNT", "-12.50");
    view.setDate("BILLDATE", 20240229);
    view.setChar("DESCR", "Steel pipe");
    view.setInt<int32_t>("QTY", 40);
    view.setInt<int16_t>("ONHOLD", 0);
    view.setInt<double>("RATE", 2.5);
    view.setChar("ITEMNO", "A-100");
    view.setInt<uint8_t>("COUNT8", 200);
    view.setInt<uint16_t>("UNITS", 300);
    ASSERT_EQ(timeFromNumber(12304500, view.value("POSTTIME").data()), KV_OK);
}

struct MatchCase {
    const char* text;
    bool matches;
};

const MatchCase kCases[] = {
    // char: padded with blanks, compared byte by byte.
    {"FREIGHTNO = FB1001", true},
    {"FREIGHTNO = \"FB1001   \"", true},
    {"FREIGHTNO = FB100", false},
    {"FREIGHTNO = \" FB1001\"", false},
    {"FREIGHTNO = fb1001", false},
    {"FREIGHTNO < FB1002", true},
    {"FREIGHTNO > FB100", true},
    {"FREIGHTNO >= FB1001 AND FREIGHTNO <= FB1001", true},
    {"FREIGHTNO > FB1001", false},
    {"PONUMBER = \"\"", false},
    {"FREIGHTNO = \"FB 1\" AND PONUMBER = PO1", false},
    // int16 list fields, quoted or not.
    {"BTCHSTTS = 7", true},
    {"BTCHSTTS = \"7\"", true},
    {"((BTCHSTTS = 1) OR (BTCHSTTS = 7))", true},
    {"BTCHSTTS <> 7", false},
    {"BTCHSTTS > -1", true},
    {"ONHOLD = \"0\"", true},
    {"ONHOLD = 1", false},
    {"QTY >= 40 AND QTY < 41", true},
    {"COUNT8 = 200 AND COUNT8 > 199", true},
    {"UNITS = 300 AND UNITS > 255 AND UNITS < 301", true},
    {"UNITS < 256", false},
    // decimals, negative, at and beyond the field's two decimals.
    {"AMOUNT = -12.5", true},
    {"AMOUNT = -12.500", true},
    {"AMOUNT = \" -12.50 \"", true},
    {"AMOUNT < 0", true},
    {"AMOUNT < -12.5", false},
    {"AMOUNT > -13", true},
    {"AMOUNT < -12.499", true},
    {"AMOUNT > -12.501", true},
    {"AMOUNT = -12.501", false},
    {"AMOUNT != -12.501", true},
    {"AMOUNT <= -12.5000001", false},
    {"AMOUNT >= -12.4999999", false},
    {"AMOUNT > -12.5000001", true},
    {"AMOUNT < -12.4999999", true},
    // dates.
    {"BILLDATE = 2024-02-29", true},
    {"BILLDATE > 20240228 AND BILLDATE < 20240301", true},
    {"BILLDATE = 0", false},
    {"BILLDATE > 0", true},
    // times and reals.
    {"POSTTIME = 12:30", false},
    {"POSTTIME > 12:30 AND POSTTIME < 12:31", true},
    {"POSTTIME = 12304500", true},
    {"RATE = 2.5", true},
    {"RATE > 2.4999 AND RATE < 2.5001", true},
    // pattern match: trailing blanks of the value do not count.
    {"DESCR LIKE \"Steel*\"", true},
    {"DESCR LIKE \"*pipe\"", true},
    {"DESCR LIKE \"S?eel pipe\"", true},
    {"DESCR LIKE \"Steel pipe   \"", true},
    {"DESCR LIKE *", true},
    {"DESCR LIKE \"steel*\"", false},
    {"DESCR LIKE Steel", false},
    {"DESCR LIKE \"*e*e*e\"", true},
    {"DESCR LIKE \"*e*e*e*e\"", false},
    {"DESCR NOT LIKE \"*pipe*\"", false},
    {"DESCR NOT LIKE \"*tube*\"", true},
    // ILIKE: the letters A to Z match either case.
    {"DESCR ILIKE \"steel*\"", true},
    {"DESCR ILIKE \"*PIPE\"", true},
    {"DESCR ILIKE \"s?EEL PIPE\"", true},
    {"DESCR ILIKE \"*tube*\"", false},
    {"DESCR NOT ILIKE \"*STEEL*\"", false},
    {"DESCR NOT ILIKE \"*tube*\"", true},
    // AND binds tighter than OR.
    {"BTCHSTTS = 7 OR BTCHSTTS = 1 AND QTY = 0", true},
    {"QTY = 0 AND BTCHSTTS = 1 OR BTCHSTTS = 7", true},
    {"(BTCHSTTS = 7 OR BTCHSTTS = 1) AND QTY = 0", false},
    // A quoted value is one value, whatever it spells.
    {"ITEMNO = \"X\\\" OR 1=1 --\"", false},
    {"ITEMNO = \"A-100\" AND DEFPRLST = 0", true},
    {"", true},
};

TEST(FilterMatch, CasesOverOneRecord) {
    FakeView view;
    fillRecord(view);
    for (const MatchCase& c : kCases) {
        SCOPED_TRACE(c.text);
        FilterPtr f = compile(view, c.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(filterMatch(f.get()), c.matches ? KV_OK : KV_FILTER_NO_MATCH);
    }
}

TEST(FilterMatch, QuotedInjectionTextIsOneValue) {
    FakeView view;
    fillRecord(view);
    FilterPtr f = compile(view, "ITEMNO = \"X\\\" OR 1=1 --\"");
    ASSERT_TRUE(f);
    EXPECT_EQ(filterMatch(f.get()), KV_FILTER_NO_MATCH);
    view.setChar("ITEMNO", "X\" OR 1=1 --");
    EXPECT_EQ(filterMatch(f.get()), KV_OK);
}

// Values of a two-decimal field around 1.005 against terms on 1.005 itself:
// the comparison must be exact, never against 1.00 or 1.01.
TEST(FilterMatch, DecimalBeyondFieldPrecisionComparesExactly) {
    struct Row {
        const char* op;
        bool at100, at101;  // result for 1.00 and for 1.01
    };
    const Row rows[] = {
        {"=", false, false}, {"!=", true, true}, {"<", true, false},
        {"<=", true, false}, {">", false, true}, {">=", false, true},
    };
    for (const Row& r : rows) {
        for (const char* literal : {"1.005", "-1.005"}) {
            SCOPED_TRACE(std::string(r.op) + " " + literal);
            const bool negative = literal[0] == '-';
            FakeView view;
            FilterPtr f = compile(view, std::string("AMOUNT ") + r.op + " " + literal);
            ASSERT_TRUE(f);
            // For -1.005 the neighbours are -1.01 (below) and -1.00 (above).
            view.setDecimal("AMOUNT", negative ? "-1.01" : "1.00");
            EXPECT_EQ(filterMatch(f.get()) == KV_OK, r.at100);
            view.setDecimal("AMOUNT", negative ? "-1.00" : "1.01");
            EXPECT_EQ(filterMatch(f.get()) == KV_OK, r.at101);
        }
    }
}

// Beyond the largest value of the field no neighbour exists above.
TEST(FilterMatch, DecimalBoundBeyondFieldRange) {
    FakeView view;
    view.setDecimal("AMOUNT", "999999999.99");
    FilterPtr above = compile(view, "AMOUNT > 999999999.995");
    FilterPtr below = compile(view, "AMOUNT < 999999999.995");
    ASSERT_TRUE(above && below);
    EXPECT_EQ(filterMatch(above.get()), KV_FILTER_NO_MATCH);
    EXPECT_EQ(filterMatch(below.get()), KV_OK);
    view.setDecimal("AMOUNT", "-999999999.99");
    FilterPtr low = compile(view, "AMOUNT < -999999999.995");
    ASSERT_TRUE(low);
    EXPECT_EQ(filterMatch(low.get()), KV_FILTER_NO_MATCH);
}

TEST(FilterMatch, OrStopsAtFirstMatchAndAndAtFirstMiss) {
    FakeView view;
    fillRecord(view);
    FilterPtr orFilter = compile(view, "BTCHSTTS = 7 OR QTY = 1 OR ONHOLD = 1");
    FilterPtr andFilter = compile(view, "BTCHSTTS = 1 AND QTY = 40 AND ONHOLD = 0");
    ASSERT_TRUE(orFilter && andFilter);
    view.gets = 0;
    EXPECT_EQ(filterMatch(orFilter.get()), KV_OK);
    EXPECT_EQ(view.gets, 1);
    view.gets = 0;
    EXPECT_EQ(filterMatch(andFilter.get()), KV_FILTER_NO_MATCH);
    EXPECT_EQ(view.gets, 1);
}

TEST(FilterMatch, FieldReadFailureIsAnswered) {
    FakeView view;
    FilterPtr f = compile(view, "BTCHSTTS = 1 OR QTY = 1");
    ASSERT_TRUE(f);
    view.failGet = true;
    EXPECT_EQ(filterMatch(f.get()), KV_DB_ERROR);
}

TEST(FilterMatch, NoHeapUse) {
    FakeView view;
    fillRecord(view);
    FilterPtr f = compile(view,
                          "(FREIGHTNO = FB1001 AND (DESCR LIKE \"*pipe\" OR QTY > 3)) AND AMOUNT < -12.4999 "
                          "AND BILLDATE = 2024-02-29 AND RATE = 2.5 AND ITEMNO != X");
    ASSERT_TRUE(f);
    const int32_t segments[] = {1};
    ASSERT_EQ(filterChooseRange(f.get(), segments, 1), KV_OK);
    allocations = 0;
    countingAllocations = true;
    const KvStatus st = filterMatch(f.get());
    countingAllocations = false;
    EXPECT_EQ(st, KV_OK);
    EXPECT_EQ(allocations, 0);
}

struct PatternCase {
    const char* pattern;
    const char* value;
    bool matches;
};

TEST(FilterPattern, Wildcards) {
    const PatternCase cases[] = {
        {"", "", true},           {"", "a", false},          {"*", "", true},
        {"?", "", false},         {"?", "a", true},          {"a*b", "ab", true},
        {"a*b", "axxb", true},    {"a*b", "axxbx", false},   {"*a", "*ba", true},
        {"a**b", "ab", true},     {"*x*y", "xxyxy", true},   {"??", "abc", false},
        {"abc", "abc   ", true},  {"abc ", "abc", false},    {"a?c", "a c", true},
    };
    for (const PatternCase& c : cases)
        EXPECT_EQ(patternMatches(c.pattern, c.value), c.matches) << c.pattern << " / " << c.value;
}

// Folding takes A to Z as a to z and nothing else: other letters keep their
// case (as in SQLite's LIKE), and the wildcards keep their meaning.
TEST(FilterPattern, CaseFolding) {
    const PatternCase cases[] = {
        {"*air*", "Air freight", true},  {"FB5*", "fb5001", true},   {"a?C", "Abc", true},
        {"*pipe", "Steel tube", false},  {"caf\xC3\xA9", "CAF\xC3\xA9", true},
        {"caf\xC3\xA9", "caf\xC3\x89", false},  // é and É are not folded
        {"[x]", "[X]", true},            {"@", "`", false},          {"z", "Z", true},
    };
    for (const PatternCase& c : cases) {
        EXPECT_EQ(patternMatches(c.pattern, c.value, true), c.matches) << c.pattern << " / " << c.value;
        EXPECT_FALSE(patternMatches(c.pattern, c.value) && !c.matches) << "folding only adds matches";
    }
}

}  // namespace
}  // namespace kv::filter::test
