// Tests of lxview: the tokenizer, value conversion and printing by field type,
// the output forms, and whole scripts run by the built program against a
// temporary site made by the built lxadmin, with the module's views.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "kestav/view.h"
#include "output.h"
#include "run_program.h"
#include "tokenizer.h"
#include "values.h"

namespace fs = std::filesystem;
using lxview::FieldType;

namespace {

// ---- tokenizer ------------------------------------------------------------------------------

struct TokenCase {
    // Tests lxview at three levels: the tokenizer, value conversion and printing by field type,
    // and the JSON and text result forms are checked in process, while whole scripts run the built
    // lxview program against a temporary site. The Site fixture builds that site once per suite
    // with the built lxadmin and keeps any failure in setupError_, so each test's SetUp reports
    // it. Its lxview helper writes a script file and runs the program with --json, and expectLines
    // compares the output lines after maskMessageTexts blanks out message wording. Some tests run
    // several scripts in turn, and later runs read what earlier runs stored.
    const char* line;
    // The expected tokens; a case that expects an error also expects no tokens.
    std::vector<std::string> tokens;
    // True when tokenize must report an error, that is, when r.error is non-empty.
    bool error;
};

// Blank and comment-only lines give no tokens, and # starts a comment only as the first non-blank
// character. Quoted parts join the text around them, so ab"c d"e is one token, abc de. Only a
// quote and a backslash are escaped, so \n stays as two characters. A line that ends inside
// quotes, even after a final backslash, is an error.
TEST(Tokenizer, SplitsQuotesEscapesAndComments) {
    const TokenCase cases[] = {
        {"", {}, false},
        {"   \t ", {}, false},
        {"# open fb LX0300", {}, false},
        {"   # indented comment", {}, false},
        {"open fb LX0300", {"open", "fb", "LX0300"}, false},
        {"  put\tfb  DESC   x  ", {"put", "fb", "DESC", "x"}, false},
        {"put fb DESC \"Sea freight, May\"", {"put", "fb", "DESC", "Sea freight, May"}, false},
        {"browse fb \"\" desc", {"browse", "fb", "", "desc"}, false},
        {R"(put fb DESC "say \"hi\" \\ ok")", {"put", "fb", "DESC", R"(say "hi" \ ok)"}, false},
        {R"(put fb DESC "a\nb")", {"put", "fb", "DESC", R"(a\nb)"}, false},
        {"put fb DESC ab\"c d\"e", {"put", "fb", "DESC", "abc de"}, false},
        {"get fb # not a comment here", {"get", "fb", "#", "not", "a", "comment", "here"}, false},
        {"put fb DESC \"unclosed", {}, true},
        {R"(put fb DESC "ends in escape\")", {}, true},
        {"put fb DESC caf\xC3\xA9", {"put", "fb", "DESC", "caf\xC3\xA9"}, false},
    };
    // Both the tokens and the presence of an error are checked for every case, and the line is
    // printed on failure so a failing case can be found.
    for (const TokenCase& c : cases) {
        const lxview::TokenizeResult r = lxview::tokenize(c.line);
        EXPECT_EQ(r.tokens, c.tokens) << c.line;
        EXPECT_EQ(!r.error.empty(), c.error) << c.line;
    }
}

// ---- values -------------------------------------------------------------------------------------

struct ValueCase {
    // The field type the text is converted for: its type code, its size in bytes and its decimal
    // places.
    FieldType type;
    const char* text;
    // Shared by all the cases below, which pair a type with the text to convert.
    const char* printed;  // null: the text is refused
};

// Sizes count bytes, not characters: the six-byte char field takes the four UTF-8 characters of
// ÉTÉS, which fill 6 bytes, but refuses ÉTÉSX, which needs 7. Dates and times take either
// separated or packed digits, and time fractions are dropped on printing. Decimals are padded or
// rounded to their places, half away from zero, so 1.2345 becomes 1.235. Integers are
// range-checked by width, accept 0x hex and refuse fractions.
TEST(Values, ConvertAndPrintByType) {
    const FieldType ch{KV_TYPE_CHAR, 6, 0}, u1{KV_TYPE_UNSIGNED, 1, 0}, u4{KV_TYPE_UNSIGNED, 4, 0},
        date{KV_TYPE_DATE, 5, 0}, time{KV_TYPE_TIME, 5, 0}, real{KV_TYPE_REAL, 8, 0},
        dec3{KV_TYPE_DECIMAL, 5, 3}, dec0{KV_TYPE_DECIMAL, 10, 0}, i16{KV_TYPE_INT16, 2, 0},
        i32{KV_TYPE_INT32, 4, 0}, b16{KV_TYPE_BOOL, 2, 0};
    const ValueCase cases[] = {
        {ch, "AB", "AB"},
        {ch, "", ""},
        {ch, " lead", " lead"},
        {ch, "SIXCHR", "SIXCHR"},
        {ch, "SEVENCH", nullptr},
        {ch, "AB      ", "AB"},                        // blanks beyond the field are padding
        {ch, "\u00C9T\u00C9S", "\u00C9T\u00C9S"},  // 4 characters in 6 bytes
        {ch, "\u00C9T\u00C9SX", nullptr},            // 5 characters in 7 bytes
        {u1, "255", "255"},
        {u1, "256", nullptr},
        {u1, "-1", nullptr},
        {u4, "4294967295", "4294967295"},
        {date, "2026-05-04", "2026-05-04"},
        {date, "20240229", "2024-02-29"},
        {date, "", ""},
        {date, "0", ""},
        {date, "2026-02-30", nullptr},
        {date, "2026/05/04", nullptr},
        {date, "202605", nullptr},
        {time, "13:45:09", "13:45:09"},
        {time, "134509", "13:45:09"},
        {time, "23:59:59.99", "23:59:59"},
        {time, "24:00:00", nullptr},
        {time, "12:60:00", nullptr},
        {real, "0.1", "0.1"},
        {real, "-2.5e3", "-2500"},
        {real, "x", nullptr},
        {dec3, "5.95", "5.950"},
        {dec3, "-12.345", "-12.345"},
        {dec3, "0", "0.000"},
        {dec3, "1.2345", "1.235"},       // rounded half away from zero
        {dec3, "-1.2345", "-1.235"},
        {dec3, "999999.999", "999999.999"},
        {dec3, "1000000", nullptr},      // 9 digits in 5 bytes
        {dec3, "1,5", nullptr},
        {dec3, "", nullptr},
        {dec0, "1001", "1001"},
        {i16, "-32768", "-32768"},
        {i16, "32768", nullptr},
        {i16, "0x10", "16"},
        {i16, "1.5", nullptr},
        {i32, "-2147483648", "-2147483648"},
        {i32, "2147483648", nullptr},
        {b16, "1", "1"},
    };
    // A refused case only needs a non-empty reason. An accepted one must fill exactly type.size
    // bytes and print back as the printed text, so each case also checks the round trip.
    for (const ValueCase& c : cases) {
        std::vector<uint8_t> stored;
        const std::string why = lxview::valueFromText(c.type, c.text, stored);
        if (!c.printed) {
            EXPECT_FALSE(why.empty()) << "type " << c.type.type << " \"" << c.text << "\" accepted";
            continue;
        }
        // ASSERT rather than EXPECT: after a failed conversion or a wrong size, valueToText would
        // read a buffer shorter than the field.
        ASSERT_TRUE(why.empty()) << "type " << c.type.type << " \"" << c.text << "\": " << why;
        ASSERT_EQ(stored.size(), static_cast<size_t>(c.type.size));
        EXPECT_EQ(lxview::valueToText(c.type, stored.data()), c.printed)
            << "type " << c.type.type << " \"" << c.text << "\"";
    }
}

// Checks the exact bytes stored, not just the round trip. Char fields are padded with blanks, and
// integers are stored low byte first: 258 is 0x0102 and is stored as 0x02, 0x01, and -2 in 16 bits
// is 0xFFFE, stored as 0xFE, 0xFF.
TEST(Values, StorageBytes) {
    struct Case {
        FieldType type;
        const char* text;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {{KV_TYPE_CHAR, 4, 0}, "A", {'A', ' ', ' ', ' '}},
        {{KV_TYPE_DECIMAL, 5, 3}, "-12.345", {0x00, 0x00, 0x12, 0x34, 0x5D}},
        {{KV_TYPE_DATE, 5, 0}, "2026-05-04", {0x02, 0x02, 0x60, 0x50, 0x4C}},
        {{KV_TYPE_UNSIGNED, 2, 0}, "258", {0x02, 0x01}},
        {{KV_TYPE_INT16, 2, 0}, "-2", {0xFE, 0xFF}},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> stored;
        ASSERT_EQ(lxview::valueFromText(c.type, c.text, stored), "") << c.text;
        EXPECT_EQ(stored, c.bytes) << c.text;
    }
}

// Bytes that do not form a valid value of the type are printed as 0x followed by every byte in
// hex, so such data is still shown. Trailing NULs of a char field are dropped like trailing
// blanks.
TEST(Values, StoredBytesThatAreNoValidValuePrintAsHex) {
    const uint8_t badDate[5] = {0x00, 0x20, 0x26, 0x13, 0x4C};  // month 13
    EXPECT_EQ(lxview::valueToText({KV_TYPE_DATE, 5, 0}, badDate), "0x002026134C");
    const uint8_t trailingNul[4] = {'A', 'B', 0, 0};
    EXPECT_EQ(lxview::valueToText({KV_TYPE_CHAR, 4, 0}, trailingNul), "AB");
}

// ---- output ----------------------------------------------------------------------------------------

TEST(Output, JsonStringEscapes) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain", "\"plain\""},
        {"say \"x\"", R"("say \"x\"")"},
        {"a\\b", R"("a\\b")"},
        {"tab\tnl\ncr\r", R"("tab\tnl\ncr\r")"},
        {std::string("nul\0x", 5), R"("nul\u0000x")"},
        {"\x1f\x7f", R"("\u001f\u007f")"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA6", "\"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x93\xA6\""},
        {"latin1 \xE9!", R"("latin1 \ufffd!")"},
        {"cut \xE2\x82", R"("cut \ufffd\ufffd")"},
        {"overlong \xC0\xAF", R"("overlong \ufffd\ufffd")"},
    };
    // in is also printed on failure so the failing case can be identified.
    for (const auto& [in, out] : cases) EXPECT_EQ(lxview::jsonString(in), out) << in;
}

