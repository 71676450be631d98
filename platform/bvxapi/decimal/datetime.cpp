// Dates and times held in 5-byte packed decimals, and valueValid.
//
// Date (type 3): yyyymmdd, 0 meaning "no date"; years 1..9999, real calendar
//   days only (proleptic Gregorian: 20240229 is a day, 20230229 and 19000229 not).
// Time (type 4): hhmmsscc, hh 0..23, mm 0..59, ss 0..59, cc hundredths 0..99.
// Both must also be well-formed packed decimals (digit nibbles, a sign nibble
// of 0xA..0xF) and not negative.
#include <chrono>

#include "kestav/decimal.h"
#include "packed.h"

using namespace kv::dec;

namespace {

constexpr int16_t kDateTimeSize = 5;

enum FieldType : int16_t { kDate = 3, kTime = 4, kDecimal = 6 };

bool isDay(int64_t yyyymmdd) {
    const int64_t y = yyyymmdd / 10000, m = yyyymmdd / 100 % 100, d = yyyymmdd % 100;
    if (y < 1 || y > 9999) return false;
    const std::chrono::year_month_day day{std::chrono::year{static_cast<int>(y)},
                                          std::chrono::month{static_cast<unsigned>(m)},
                                          std::chrono::day{static_cast<unsigned>(d)}};
    return day.ok();
}

bool isDate(int64_t v) { return v == 0 || isDay(v); }

bool isTime(int64_t v) {
    return v >= 0 && v / 1000000 < 24 && v / 10000 % 100 < 60 && v / 100 % 100 < 60;
}

// Digit nibbles 0..9 and a sign nibble 0xA..0xF.
bool wellFormed(const void* d, int16_t size, Int& v) {
    const auto* p = static_cast<const unsigned char*>(d);
    return read(d, size, v) && (p[size - 1] & 0x0Fu) >= 0x0A;
}

// The value of a 5-byte date or time; 0 when it cannot be read.
int32_t readNumber(const void* d) {
    Int v;
    if (d == nullptr || !read(d, kDateTimeSize, v)) return 0;
    return static_cast<int32_t>(v);  // 9 digits at most: fits
}

}  // namespace

extern "C" {

int valueValid(int16_t type, const void* value, int16_t size) {
    if (type != kDate && type != kTime && type != kDecimal) return 1;
    Int v;
    if (value == nullptr || !validSize(size) || !wellFormed(value, size, v)) return 0;
    if (type == kDate) return v >= 0 && v <= INT32_MAX && isDate(static_cast<int64_t>(v));
    if (type == kTime) return v >= 0 && v <= INT32_MAX && isTime(static_cast<int64_t>(v));
    return 1;
}

KvStatus dateFromNumber(int32_t yyyymmdd, void* date5) {
    if (date5 == nullptr) return KV_INVALID_ARGUMENT;
    if (!isDate(yyyymmdd)) {
        writeZero(date5, kDateTimeSize);
        return KV_BAD_VALUE;
    }
    write(date5, kDateTimeSize, yyyymmdd);  // at most 8 digits: fits
    return KV_OK;
}

int32_t dateToNumber(const void* date5) { return readNumber(date5); }

KvStatus timeFromNumber(int32_t hhmmsscc, void* time5) {
    if (time5 == nullptr) return KV_INVALID_ARGUMENT;
    if (!isTime(hhmmsscc)) {
        writeZero(time5, kDateTimeSize);
        return KV_BAD_VALUE;
    }
    write(time5, kDateTimeSize, hhmmsscc);
    return KV_OK;
}

int32_t timeToNumber(const void* time5) { return readNumber(time5); }

}  // extern "C"
