// The memory and text helpers, including cuts that must not split a UTF-8
// character, and the view field reader hook.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kestav/session.h"
#include "site/view_reader.h"

namespace {

TEST(TextHelpers, CopyAppendPadTrim) {
    char buf[8];
    // The size counts the terminator, so 8 bytes hold at most 7 characters; the answer is the
    // number copied, 7 for both the whole and the cut text.
    EXPECT_EQ(textCopy(buf, sizeof buf, "freight"), 7u);
    EXPECT_STREQ(buf, "freight");
    EXPECT_EQ(textCopy(buf, sizeof buf, "freight bill"), 7u);
    EXPECT_STREQ(buf, "freight");
    // A null source and a zero size both answer 0.
    EXPECT_EQ(textCopy(buf, sizeof buf, nullptr), 0u);
    EXPECT_STREQ(buf, "");
    EXPECT_EQ(textCopy(buf, 0, "x"), 0u);

    std::strcpy(buf, "ab");
    // textAppend answers the new total length: "ab" plus "cd" gives 4, then only 3 bytes of
    // "efghij" fit, giving 7.
    EXPECT_EQ(textAppend(buf, sizeof buf, "cd"), 4u);
    EXPECT_EQ(textAppend(buf, sizeof buf, "efghij"), 7u);
    EXPECT_STREQ(buf, "abcdefg");

    char field[6];
    // Padded copies fill every byte, with spaces after the text and no terminator, so the checks
    // compare all 6 bytes.
    textCopyPadded(field, sizeof field, "LX");
    EXPECT_EQ(std::string(field, sizeof field), "LX    ");
    textCopyPadded(field, sizeof field, "LXFBCXYZ");
    EXPECT_EQ(std::string(field, sizeof field), "LXFBCX");
    textCopyPadded(field, sizeof field, nullptr);
    EXPECT_EQ(std::string(field, sizeof field), "      ");

    char padded[] = "LXFBC   ";
    // Trailing blanks are dropped in place and the remaining length is answered; an all-blank text
    // becomes empty.
    EXPECT_EQ(textTrim(padded), 5u);
    EXPECT_STREQ(padded, "LXFBC");
    char blanks[] = "   ";
    EXPECT_EQ(textTrim(blanks), 0u);
    EXPECT_EQ(textLength("abc"), 3u);
    EXPECT_EQ(textLength(nullptr), 0u);
}

TEST(TextHelpers, CutsNeverSplitAMultiByteCharacter) {
    // "Zoll" + u-umlaut (2 bytes) + "ber" + euro sign (3 bytes)
    const char* text = "Zoll\xC3\xBC" "ber\xE2\x82\xAC";
    // Sizes count the terminator: size 6 leaves 5 bytes, which would cut the 2-byte character
    // after "Zoll", so only "Zoll" fits; size 7 takes it whole, and sizes 11 and 12 stop before
    // the 3-byte character that needs size 13.
    struct Case {
        size_t size;
        const char* expected;
    } cases[] = {{5, "Zoll"}, {6, "Zoll"}, {7, "Zoll\xC3\xBC"}, {10, "Zoll\xC3\xBC" "ber"},
                 {11, "Zoll\xC3\xBC" "ber"}, {12, "Zoll\xC3\xBC" "ber"},
                 {13, "Zoll\xC3\xBC" "ber\xE2\x82\xAC"}};
    for (const auto& c : cases) {
        char buf[16];
        EXPECT_EQ(textCopy(buf, c.size, text), std::strlen(c.expected)) << c.size;
        EXPECT_STREQ(buf, c.expected) << c.size;
        // Emptying buf makes textAppend cut at the same places as textCopy.
        buf[0] = '\0';
        textAppend(buf, c.size, text);
        EXPECT_STREQ(buf, c.expected) << c.size;
    }
}

TEST(MemoryHelpers, AllocZeroFillsAndCompareOrders) {
    auto* p = static_cast<unsigned char*>(memAlloc(16));
    ASSERT_NE(p, nullptr);
    // memAlloc must hand back zeroed memory.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(p[i], 0);
    memFill(p, 0x20, 4);
    memCopy(p + 4, "abcd", 4);
    memCopy(p + 2, p, 6);  // overlapping moves are safe
    // Bytes 0 to 5, four spaces and "ab", move to bytes 2 to 7, leaving six spaces then "ab".
    EXPECT_EQ(std::string(reinterpret_cast<char*>(p), 8), "      ab");
    // The answers are exactly -1 and 1, and a length of 2 ignores the differing third byte.
    EXPECT_EQ(memCompare("abc", "abd", 3), -1);
    EXPECT_EQ(memCompare("abd", "abc", 3), 1);
    EXPECT_EQ(memCompare("abc", "abd", 2), 0);
    EXPECT_EQ(memCompare("\x80", "\x01", 1), 1);  // bytes compare unsigned
    memFree(p);
    // A zero-byte request still answers a pointer, which memFree accepts.
    void* empty = memAlloc(0);
    EXPECT_NE(empty, nullptr);
    memFree(empty);
}

int fakeReader(KvSession*, KvLink link, const char* viewId, int32_t field, void* buf,
               int32_t size) {
    // The answer joins viewId, field and link, so the test sees that each argument arrived.
    std::string answer = std::string(viewId) + "/" + std::to_string(field) + "/" +
                         std::to_string(link);
    textCopy(static_cast<char*>(buf), static_cast<size_t>(size), answer.c_str());
    return 1;
}

TEST(ViewReader, AnswersNothingUntilAReaderIsRegistered) {
    char buf[32] = "untouched";
    // Without a registered reader the call answers 0 and leaves buf untouched.
    EXPECT_EQ(viewReadField(nullptr, 3, "LX0150", 28, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "untouched");
    kvSetViewFieldReader(fakeReader);
    EXPECT_EQ(viewReadField(nullptr, 3, "LX0150", 28, buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "LX0150/28/3");
    // A null viewId is refused before the reader is called.
    EXPECT_EQ(viewReadField(nullptr, 3, nullptr, 28, buf, sizeof buf), 0);
    // The reader is process-wide, so it is unregistered again to keep other tests unaffected.
    kvSetViewFieldReader(nullptr);
    EXPECT_EQ(viewReadField(nullptr, 3, "LX0150", 28, buf, sizeof buf), 0);
}

}  // namespace
