// Tests of decFromText and decToText: accepted and refused texts, rounding of
// extra fraction digits, the exact output form, buffer limits, and round trips
// of many values through text.
#include <random>

#include "test_support.h"

namespace kv::dectest {
namespace {

// Each row gives a text, the receiver size and decimals, the expected status, and the receiver
// bytes in hex afterwards, which are zero with a positive sign on every failure.
TEST(DecimalFromText, AcceptsRoundsAndRefuses) {
    const struct {
        const char* text;
        int16_t size, dec;
        KvStatus status;
        const char* bytes;  // hex of the receiver afterwards
    } rows[] = {
        {"12.345", 5, 3, KV_OK, "000012345C"},
        {"  -12.345\t", 5, 3, KV_OK, "000012345D"},
        {"+7", 1, 0, KV_OK, "7C"},
        {"-0", 2, 1, KV_OK, "000C"},
        {"-0.00", 2, 1, KV_OK, "000C"},
        {"12.", 3, 1, KV_OK, "00120C"},
        {".5", 3, 1, KV_OK, "00005C"},
        {"1.25", 3, 1, KV_OK, "00013C"},          // half away from zero
        {"-1.25", 3, 1, KV_OK, "00013D"},
        {"1.2499999999", 3, 1, KV_OK, "00012C"},  // only the first dropped digit counts
        {"0.04", 3, 1, KV_OK, "00000C"},
        {"-0.04", 3, 1, KV_OK, "00000C"},         // no negative zero
        {"1.5", 3, 0, KV_OK, "00002C"},
        {"0000000000000000000000000042", 2, 0, KV_OK, "042C"},
        {"9999999999999999999", 10, 0, KV_OK, "9999999999999999999C"},
        {"-999999999999.9999999", 10, 7, KV_OK, "9999999999999999999D"},
        {"999", 2, 0, KV_OK, "999C"},
        {"1000", 2, 0, KV_OVERFLOW, "000C"},
        {"99.95", 2, 1, KV_OVERFLOW, "000C"},     // rounding carries past the size
        {"99999999999999999999999", 10, 0, KV_OVERFLOW, "0000000000000000000C"},
        {"", 3, 0, KV_BAD_VALUE, "00000C"},
        {"   ", 3, 0, KV_BAD_VALUE, "00000C"},
        {"-", 3, 0, KV_BAD_VALUE, "00000C"},
        {".", 3, 0, KV_BAD_VALUE, "00000C"},
        {"1.2.3", 3, 0, KV_BAD_VALUE, "00000C"},
        {"1 2", 3, 0, KV_BAD_VALUE, "00000C"},
        {"--1", 3, 0, KV_BAD_VALUE, "00000C"},
        {"1e3", 3, 0, KV_BAD_VALUE, "00000C"},
        {"1,5", 3, 0, KV_BAD_VALUE, "00000C"},
        {"99999999999999999999999x", 3, 0, KV_BAD_VALUE, "00000C"},  // malformed beats overflow
    };
    for (const auto& r : rows) {
        unsigned char d[10];
        // Filling with 0x77 shows that decFromText writes every byte of the receiver, failed cases
        // included.
        memset(d, 0x77, sizeof d);
        EXPECT_EQ(decFromText(d, r.size, r.dec, r.text), r.status) << '"' << r.text << '"';
        EXPECT_EQ(hex(d, static_cast<size_t>(r.size)), r.bytes) << '"' << r.text << '"';
    }
    // A null text counts as malformed and still clears the receiver.
    unsigned char d[3];
    EXPECT_EQ(decFromText(d, 3, 0, nullptr), KV_BAD_VALUE);
    EXPECT_EQ(hex(d, 3), "00000C");
}

// make gets 0 decimals only to store the raw bytes; the decimals passed to show decide where the
// point goes, so the same 19 nines read as -999999999999.9999999 at 7 decimals and as 19 digits at
// 0.
TEST(DecimalToText, ExactDecimalsAndSign) {
    const struct {
        const char* bytes;
        int16_t size, dec;
        const char* text;
    } rows[] = {
        {"#000012340D", 5, 3, "-12.340"}, {"#00000C", 3, 3, "0.000"},   {"#00015C", 3, 0, "15"},
        {"#00005D", 3, 3, "-0.005"},      {"#00000D", 3, 2, "0.00"},    {"#5C", 1, 7, "0.0000005"},
        {"#9999999999999999999D", 10, 7, "-999999999999.9999999"},
        {"#9999999999999999999D", 10, 0, "-9999999999999999999"},
    };
    for (const auto& r : rows) EXPECT_EQ(show(make(r.bytes, r.size, 0).bytes, r.size, r.dec), r.text) << r.bytes;
}

TEST(DecimalToText, BufferMustHoldTextAndNul) {
    // -12.340 is 7 characters and needs 8 bytes with the NUL: 8 succeeds, 7 fails and leaves an
    // empty string, and 0 fails without touching buf.
    const Packed d = make("-12.340", 5, 3);  // 7 characters
    char buf[8];
    EXPECT_EQ(decToText(d.bytes, 5, 3, buf, 8), KV_OK);
    EXPECT_STREQ(buf, "-12.340");
    memset(buf, 'x', sizeof buf);
    EXPECT_EQ(decToText(d.bytes, 5, 3, buf, 7), KV_BUFFER_TOO_SMALL);
    EXPECT_EQ(buf[0], '\0');
    EXPECT_EQ(decToText(d.bytes, 5, 3, buf, 0), KV_BUFFER_TOO_SMALL);
    // The nibble A is above 9, so the value is unreadable.
    EXPECT_EQ(decToText(make("#1A0C", 2, 0).bytes, 2, 0, buf, sizeof buf), KV_BAD_VALUE);
    // The longest text of all fits the documented 23 bytes.
    char longest[23];
    // Nineteen nines shown with 7 decimals need a sign, 12 digits, the point, 7 digits and the
    // NUL, which still fit in 23 bytes.
    EXPECT_EQ(decToText(make("-9999999999999999999", 10, 0).bytes, 10, 7, longest, sizeof longest), KV_OK);
}

// Each value goes from a scaled integer to packed, to text at every decimals count, and back; the
// bytes must match exactly, sign nibble included.
TEST(DecimalText, RoundTripsEveryPrecision) {
    // A fixed seed makes any failing text reproducible.
    std::mt19937_64 random(20240229);
    for (int16_t dec = 0; dec <= KV_DEC_MAX_DECIMALS; ++dec) {
        for (int i = 0; i < 500; ++i) {
            // Magnitudes of every length from 1 to 18 digits, both signs.
            int64_t scale = 10;
            // The loop runs i % 18 times, so scale is 10^(1 + i % 18). For i = 2 that is 1000, so
            // bounds run from 10 up to 10^18.
            for (int digits = 1; digits < 1 + i % 18; ++digits) scale *= 10;
            // Odd i makes the value negative; a drawn 0 stays 0, whose sign shows in neither form.
            const int64_t scaled = static_cast<int64_t>(random() % static_cast<uint64_t>(scale)) * (i % 2 ? -1 : 1);
            Packed in, out;
            // Size 10 holds any int64 magnitude, so this cannot overflow.
            ASSERT_EQ(decFromScaled(in.bytes, 10, scaled), KV_OK);
            char text[23];
            // 23 bytes hold the longest text decToText writes.
            ASSERT_EQ(decToText(in.bytes, 10, dec, text, sizeof text), KV_OK);
            ASSERT_EQ(decFromText(out.bytes, 10, dec, text), KV_OK) << text;
            ASSERT_EQ(hex(out), hex(in)) << text;
        }
    }
}

}  // namespace
}  // namespace kv::dectest