// formatJson puts the keys in a fixed order: line, command, status, value, messages. formatText
// writes "LINE COMMAND -> STATUS", then the value, then each message on its own line indented four
// spaces.
TEST(Output, JsonAndTextForms) {
    lxview::CommandResult r;
    r.line = 12;
    r.command = "get fb FREIGHTNO";
    r.status = 0;
    r.value = lxview::Value::ofText("FB1001");
    EXPECT_EQ(lxview::formatJson(r),
              R"({"line": 12, "command": "get fb FREIGHTNO", "status": 0, "value": "FB1001", "messages": []})");
    EXPECT_EQ(lxview::formatText(r), "12 get fb FREIGHTNO -> 0 \"FB1001\"\n");

    // With Value::none the JSON has no "value" key and the text form ends at the status.
    r.line = 3;
    r.command = "put ln QTY -1";
    r.status = 1140;
    r.value = lxview::Value::none();
    r.messages = {{10300, "The value may not be negative."}, {7, "a \"quoted\" one"}};
    EXPECT_EQ(lxview::formatJson(r),
              R"({"line": 3, "command": "put ln QTY -1", "status": 1140, "messages": [)"
              R"({"number": 10300, "text": "The value may not be negative."}, )"
              R"({"number": 7, "text": "a \"quoted\" one"}]})");
    EXPECT_EQ(lxview::formatText(r),
              "3 put ln QTY -1 -> 1140\n    10300 The value may not be negative.\n    7 a \"quoted\" one\n");

    // A number value is printed without quotes in the text form.
    r.messages.clear();
    r.value = lxview::Value::ofNumber(31);
    EXPECT_EQ(lxview::formatText(r), "3 put ln QTY -1 -> 1140 31\n");
    // Value::null, unlike Value::none, keeps the key and writes null.
    r.value = lxview::Value::null();
    EXPECT_EQ(lxview::formatJson(r),
              R"({"line": 3, "command": "put ln QTY -1", "status": 1140, "value": null, "messages": []})");
}

