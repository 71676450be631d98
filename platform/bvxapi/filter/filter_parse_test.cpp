// Compiling filter text: the normalised text of valid filters, and the exact
// status and message (with its position) of malformed ones.
#include <string>

#include <gtest/gtest.h>

#include "filter_test_view.h"

namespace kv::filter::test {
namespace {

// One compile that must succeed: the input text and the exact text filterText must give back for
// it.
struct ValidCase {
    const char* text;
    const char* normalised;
};

// Each row shows one rule of the normalised form. In "freightno=fb1001 and BtchStts<>2" the field
// names are upper-cased, the unquoted value keeps its case, one blank goes around each operator
// and <> comes back as !=. In "FREIGHTNO = AND" the word after an operator is read as a value, not
// as a keyword. Trailing blanks and tabs, newlines and carriage returns between tokens vanish.
// Blank text normalises to "".
const ValidCase kValid[] = {
    // Filters the system itself writes.
    {"FREIGHTNO = FB1001", "FREIGHTNO = FB1001"},
    {"((BTCHSTTS = 1) OR (BTCHSTTS = 7))", "BTCHSTTS = 1 OR BTCHSTTS = 7"},
    {"(ISCOMPLETE = \"0\" And (PORTYPE = \"1\" Or PORTYPE = \"4\") And ONHOLD = \"0\")",
     "ISCOMPLETE = \"0\" AND (PORTYPE = \"1\" OR PORTYPE = \"4\") AND ONHOLD = \"0\""},
    {"ITEMNO = \"A-100\" AND DEFPRLST = 1", "ITEMNO = \"A-100\" AND DEFPRLST = 1"},
    {"FREIGHTNO = \"FB 1\" AND PONUMBER = PO1", "FREIGHTNO = \"FB 1\" AND PONUMBER = PO1"},
    {"FREIGHTNO = FB1001     ", "FREIGHTNO = FB1001"},
    // Letter case, spacing and operator spellings.
    {"freightno=fb1001 and BtchStts<>2", "FREIGHTNO = fb1001 AND BTCHSTTS != 2"},
    {"AMOUNT>=1.5 AND AMOUNT<=2 AND QTY<3 AND QTY>-1 AND QTY!=0",
     "AMOUNT >= 1.5 AND AMOUNT <= 2 AND QTY < 3 AND QTY > -1 AND QTY != 0"},
    {"descr like \"A*\" or descr NOT  LIKE ?B", "DESCR LIKE \"A*\" OR DESCR NOT LIKE ?B"},
    {"descr ilike \"a*\" or descr not ILike ?B", "DESCR ILIKE \"a*\" OR DESCR NOT ILIKE ?B"},
    {"\tBTCHSTTS\n=\r1", "BTCHSTTS = 1"},
    // AND binds tighter than OR; nested lists of one kind flatten.
    {"BTCHSTTS = 1 OR QTY = 2 AND ONHOLD = 0", "BTCHSTTS = 1 OR (QTY = 2 AND ONHOLD = 0)"},
    {"(BTCHSTTS = 1 AND (QTY = 2 AND ONHOLD = 0))", "BTCHSTTS = 1 AND QTY = 2 AND ONHOLD = 0"},
    {"(BTCHSTTS = 1 OR QTY = 2) AND (ONHOLD = 0 OR QTY = 3)",
     "(BTCHSTTS = 1 OR QTY = 2) AND (ONHOLD = 0 OR QTY = 3)"},
    // Quoted strings keep their escapes; the right-hand side is always a value.
    {"ITEMNO = \"X\\\" OR 1=1 --\"", "ITEMNO = \"X\\\" OR 1=1 --\""},
    {"FREIGHTNO = \"a\\\\b\"", "FREIGHTNO = \"a\\\\b\""},
    {"FREIGHTNO = AND", "FREIGHTNO = AND"},
    {"FREIGHTNO = \"\"", "FREIGHTNO = \"\""},
    {"FREIGHTNO = x AND(QTY=1)", "FREIGHTNO = x AND QTY = 1"},
    // Values of each type.
    {"BILLDATE = 2024-02-29 OR BILLDATE = 20240301 OR BILLDATE = 0",
     "BILLDATE = 2024-02-29 OR BILLDATE = 20240301 OR BILLDATE = 0"},
    {"POSTTIME >= 12:30 AND POSTTIME < 13000000", "POSTTIME >= 12:30 AND POSTTIME < 13000000"},
    {"RATE > 1e-3 AND COUNT8 = 255", "RATE > 1e-3 AND COUNT8 = 255"},
    {"AMOUNT = -12.345", "AMOUNT = -12.345"},
    // Blank text is no condition.
    {"", ""},
    {"   \t ", ""},
};

// Each row is compiled against a fresh FakeView, so no row sees field values set by another. The
// row is then compiled a second time from its own normalised text. That checks the round-trip
// property: the rendered text parses to a tree that renders to the same text.
TEST(FilterCompile, ValidTextsNormalise) {
    for (const ValidCase& c : kValid) {
        SCOPED_TRACE(c.text);
        FakeView view;
        FilterPtr f = compile(view, c.text);
        ASSERT_TRUE(f);
        EXPECT_EQ(std::string(filterText(f.get())), c.normalised);
        // A successful compile leaves the last error empty, not holding a message from an earlier
        // failure.
        EXPECT_STREQ(filterLastError(), "");
        // The normalised text compiles again to itself.
        FilterPtr again = compile(view, filterText(f.get()));
        ASSERT_TRUE(again);
        EXPECT_EQ(std::string(filterText(again.get())), c.normalised);
    }
}

// A null text is taken like blank text. The compile answers KV_OK, the filter's text is "" and
// filterMatch answers KV_OK with no condition to test. The view's gets count is still zero after
// the compile and the match.
TEST(FilterCompile, NullTextIsNoCondition) {
    FakeView view;
    KvFilterFields fields = view.callbacks();
    KvFilter* f = nullptr;
    ASSERT_EQ(filterCompile(nullptr, &fields, &f), KV_OK);
    // FilterPtr takes the raw filter, so it is released when the test ends.
    FilterPtr owned(f);
    EXPECT_STREQ(filterText(f), "");
    EXPECT_EQ(filterMatch(f), KV_OK);
    EXPECT_EQ(view.gets, 0);
}

// One compile that must fail: the text, the status it must answer and the whole message
// filterLastError must then give.
struct BadCase {
    const char* text;
    KvStatus status;
    const char* message;
};

// Positions are 1-based characters. A missing value points one past the end: "FREIGHTNO =" is 11
// characters long, so the error is at 12. A value error points at the value's first character: in
// "BTCHSTTS = 40000" the 4 is character 12. An operator the field type cannot take points at the
// operator, as in "QTY LIKE" at 5. In "QTY = 1 OR nosuch = \"" the unknown name is reported,
// upper-cased, before the unterminated string after it is reached. A bad escape points at its
// backslash.
const BadCase kBad[] = {
    {"FREIGHTNO =", KV_FILTER_SYNTAX, "Filter error at position 12: expected a value after '='."},
    {"FREIGHTNO = (", KV_FILTER_SYNTAX, "Filter error at position 13: expected a value after '='."},
    {"QTY LIKE", KV_FILTER_VALUE, "Filter error at position 5: expected a character field for LIKE; QTY is not one."},
    {"QTY NOT ILIKE 1", KV_FILTER_VALUE,
     "Filter error at position 5: expected a character field for NOT ILIKE; QTY is not one."},
    {"= 5", KV_FILTER_SYNTAX, "Filter error at position 1: expected a field name or '(', found '='."},
    {"FREIGHTNO FB1001", KV_FILTER_SYNTAX,
     "Filter error at position 11: expected an operator (=, !=, <>, <, <=, >, >=, LIKE, ILIKE, NOT LIKE or NOT ILIKE) "
     "after FREIGHTNO, found 'FB1001'."},
    {"FREIGHTNO", KV_FILTER_SYNTAX,
     "Filter error at position 10: expected an operator (=, !=, <>, <, <=, >, >=, LIKE, ILIKE, NOT LIKE or NOT ILIKE) "
     "after FREIGHTNO, found the end of the filter."},
    {"BTCHSTTS = 1 QTY = 2", KV_FILTER_SYNTAX,
     "Filter error at position 14: expected AND, OR or the end of the filter, found 'QTY'."},
    {"BTCHSTTS = 1)", KV_FILTER_SYNTAX,
     "Filter error at position 13: expected AND, OR or the end of the filter, found ')'."},
    {"(BTCHSTTS = 1", KV_FILTER_SYNTAX, "Filter error at position 14: expected ')' to close the '(' at position 1."},
    {"(BTCHSTTS = 1 QTY", KV_FILTER_SYNTAX, "Filter error at position 15: expected AND, OR or ')', found 'QTY'."},
    {"BTCHSTTS = 1 AND", KV_FILTER_SYNTAX,
     "Filter error at position 17: expected a field name or '(', found the end of the filter."},
    {"BTCHSTTS = 1 AND ()", KV_FILTER_SYNTAX, "Filter error at position 19: expected a field name or '(', found ')'."},
    {"FREIGHTNO = \"FB1", KV_FILTER_SYNTAX,
     "Filter error at position 13: expected a closing '\"' for the string that starts here."},
    {"FREIGHTNO = \"a\\b\"", KV_FILTER_SYNTAX,
     "Filter error at position 15: expected '\"' or '\\' after '\\' in a string."},
    {"QTY NOT = 1", KV_FILTER_SYNTAX, "Filter error at position 9: expected LIKE or ILIKE after NOT, found '='."},
    {"NOSUCH = 1", KV_FILTER_FIELD, "Filter error at position 1: unknown field 'NOSUCH'; expected a field name of this view."},
    {"QTY = 1 OR nosuch = \"", KV_FILTER_FIELD,
     "Filter error at position 12: unknown field 'NOSUCH'; expected a field name of this view."},
    {"FREIGHTNO = \"ABCDEFGHIJK\"", KV_FILTER_VALUE,
     "Filter error at position 13: expected at most 10 characters for FREIGHTNO, found 11 in 'ABCDEFGHIJK'."},
    {"BTCHSTTS = 40000", KV_FILTER_VALUE,
     "Filter error at position 12: expected a whole number from -32768 to 32767 for BTCHSTTS, found '40000'."},
    {"BTCHSTTS = 1.5", KV_FILTER_VALUE,
     "Filter error at position 12: expected a whole number from -32768 to 32767 for BTCHSTTS, found '1.5'."},
    {"COUNT8 = -1", KV_FILTER_VALUE,
     "Filter error at position 10: expected a whole number from 0 to 255 for COUNT8, found '-1'."},
    {"AMOUNT = 1.123456789", KV_FILTER_VALUE,
     "Filter error at position 10: expected at most 7 decimals for AMOUNT, found '1.123456789'."},
    {"AMOUNT = 1234567890", KV_FILTER_VALUE,
     "Filter error at position 10: expected a number with at most 9 digits before the point for AMOUNT, found "
     "'1234567890'."},
    {"AMOUNT = 1.2.3", KV_FILTER_VALUE, "Filter error at position 10: expected a number for AMOUNT, found '1.2.3'."},
    {"AMOUNT = -", KV_FILTER_VALUE, "Filter error at position 10: expected a number for AMOUNT, found '-'."},
    {"BILLDATE = 20230229", KV_FILTER_VALUE,
     "Filter error at position 12: expected a date as YYYYMMDD or YYYY-MM-DD (0 for no date) for BILLDATE, found "
     "'20230229'."},
    {"POSTTIME = 25:00", KV_FILTER_VALUE,
     "Filter error at position 12: expected a time as HHMMSSCC, HH:MM or HH:MM:SS for POSTTIME, found '25:00'."},
    {"RATE = 1,5", KV_FILTER_VALUE, "Filter error at position 8: expected a number for RATE, found '1,5'."},
    {"RATE > inf", KV_FILTER_VALUE, "Filter error at position 8: expected a number for RATE, found 'inf'."},
};

// Every failure must answer its status, leave the out pointer null and set the message exactly.
TEST(FilterCompile, MalformedTextsNameWhereAndWhat) {
    for (const BadCase& c : kBad) {
        SCOPED_TRACE(c.text);
        FakeView view;
        KvFilterFields fields = view.callbacks();
        KvFilter* f = nullptr;
        EXPECT_EQ(filterCompile(c.text, &fields, &f), c.status);
        // No filter is handed out when compiling fails.
        EXPECT_EQ(f, nullptr);
        EXPECT_STREQ(filterLastError(), c.message);
        filterRelease(f);
    }
}

// The parentheses limit is 64 levels. Text opened by 64 '(' compiles. With 65 the error names
// position 65, which is the '(' that would open the 65th level.
TEST(FilterCompile, NestingDepthIsBounded) {
    FakeView view;
    KvFilterFields fields = view.callbacks();
    KvFilter* f = nullptr;
    // 64 opening parentheses, one term, then 64 closing ones.
    const std::string deepest = std::string(64, '(') + "QTY = 1" + std::string(64, ')');
    ASSERT_EQ(filterCompile(deepest.c_str(), &fields, &f), KV_OK) << filterLastError();
    filterRelease(f);
    const std::string tooDeep = std::string(65, '(') + "QTY = 1" + std::string(65, ')');
    EXPECT_EQ(filterCompile(tooDeep.c_str(), &fields, &f), KV_FILTER_SYNTAX);
    EXPECT_STREQ(filterLastError(), "Filter error at position 65: expected at most 64 levels of parentheses.");
}

// The last error follows the most recent compile: a failure sets a message and a later success
// empties it. Missing fields callbacks or a missing out pointer answer KV_INVALID_ARGUMENT.
TEST(FilterCompile, ErrorIsClearedBySuccessAndArgumentsChecked) {
    FakeView view;
    KvFilterFields fields = view.callbacks();
    KvFilter* f = nullptr;
    ASSERT_EQ(filterCompile("QTY =", &fields, &f), KV_FILTER_SYNTAX);
    EXPECT_STRNE(filterLastError(), "");
    ASSERT_EQ(filterCompile("QTY = 1", &fields, &f), KV_OK);
    EXPECT_STREQ(filterLastError(), "");
    filterRelease(f);
    EXPECT_EQ(filterCompile("QTY = 1", nullptr, &f), KV_INVALID_ARGUMENT);
    EXPECT_EQ(filterCompile("QTY = 1", &fields, nullptr), KV_INVALID_ARGUMENT);
}

}  // namespace
}  // namespace kv::filter::test
