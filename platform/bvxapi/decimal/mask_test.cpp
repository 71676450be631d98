// Tests of maskApply: the mask language (docs/masks.md) applied to char fields,
// including the masks proposed there for freight bill numbers, item numbers and
// price list codes.
#include "test_support.h"

namespace kv::dectest {
namespace {

constexpr int kFits = 0, kReformatted = 1, kDoesNotFit = 2;

const char* const kFreightBill = "XXXXXXXXXXXXXXXXXXXXXXXX";
const char* const kItem = "XXXXXXXXXXXXXXXXXXXXXXXX";
const char* const kPriceList = "NNNNNN";

std::string padded(const std::string& s, size_t size) {
    std::string out = s.substr(0, std::min(s.size(), size));
    out.resize(size, ' ');
    return out;
}

TEST(Mask, Table) {
    const struct {
        const char* mask;
        std::string value;  // padded with blanks to size
        int16_t size;
        int answer;
        std::string after;  // the field afterwards (padded); "" = unchanged
    } rows[] = {
        // Placeholders.
        {"XXXX", "ab1-", 4, kReformatted, "AB1-"},
        {"xxxx", "ab1-", 4, kFits, ""},
        {"AAA", "abc", 3, kReformatted, "ABC"},
        {"AAA", "ab1", 3, kDoesNotFit, ""},
        {"999", "123", 3, kFits, ""},
        {"999", "12a", 3, kDoesNotFit, ""},
        {"NNN", "a1B", 3, kReformatted, "A1B"},
        {"NNN", "a-B", 3, kDoesNotFit, ""},
        {"XXX", "a b", 3, kReformatted, "A B"},            // a blank is printable at X
        {"999", "1 3", 3, kDoesNotFit, ""},                // but not a digit
        {"XXX", "a\tb", 3, kDoesNotFit, ""},               // control characters never fit
        {"xxx", "\xC3\xA9z", 3, kFits, ""},                // bytes above 0x7F taken as typed
        {"XXX", "\xC3\xA9z", 3, kReformatted, "\xC3\xA9Z"},
        // Ending early and running past the mask.
        {"99999", "12", 5, kFits, ""},
        {"999", "", 3, kFits, ""},
        {"999", "12", 6, kFits, ""},                       // blanks beyond the mask are fine
        {"999", "1234", 6, kDoesNotFit, ""},               // characters beyond it are not
        {"99999999", "1234", 4, kFits, ""},                // mask longer than the field
        {"99", std::string("1\0\0", 3), 3, kReformatted, "1  "},  // trailing NULs become blanks
        // Literal separators: kept when typed, inserted when left out.
        {"AA-999", "ab-123", 6, kReformatted, "AB-123"},
        {"AA-999", "AB123", 6, kReformatted, "AB-123"},
        {"AA-999", "AB", 6, kFits, ""},                    // no trailing separator added
        {"AA-999", "AB-", 6, kFits, ""},
        {"AA-999", "A-123", 6, kDoesNotFit, ""},
        {"AA-999", "AB12345", 8, kDoesNotFit, ""},
        {"99/99/9999", "01022024", 10, kReformatted, "01/02/2024"},
        {"99/99/9999", "01/022024", 10, kReformatted, "01/02/2024"},
        {"AA-999", "AB123", 5, kDoesNotFit, ""},           // the separator leaves no room
        {"AAA 999", "ABC123", 7, kReformatted, "ABC 123"}, // a blank as separator
        {"\\X-9", "X-1", 3, kFits, ""},                    // escaped placeholder is a literal
        {"\\X-9", "1", 3, kReformatted, "X-1"},
        {"\\X-9", "Y-1", 3, kDoesNotFit, ""},
        // No mask accepts everything.
        {"", "any thing", 9, kFits, ""},
        // Proposed masks.
        {kFreightBill, "fb-2024/0001", 24, kReformatted, "FB-2024/0001"},
        {kFreightBill, "FB 1", 24, kFits, ""},
        {kFreightBill, "123456789012345678901234", 24, kFits, ""},
        {kItem, "a1-200", 24, kReformatted, "A1-200"},
        {kItem, "A1200", 24, kFits, ""},
        {kPriceList, "whsl", 6, kReformatted, "WHSL"},
        {kPriceList, "BASE", 6, kFits, ""},
        {kPriceList, "WH-SL", 6, kDoesNotFit, ""},
    };
    for (const auto& r : rows) {
        const auto n = static_cast<size_t>(r.size);
        const std::string before = padded(r.value, n);
        std::string field = before;
        EXPECT_EQ(maskApply(r.mask, field.data(), r.size), r.answer) << r.mask << " / \"" << r.value << '"';
        EXPECT_EQ(field, r.after.empty() ? before : padded(r.after, n)) << r.mask << " / \"" << r.value << '"';
    }
}

TEST(Mask, LongFieldsAndMissingArguments) {
    std::string field(300, ' ');
    field.replace(0, 3, "abc");
    const std::string mask(300, 'X');
    EXPECT_EQ(maskApply(mask.c_str(), field.data(), 300), kReformatted);
    EXPECT_EQ(field.substr(0, 4), "ABC ");
    field[299] = '!';
    EXPECT_EQ(maskApply("XXX", field.data(), 300), kDoesNotFit);
    EXPECT_EQ(maskApply(nullptr, field.data(), 300), kFits);
    EXPECT_EQ(maskApply("X", nullptr, 3), kFits);
}

}  // namespace
}  // namespace kv::dectest