// ---- whole scripts against a site -------------------------------------------------------------------

using kvtest::Ran;
using kvtest::runProgram;

// Replaces the text of every message of a JSON line by "*": the wording of
// messages belongs to the resource files, the numbers are what is checked.
std::string maskMessageTexts(std::string line) {
    // Every occurrence of this key is masked, so a line with several messages has each of their
    // texts replaced.
    const std::string key = "\"text\": \"";
    for (size_t at = line.find(key); at != std::string::npos; at = line.find(key, at)) {
        const size_t start = at + key.size();
        size_t end = start;
        while (end < line.size() && line[end] != '"') end += line[end] == '\\' ? 2 : 1;
        line.replace(start, end - start, "*");
        // The text is now just "*", so the next search starts there and goes past the key it just
        // handled.
        at = start;
    }
    return line;
}

// The directory of the built programs, from a KV_BIN_DIR macro that must be defined when this file
// is compiled.
const std::string kBin = KV_BIN_DIR;

// The fixture shares one site among all its tests through static members, so the state one test
// leaves behind is seen by the tests that run after it.
class Site : public ::testing::Test {
protected:
    // The site is made once per test program; a step that fails is reported
    // by every test of the suite (a failure in SetUpTestSuite alone would only
    // mark them skipped).
    static void SetUpTestSuite() { setupError_ = makeSite(); }
    // Each test of the suite fails on its own when making the site failed, which is the aim of the
    // comment above.
    void SetUp() override { ASSERT_EQ(setupError_, "") << "making the test site failed"; }

