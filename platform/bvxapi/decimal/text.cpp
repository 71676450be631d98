// Packed decimals to and from plain text.
//
// Text read by decFromText:  blanks* [+|-] digits [. digits] blanks*
//   (also "digits." and ".digits"; blanks are spaces and tabs).  Fraction
//   digits beyond the receiver's decimals are rounded half away from zero.
// Text written by decToText: [-] digits [. exactly dec digits], at least one
//   digit before the point ("-12.340", "0.050", "15"); zero never has a sign.
#include <string.h>

#include "kestav/decimal.h"
#include "packed.h"

using namespace kv::dec;

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Longest text decToText writes: sign, 19 digits, point, NUL (a value below
// one with 7 decimals has fewer digits than that).
constexpr size_t kMaxText = 23;

}  // namespace

extern "C" {

KvStatus decFromText(void* dst, int16_t size, int16_t dec, const char* text) {
    if (dst == nullptr || !validSize(size) || !validDecimals(dec)) return KV_INVALID_ARGUMENT;
    if (text == nullptr) {
        writeZero(dst, size);
        return KV_BAD_VALUE;
    }
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';

    // Digits are gathered scaled by 10^dec.  Once the value passes 10^20 no
    // receiver can hold it, but the rest of the text is still checked so that
    // malformed text answers KV_BAD_VALUE rather than KV_OVERFLOW.
    const Int tooLarge = pow10(20);
    Int v = 0;
    bool overflow = false;
    int digits = 0;
    for (; isDigit(*p); ++p, ++digits) {
        if (!overflow) v = v * 10 + (*p - '0');
        overflow = overflow || v >= tooLarge;
    }
    int fraction = 0;
    bool roundUp = false;
    if (*p == '.') {
        for (++p; isDigit(*p); ++p, ++digits) {
            if (fraction < dec) {
                if (!overflow) v = v * 10 + (*p - '0');
                overflow = overflow || v >= tooLarge;
                ++fraction;
            } else if (fraction == dec) {
                // Half away from zero looks only at the first dropped digit.
                roundUp = *p >= '5';
                ++fraction;
            }
        }
    }
    while (isBlank(*p)) ++p;
    if (digits == 0 || *p != '\0') {
        writeZero(dst, size);
        return KV_BAD_VALUE;
    }
    if (overflow) {
        writeZero(dst, size);
        return KV_OVERFLOW;
    }
    for (; fraction < dec; ++fraction) v *= 10;
    if (roundUp) v += 1;
    return write(dst, size, negative ? -v : v) ? KV_OK : KV_OVERFLOW;
}

KvStatus decToText(const void* d, int16_t size, int16_t dec, char* buf, size_t bufSize) {
    if (d == nullptr || buf == nullptr || !validSize(size) || !validDecimals(dec))
        return KV_INVALID_ARGUMENT;
    Int v;
    if (!read(d, size, v)) {
        if (bufSize > 0) buf[0] = '\0';
        return KV_BAD_VALUE;
    }
    // Written backwards from the end of a work buffer.
    char work[kMaxText];
    char* out = work + sizeof work;
    *--out = '\0';
    Int magnitude = absolute(v);
    for (int i = 0; i <= dec || magnitude != 0; ++i) {
        if (i == dec && dec > 0) *--out = '.';
        *--out = static_cast<char>('0' + static_cast<int>(magnitude % 10));
        magnitude /= 10;
    }
    if (v < 0) *--out = '-';
    const size_t length = static_cast<size_t>(work + sizeof work - out);  // with the NUL
    if (length > bufSize) {
        if (bufSize > 0) buf[0] = '\0';
        return KV_BUFFER_TOO_SMALL;
    }
    memcpy(buf, out, length);
    return KV_OK;
}

}  // extern "C"
