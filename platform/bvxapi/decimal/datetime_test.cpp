// Tests of dates and times in packed decimals and of valueValid.
#include "test_support.h"

namespace kv::dectest {
namespace {

TEST(Dates, CalendarDaysOnly) {
    const struct {
        int32_t number;
        KvStatus status;
    } rows[] = {
        {0, KV_OK},                 // no date
        {20240229, KV_OK},          // leap year
        {20000229, KV_OK},          // divisible by 400
        {20230229, KV_BAD_VALUE},
        {19000229, KV_BAD_VALUE},   // divisible by 100, not by 400
        {20231231, KV_OK},
        {20230431, KV_BAD_VALUE},
        {20231301, KV_BAD_VALUE},
        {20230100, KV_BAD_VALUE},
        {20230001, KV_BAD_VALUE},
        {10101, KV_OK},             // 1 January of year 1
        {99991231, KV_OK},
        {100000101, KV_BAD_VALUE},  // year 10000
        {101, KV_BAD_VALUE},        // year 0
        {-20230101, KV_BAD_VALUE},
    };
    for (const auto& r : rows) {
        unsigned char d[5];
        memset(d, 0x77, sizeof d);
        EXPECT_EQ(dateFromNumber(r.number, d), r.status) << r.number;
        const int32_t stored = r.status == KV_OK ? r.number : 0;
        EXPECT_EQ(dateToNumber(d), stored) << r.number;
        EXPECT_EQ(valueValid(3, d, 5), 1) << r.number;
        // The same number written as a plain decimal is judged alike by valueValid.
        Packed raw;
        ASSERT_EQ(decFromScaled(raw.bytes, 5, r.number), KV_OK);
        EXPECT_EQ(valueValid(3, raw.bytes, 5), r.status == KV_OK ? 1 : 0) << r.number;
    }
    EXPECT_EQ(dateFromNumber(20240101, nullptr), KV_INVALID_ARGUMENT);
}

TEST(Times, HoursMinutesSecondsHundredths) {
    const struct {
        int32_t number;
        KvStatus status;
    } rows[] = {
        {0, KV_OK},         {23595999, KV_OK},       {12000000, KV_OK},       {1, KV_OK},
        {24000000, KV_BAD_VALUE}, {12600000, KV_BAD_VALUE}, {12006000, KV_BAD_VALUE},
        {-1, KV_BAD_VALUE}, {100000000, KV_BAD_VALUE},
    };
    for (const auto& r : rows) {
        unsigned char t[5];
        memset(t, 0x77, sizeof t);
        EXPECT_EQ(timeFromNumber(r.number, t), r.status) << r.number;
        EXPECT_EQ(timeToNumber(t), r.status == KV_OK ? r.number : 0) << r.number;
        Packed raw;
        ASSERT_EQ(decFromScaled(raw.bytes, 5, r.number), KV_OK);
        EXPECT_EQ(valueValid(4, raw.bytes, 5), r.status == KV_OK ? 1 : 0) << r.number;
    }
}

TEST(ValueValid, PackedFormByType) {
    const struct {
        int16_t type;
        const char* bytes;
        int16_t size;
        int valid;
    } rows[] = {
        {6, "#12345C", 3, 1},     {6, "#12345D", 3, 1},     {6, "#12345A", 3, 1},
        {6, "#12345F", 3, 1},     {6, "#123450", 3, 0},     // sign nibble is no sign
        {6, "#000000", 3, 0},     // an all-zero buffer
        {6, "#1A345C", 3, 0},     // digit nibble above 9
        {6, "#12345C", 11, 0},    // no such size
        {3, "#000000000C", 5, 1}, {3, "#0000000000", 5, 0},
        {3, "#020240229D", 5, 0}, // negative date
        {4, "#000000000D", 5, 1}, // negative zero is zero
        {4, "#012456700C", 5, 0}, // minute 45, second 67: no time
        {1, "#000000", 3, 1},     {7, "#FFFF", 2, 1},      {5, "#00", 1, 1},
    };
    for (const auto& r : rows) {
        const Packed d = fromHex(r.bytes);
        EXPECT_EQ(valueValid(r.type, d.bytes, r.size), r.valid) << r.type << " " << r.bytes;
    }
    EXPECT_EQ(valueValid(6, nullptr, 3), 0);
}

}  // namespace
}  // namespace kv::dectest