    // Returns an empty string on success, or a message that names the step that failed.
    static std::string makeSite() {
        // mkdtemp fills in the XXXXXX of pattern in place, and root_ takes the resulting name.
        char pattern[] = "/tmp/lxview-test-XXXXXX";
        if (!mkdtemp(pattern)) return "mkdtemp failed";
        root_ = pattern;
        // The session date is pinned, and KESTAV_SITE and KESTAV_PASSWORD are removed so that
        // inherited settings cannot choose the site or password. The no-site case of
        // UsageErrorsExit2 relies on KESTAV_SITE being unset.
        site_ = root_ / "site";
        ::setenv("KESTAV_SESSION_DATE", "20260504", 1);
        ::unsetenv("KESTAV_SITE");
        ::unsetenv("KESTAV_PASSWORD");
        // Without a built lxadmin no site can be made, so this is reported as a setup error.
        const std::string admin = kBin + "/lxadmin";
        if (!fs::exists(admin)) return admin + " is not built";
        // Runs one lxadmin command and returns an empty string on exit 0, otherwise the subcommand
        // words and its stderr, such as "site create: ...".
        auto step = [](const std::vector<std::string>& args) {
            const Ran r = runProgram(root_, args);
            return r.exit == 0 ? std::string() : args[1] + " " + args[2] + ": " + r.err;
        };
        if (std::string e = step({admin, "site", "create", site_.string(), "--no-password"}); !e.empty()) return e;
        // The help text of company create is checked for --activate. If the option is there the
        // company is activated when created; if not, it is activated later through view LX0100.
        const Ran help = runProgram(root_, {admin, "company", "create", "--help"});
        const bool activates = help.out.find("--activate") != std::string::npos;
        std::vector<std::string> create = {admin, "company", "create", site_.string(), "SAMLTD",
                                           "--name", "Sample Importers Ltd."};
        if (activates) create.push_back("--activate");
        if (std::string e = step(create); !e.empty()) return e;
        // CLERK belongs to a group of the company that lacks the resource
        // "LXFBC", so it may only read freight bills.
        for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
                 {admin, "user", "add", site_.string(), "CLERK"},
                 {admin, "group", "add", site_.string(), "SAMLTD", "READERS", "LXMAINTAIN"},
                 {admin, "user", "assign", site_.string(), "SAMLTD", "CLERK", "READERS"}})
            if (std::string e = step(args); !e.empty()) return e;
        // The fallback activation must answer exactly three lines, one for each of open, process
        // and close, each with status 0.
        if (!activates) {
            const Ran r = lxview("open i LX0100\nprocess i\nclose i\n");
            if (r.exit != 0 || r.lines().size() != 3) return "activation by LX0100: " + r.err;
            for (const std::string& l : r.lines())
                if (l.find("\"status\": 0,") == std::string::npos) return "activation by LX0100: " + l;
        }
        return {};
    }
    // The error_code overload keeps a failed removal from throwing while the suite is torn down.
    static void TearDownTestSuite() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // Runs script through lxview --json on the site's company.
    static Ran lxview(const std::string& script, std::vector<std::string> extra = {}) {
        // All calls write the same file, so each call overwrites the script of the one before.
        const fs::path file = root_ / "script.txt";
        std::ofstream(file, std::ios::binary) << script;
        // --json comes after any extra options, and the script file is always the last argument.
        std::vector<std::string> args = {kBin + "/lxview", "--site", site_.string(), "--company", "SAMLTD"};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back("--json");
        args.push_back(file.string());
        return runProgram(root_, args);
    }

    // The exit status is checked first, then the number of lines; ASSERT on the count keeps the
    // loop from indexing past the shorter list.
    static void expectLines(const Ran& r, const std::vector<std::string>& expected, int exit = 0) {
        ASSERT_EQ(r.exit, exit) << r.err;
        const std::vector<std::string> got = r.lines();
        ASSERT_EQ(got.size(), expected.size()) << r.out;
        for (size_t i = 0; i < got.size(); ++i) EXPECT_EQ(maskMessageTexts(got[i]), expected[i]);
    }

    // Empty means the site was made; it is set once, by SetUpTestSuite.
    static inline std::string setupError_;
    static inline fs::path root_;
    static inline fs::path site_;
};

// The expected JSON of a command that succeeded with no value and no messages; the command must
// already be JSON-escaped.
std::string ok(int line, const std::string& command) {
    return R"({"line": )" + std::to_string(line) + R"(, "command": ")" + command + R"(", "status": 0, "messages": []})";
}

// value is inserted as raw JSON, so callers pass a quoted string such as "\"1.000\"" or a bare
// number.
std::string got(int line, const std::string& command, const std::string& value) {
    return R"({"line": )" + std::to_string(line) + R"(, "command": ")" + command + R"(", "status": 0, "value": )" +
           value + R"(, "messages": []})";
}

// The worked line: each Put of a trigger field recalculates the line, and the
// price follows MARKUP and the exchange rate.
TEST_F(Site, LineViewRecalculatesTheWorkedLine) {
    // The expected figures agree with the inputs: SQTY 20 is QTY 10 times FACTOR 2, TOTALVOL 30 is
    // 1.5 times 20, ADDCST 0.35 is 7 over 20, and NEWCOST 5.95 is 4 + 0.35 + 1 + 0.5 + 0.1.
    // BASEPRICE 3.57 is 5.95 times 1.2 divided by 2, and after RATEOPER 2 the next trigger gives
    // 14.28, which is 7.14 times 2.
    const Ran r = lxview(
        "open ln LX0302\n"
        "put ln QTY 10\nput ln FACTOR 2\nput ln VOLUME 1.5\nput ln WEIGHT 0.25\nput ln COST 4\n"
        "put ln ADDEXTNCST 7\nput ln TOTALFRGHT 20\nput ln DUTYAMT 0.5\nput ln INSURAMT 0.1\n"
        "get ln SQTY\nget ln ADDCST\nget ln FREIGHT\nget ln TOTALVOL\nget ln TOTALWGT\nget ln NEWCOST\n"
        "put ln EXCHRATE 2\nput ln RATEOPER 1\nput ln MARKUP 1.2\nget ln BASEPRICE\n"
        "put ln RATEOPER 2\nget ln 48\nput ln DUTY 1\nget ln 48\n");
    expectLines(r, {
        ok(1, "open ln LX0302"),
        ok(2, "put ln QTY 10"), ok(3, "put ln FACTOR 2"), ok(4, "put ln VOLUME 1.5"),
        ok(5, "put ln WEIGHT 0.25"), ok(6, "put ln COST 4"), ok(7, "put ln ADDEXTNCST 7"),
        ok(8, "put ln TOTALFRGHT 20"), ok(9, "put ln DUTYAMT 0.5"), ok(10, "put ln INSURAMT 0.1"),
        got(11, "get ln SQTY", "\"20.0000\""), got(12, "get ln ADDCST", "\"0.350\""),
        got(13, "get ln FREIGHT", "\"1.000\""), got(14, "get ln TOTALVOL", "\"30.0000\""),
        got(15, "get ln TOTALWGT", "\"5.0000\""), got(16, "get ln NEWCOST", "\"5.950\""),
        ok(17, "put ln EXCHRATE 2"), ok(18, "put ln RATEOPER 1"), ok(19, "put ln MARKUP 1.2"),
        got(20, "get ln BASEPRICE", "\"3.570\""),
        // RATEOPER alone triggers nothing; the next trigger multiplies.
        ok(21, "put ln RATEOPER 2"), got(22, "get ln 48", "\"3.570\""),
        ok(23, "put ln DUTY 1"), got(24, "get ln 48", "\"14.280\""),
    });
}

// A freight bill with one purchase order and two lines through the composed
// views: insert, read back, update, browse and fetch, delete by cascade.
TEST_F(Site, FreightBillRoundTripThroughComposedViews) {
    // All three runs below start with these six lines, so their checks skip the first six output
    // lines and number their own commands from 7.
    const std::string open =
        "open fb LX0300\nopen po LX0301\nopen ln LX0302\n"
        "compose fb po\ncompose po fb ln\ncompose ln po\n";
    // The C++ escapes leave \"May\" inside a quoted token in the script, and the tokenizer turns
    // it into Sea freight, "May".
    Ran r = lxview(open +
                   "init fb\nput fb FREIGHTNO FB1001\nput fb DESC \"Sea freight, \\\"May\\\"\"\n"
                   "put fb FREIGHTDT 2026-05-04\nput fb FREIGHTAMT 120.5\nput fb DISTTYPE 1\ninsert fb\n"
                   "init po\nput po FREIGHTNO FB1001\nput po PONUMBER PO100\nput po PODATE 20260501\ninsert po\n"
                   "init ln\nput ln FREIGHTNO FB1001\nput ln PONUMBER PO100\nput ln LINENO 1\nput ln ITEMNO A-100\n"
                   "put ln QTY 10\nput ln COST 4\ninsert ln\n"
                   "init ln\nput ln FREIGHTNO FB1001\nput ln PONUMBER PO100\nput ln LINENO 2\nput ln ITEMNO B-200\n"
                   "put ln QTY 3\nput ln COST 2.5\ninsert ln\npost ln\n");
    expectLines(r, {
        ok(1, "open fb LX0300"), ok(2, "open po LX0301"), ok(3, "open ln LX0302"),
        ok(4, "compose fb po"), ok(5, "compose po fb ln"), ok(6, "compose ln po"),
        ok(7, "init fb"), ok(8, "put fb FREIGHTNO FB1001"),
        ok(9, R"(put fb DESC \"Sea freight, \\\"May\\\"\")"),
        ok(10, "put fb FREIGHTDT 2026-05-04"), ok(11, "put fb FREIGHTAMT 120.5"), ok(12, "put fb DISTTYPE 1"),
        ok(13, "insert fb"),
        ok(14, "init po"), ok(15, "put po FREIGHTNO FB1001"), ok(16, "put po PONUMBER PO100"),
        ok(17, "put po PODATE 20260501"), ok(18, "insert po"),
        ok(19, "init ln"), ok(20, "put ln FREIGHTNO FB1001"), ok(21, "put ln PONUMBER PO100"),
        ok(22, "put ln LINENO 1"), ok(23, "put ln ITEMNO A-100"), ok(24, "put ln QTY 10"), ok(25, "put ln COST 4"),
        ok(26, "insert ln"),
        ok(27, "init ln"), ok(28, "put ln FREIGHTNO FB1001"), ok(29, "put ln PONUMBER PO100"),
        ok(30, "put ln LINENO 2"), ok(31, "put ln ITEMNO B-200"), ok(32, "put ln QTY 3"), ok(33, "put ln COST 2.5"),
        ok(34, "insert ln"), ok(35, "post ln"),
    });

    // Read the bill back in a fresh run, change it, and walk its lines.
    r = lxview(open +
               "init fb\nput fb FREIGHTNO FB1001\nread fb\nget fb DESC\nget fb FREIGHTDT\nget fb FREIGHTAMT\n"
               "get fb DISTTYPE\nget fb POSTED\nexists fb\ndirty fb\n"
               "put fb FREIGHTAMT 99.999\ndirty fb\nupdate fb\n"
               "init po\nput po FREIGHTNO FB1001\nput po PONUMBER PO100\nread po\nget po PODATE\n"
               "browse ln \"\"\nfetch ln\nget ln LINENO\nget ln ITEMNO\nget ln SQTY\nget ln NEWCOST\n"
               "fetch ln\nget ln ITEMNO\nget ln COST\nfetch ln\n");
    // The second run reads back what the first one stored, so it depends on that run having
    // succeeded.
    ASSERT_EQ(r.exit, 0) << r.err;
    std::vector<std::string> lines = r.lines();
    // 6 opening lines plus 28 commands.
    ASSERT_EQ(lines.size(), 34u) << r.out;
    const std::vector<std::string> expected = {
        ok(7, "init fb"), ok(8, "put fb FREIGHTNO FB1001"), ok(9, "read fb"),
        got(10, "get fb DESC", R"("Sea freight, \"May\"")"), got(11, "get fb FREIGHTDT", R"("2026-05-04")"),
        got(12, "get fb FREIGHTAMT", R"("120.500")"), got(13, "get fb DISTTYPE", R"("1")"),
        got(14, "get fb POSTED", R"("0")"), got(15, "exists fb", "1"), got(16, "dirty fb", "0"),
        ok(17, "put fb FREIGHTAMT 99.999"), got(18, "dirty fb", "1"), ok(19, "update fb"),
        ok(20, "init po"), ok(21, "put po FREIGHTNO FB1001"), ok(22, "put po PONUMBER PO100"), ok(23, "read po"),
        got(24, "get po PODATE", R"("2026-05-01")"),
        ok(25, R"(browse ln \"\")"), ok(26, "fetch ln"), got(27, "get ln LINENO", R"("1")"),
        got(28, "get ln ITEMNO", R"("A-100")"), got(29, "get ln SQTY", R"("0.0000")"),
        got(30, "get ln NEWCOST", R"("4.000")"),
        ok(31, "fetch ln"), got(32, "get ln ITEMNO", R"("B-200")"), got(33, "get ln COST", R"("2.500")"),
    };
    // Offset by the six opening lines. The last line, the third fetch, is checked apart from the
    // others because only its status is known.
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(lines[i + 6], expected[i]);
    // Past the last line the fetch answers a stopping status.
    EXPECT_EQ(lines.back().find(R"({"line": 34, "command": "fetch ln", "status": 0)"), std::string::npos)
        << lines.back();

    // The update stayed; deleting the bill removes its order and lines through the cascade.
    r = lxview(open +
               "init fb\nput fb FREIGHTNO FB1001\nread fb\nget fb FREIGHTAMT\ndelete fb\n"
               "init po\nput po FREIGHTNO FB1001\nput po PONUMBER PO100\nexists po\n"
               "init ln\nput ln FREIGHTNO FB1001\nput ln PONUMBER PO100\nput ln LINENO 1\nexists ln\n");
    // The third run sees the update made by the second, then checks that the cascade of delete fb
    // removed the order and the line.
    ASSERT_EQ(r.exit, 0) << r.err;
    lines = r.lines();
    ASSERT_EQ(lines.size(), 20u) << r.out;
    // Output line N is at index N - 1.
    EXPECT_EQ(lines[9], got(10, "get fb FREIGHTAMT", R"("99.999")"));
    EXPECT_EQ(lines[10], ok(11, "delete fb"));
    EXPECT_EQ(lines[14], got(15, "exists po", "0"));
    EXPECT_EQ(lines[19], got(20, "exists ln", "0"));
}

// Refused values and failed operations are reported with status and message
// numbers, and the script goes on; the exit status says that commands were
// refused, so that a program running the script can tell.
TEST_F(Site, ViewRefusalsCarryTheirMessages) {
    const Ran r = lxview(
        "open ln LX0302\nput ln QTY -1\nget ln QTY\nput ln QTY -1 noverify\nverify ln\n"
        "open fb LX0300\norder fb 1\nput fb DISTTYPE 4\nget fb 99\nrights fb\nop fb 4242\n");
    expectLines(r, {
        ok(1, "open ln LX0302"),
        R"({"line": 2, "command": "put ln QTY -1", "status": 1140, "messages": [{"number": 10300, "text": "*"}]})",
        got(3, "get ln QTY", R"("0.0000")"),
        ok(4, "put ln QTY -1 noverify"),
        R"({"line": 5, "command": "verify ln", "status": 1024, "messages": [{"number": 10300, "text": "*"}]})",
        ok(6, "open fb LX0300"),
        R"({"line": 7, "command": "order fb 1", "status": 1121, "messages": [{"number": 31000, "text": "*"}]})",
        R"({"line": 8, "command": "put fb DISTTYPE 4", "status": 1140, "messages": [{"number": 31006, "text": "*"}]})",
        R"({"line": 9, "command": "get fb 99", "status": 1142, "value": null, "messages": [{"number": 31002, "text": "*"}]})",
        got(10, "rights fb", "31"),
        R"({"line": 11, "command": "op fb 4242", "status": 103, "messages": [{"number": 31010, "text": "*"}]})",
    }, 1);
    // The summary on stderr gives the number of refused commands and the line of the first.
    EXPECT_EQ(r.err, "lxview: 6 commands were refused, the first at line 2\n");
    // An update refused for want of the right is one of them; the end of a
    // browse is none.
    const Ran clerk = lxview("open fb LX0300\nbrowse fb \"\"\nfetch fb\nfetch fb\ninit fb\n"
                             "put fb FREIGHTNO FB3000\ninsert fb\n", {"--user", "CLERK"});
    EXPECT_EQ(clerk.exit, 1) << clerk.out << clerk.err;
    EXPECT_EQ(clerk.err, "lxview: 1 command was refused, the first at line 7\n");
    // The same browse as the default user, with no insert, exits 0: the end of a browse alone does
    // not make the exit status 1.
    const Ran browse = lxview("open fb LX0300\nbrowse fb \"\"\nfetch fb\nfetch fb\n");
    EXPECT_EQ(browse.exit, 0) << browse.out << browse.err;
}

// Each session has its own link: a transaction rolled back in one leaves
// nothing, aliases are the session's own, and a second user signs on with
// that user's rights (CLERK may not add an order to a bill).
TEST_F(Site, SessionsAndTransactions) {
    const Ran r = lxview(
        "open po LX0301\nbegin\nput po FREIGHTNO FB2000\nput po PONUMBER PO1\ninsert po\nexists po\nrollback\n"
        "exists po\nsession other CLERK\nopen po LX0301\nput po FREIGHTNO FB2000\nput po PONUMBER PO1\n"
        "insert po\nsession main\nexists po\ncommit\nsession other\nclose po\n"
        "open fb LX0300\nrights fb\n");
    expectLines(r, {
        ok(1, "open po LX0301"), ok(2, "begin"), ok(3, "put po FREIGHTNO FB2000"), ok(4, "put po PONUMBER PO1"),
        ok(5, "insert po"), got(6, "exists po", "1"), ok(7, "rollback"), got(8, "exists po", "0"),
        ok(9, "session other CLERK"), ok(10, "open po LX0301"), ok(11, "put po FREIGHTNO FB2000"),
        ok(12, "put po PONUMBER PO1"),
        R"({"line": 13, "command": "insert po", "status": 1060, "messages": [{"number": 31008, "text": "*"}]})",
        ok(14, "session main"), got(15, "exists po", "0"),
        R"({"line": 16, "command": "commit", "status": 227, "messages": []})",
        ok(17, "session other"), ok(18, "close po"), ok(19, "open fb LX0300"), got(20, "rights fb", "8"),
    }, 1);
}

// Each case is a script that must stop with a script error.
struct ScriptErrorCase {
    const char* script;
    // The whole of stderr, compared exactly.
    const char* error;  // stderr, whole
};

TEST_F(Site, ScriptErrorsStopWithStatus2AndTheLine) {
    const ScriptErrorCase cases[] = {
        {"frobnicate fb\n", "lxview: line 1: unknown command frobnicate\n"},
        {"# c\n\nopen fb\n", "lxview: line 3: wrong number of arguments; write open ALIAS VIEWID [FLAGS]\n"},
        {"read fb\n", "lxview: line 1: no alias fb is open in session main\n"},
        {"open fb LX0300\nput fb NOSUCH 1\n", "lxview: line 2: view LX0300 has no field NOSUCH\n"},
        {"open fb LX0300\nput fb FREIGHTDT 2026-13-01\n",
         "lxview: line 2: FREIGHTDT: 2026-13-01 is not a day of the calendar\n"},
        {"open fb LX0300\nput fb FREIGHTAMT 1x\n",
         "lxview: line 2: FREIGHTAMT: \"1x\" is not a decimal number; write digits with an optional sign and point\n"},
        {"open fb LX0300\nbrowse fb \"\" sideways\n", "lxview: line 2: browse ends with asc, desc or nothing, not sideways\n"},
        {"put fb DESC \"open\n", "lxview: line 1: the quote opened at column 13 is not closed; end the quoted text with \"\n"},
        {"open fb LX0300\nopen fb LX0301\n", "lxview: line 2: alias fb is already open; close it first\n"},
        {"open fb LX0300\nop fb 1\n", "lxview: line 2: operation 1 opens or closes an instance; use open and close\n"},
        {"open fb LX0300\nsession s2\nread fb\n", "lxview: line 3: no alias fb is open in session s2\n"},
        {"open fb LX0300\nopen po LX0301\ncompose po fb -\nclose fb\nread po\n",
         "lxview: line 5: alias po is composed with fb, which was closed; compose po again or close it\n"},
        {"open ln LX0302\nopen po LX0301\ncompose ln po po\n",
         "lxview: line 3: view LX0302 composes 1 view(s); 2 slots given\n"},
    };
    for (const ScriptErrorCase& c : cases) {
        const Ran r = lxview(c.script);
        EXPECT_EQ(r.exit, 2) << c.script;
        EXPECT_EQ(r.err, c.error) << c.script;
    }
    // The binding error text comes from the view library, so only the prefix is compared.
    const Ran unbound = lxview("open x LX9999\n");
    EXPECT_EQ(unbound.exit, 2);
    EXPECT_EQ(unbound.err.rfind("lxview: line 1: cannot bind view LX9999: ", 0), 0u) << unbound.err;
}

// A refused sign-on exits 1 whether it comes from --user, before any line runs, or from a session
// command, which names its line; the first form must carry some message after the prefix.
TEST_F(Site, SignOnRefusalsExit1) {
    Ran r = lxview("", {"--user", "NOBODY"});
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.rfind("lxview: ", 0), 0u);
    EXPECT_GT(r.err.size(), std::string("lxview: \n").size());
    r = lxview("session x NOBODY\n");
    EXPECT_EQ(r.exit, 1);
    EXPECT_EQ(r.err.rfind("lxview: line 1: ", 0), 0u) << r.err;
}

// Usage errors exit 2: no site given, an unknown option, and a script file that does not exist.
TEST_F(Site, UsageErrorsExit2) {
    Ran r = runProgram(root_, {kBin + "/lxview", "--company", "SAMLTD", "--json"});
    EXPECT_EQ(r.exit, 2);
    EXPECT_EQ(r.err.rfind("lxview: no site; give --site DIR or set KESTAV_SITE\n", 0), 0u) << r.err;
    r = runProgram(root_, {kBin + "/lxview", "--site", site_.string(), "--company", "SAMLTD", "--bogus"});
    EXPECT_EQ(r.exit, 2);
    r = runProgram(root_, {kBin + "/lxview", "--site", site_.string(), "--company", "SAMLTD",
                           (root_ / "missing.txt").string()});
    EXPECT_EQ(r.exit, 2);
}

// Without --json, results come in the text form. Identify op 6 with the default size of 8 gives
// one table name, while size 7 answers status 1081, and cmdIdentify then leaves the value null. A
// field of a fresh instance reads as an empty string.
TEST_F(Site, IdentifyAndReadableOutputFromStandardInput) {
    const fs::path script = root_ / "stdin.txt";
    std::ofstream(script) << "identify LX0302 2\nidentify LX0302 1\nidentify LX0302 5\nidentify LX0302 6\n"
                             "identify LX0302 6 7\nidentify LX0100 5\nopen h LX0300\nget h FREIGHTNO\n";
    const Ran r = runProgram(root_, {kBin + "/lxview", "--site", site_.string(), "--company", "SAMLTD"}, script);
    ASSERT_EQ(r.exit, 0) << r.err;
    EXPECT_EQ(r.out,
              "1 identify LX0302 2 -> 0 \"55A\"\n"
              "2 identify LX0302 1 -> 0 \"55A 2008-04-02\"\n"
              "3 identify LX0302 5 -> 0 1\n"
              "4 identify LX0302 6 -> 0 \"LXFBD\"\n"
              "5 identify LX0302 6 7 -> 1081 null\n"
              "6 identify LX0100 5 -> 0 0\n"
              "7 open h LX0300 -> 0\n"
              "8 get h FREIGHTNO -> 0 \"\"\n");
}

// --help lists every script command with its arguments, so that a reader
// sent there by the README can write a script.
TEST(Help, ListsEveryScriptCommand) {
    // --help needs no site, so it runs in the system temporary directory.
    const Ran r = runProgram(fs::temp_directory_path(), {kBin + "/lxview", "--help"});
    ASSERT_EQ(r.exit, 0) << r.err;
    const char* commands[] = {"session NAME [USER]", "open ALIAS VIEWID [FLAGS]", "compose ALIAS SLOT...",
                              "close ALIAS", "put ALIAS FIELD VALUE [noverify]", "get ALIAS FIELD", "init ALIAS",
                              "read ALIAS", "readlock ALIAS", "exists ALIAS", "dirty ALIAS", "insert ALIAS",
                              "update ALIAS", "delete ALIAS", "verify ALIAS", "post ALIAS", "cancel ALIAS",
                              "fetch ALIAS", "fetchlock ALIAS", "process ALIAS", "unlock ALIAS",
                              "tableempty ALIAS", "rights ALIAS", "order ALIAS N", "browse ALIAS FILTER [asc|desc]",
                              "op ALIAS CODE [NUMBER]", "identify VIEWID OP [SIZE]", "begin", "commit", "rollback"};
    std::vector<std::string> lines = r.lines();
    for (const char* c : commands) {
        // A command counts as listed only when a line starts with two blanks, its usage text and
        // two more blanks, followed by a non-blank description.
        const std::string start = std::string("  ") + c + "  ";
        const bool listed = std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.rfind(start, 0) == 0 && l.find_first_not_of(' ', start.size()) != std::string::npos;
        });
        EXPECT_TRUE(listed) << c << " is not listed with what it does:\n" << r.out;
    }
    // The help text must also explain that comment lines are skipped.
    EXPECT_NE(r.out.find("lines starting with # are skipped"), std::string::npos) << r.out;
}

}  // namespace
