// Converts script text to field storage and back, by field type (forms in values.h).
#include "values.h"

#include <charconv>
#include <cstdio>
#include <cstring>
#include <limits>

#include "kestav/decimal.h"
#include "kestav/view.h"
#include "storage/text_fit.h"

namespace lxview {

namespace {

// Empty text counts as not all digits, which makes the date, time and hundredths checks reject
// empty parts.
bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// No overflow check: callers pass at most eight digits, and 99999999 fits int32_t.
int32_t digitsValue(std::string_view s) {
    int32_t v = 0;
    for (char c : s) v = v * 10 + (c - '0');
    return v;
}

std::string sizeText(const FieldType& t) { return std::to_string(t.size); }

// Integers of the integer types: stored in the field's bytes, native order
// (little endian on this platform, which is also the unsigned type's order).
std::string integerFromText(const FieldType& t, std::string_view text, std::vector<uint8_t>& out) {
    // parseInteger accepts a sign and a 0x prefix, so "0x1F" stores 31. Boolean fields share the
    // int16 range, and types other than unsigned and int16 use the int32 range.
    int64_t v = 0;
    if (!parseInteger(text, v)) return "\"" + std::string(text) + "\" is not a whole number";
    int64_t lo = 0, hi = 0;
    switch (t.type) {
        case KV_TYPE_UNSIGNED:
            if (t.size != 1 && t.size != 2 && t.size != 4)
                return "unsigned fields of " + sizeText(t) + " bytes are not supported";
            // For size 1 or 2 the top is 2^(8*size)-1: size 2 gives (1<<16)-1 = 65535. The 4-byte
            // top is given directly as 0xFFFFFFFF.
            hi = t.size == 4 ? int64_t{0xFFFFFFFF} : (int64_t{1} << (8 * t.size)) - 1;
            break;
        case KV_TYPE_INT16:
        case KV_TYPE_BOOL:
            lo = std::numeric_limits<int16_t>::min();
            hi = std::numeric_limits<int16_t>::max();
            break;
        default:
            lo = std::numeric_limits<int32_t>::min();
            hi = std::numeric_limits<int32_t>::max();
            break;
    }
    if (v < lo || v > hi)
        return std::string(text) + " is outside " + std::to_string(lo) + " .. " + std::to_string(hi);
    // Bytes written: an unsigned field's own size, 4 for int32, 2 for int16 and Boolean. A field
    // narrower than that is refused.
    const int width = t.type == KV_TYPE_UNSIGNED ? t.size : (t.type == KV_TYPE_INT32 ? 4 : 2);
    if (t.size < width) return "the field has " + sizeText(t) + " bytes, too few for its type";
    const uint64_t bits = static_cast<uint64_t>(v);
    // The least significant byte is written first. The cast keeps two's complement, so -2 in an
    // int16 field stores FE FF.
    for (int i = 0; i < width; ++i) out[static_cast<size_t>(i)] = static_cast<uint8_t>(bits >> (8 * i));
    return {};
}

std::string dateFromText(std::string_view text, std::vector<uint8_t>& out) {
    const std::string hint = " is no date; write YYYY-MM-DD or YYYYMMDD";
    // Empty text or "0" stores the 5-byte decimal zero, which valueToText reads back as no date.
    if (text.empty() || text == "0") {
        decZero(out.data(), 5);
        return {};
    }
    std::string digits;
    // The dashed form is reduced to its eight digits YYYYMMDD. Any other text must already be
    // those eight digits.
    if (text.size() == 10 && text[4] == '-' && text[7] == '-')
        digits = std::string(text.substr(0, 4)) + std::string(text.substr(5, 2)) + std::string(text.substr(8, 2));
    else
        digits = std::string(text);
    if (digits.size() != 8 || !allDigits(digits)) return "\"" + std::string(text) + "\"" + hint;
    // Whether the day exists in the calendar is left to dateFromNumber.
    if (dateFromNumber(digitsValue(digits), out.data()) != KV_OK)
        return std::string(text) + " is not a day of the calendar";
    return {};
}

std::string timeFromText(std::string_view text, std::vector<uint8_t>& out) {
    const std::string bad = "\"" + std::string(text) + "\" is no time; write HH:MM:SS";
    std::string_view main = text, hundredths;
    // Hundredths are optional but, when present, must be exactly two digits after the dot.
    if (const size_t dot = text.find('.'); dot != std::string_view::npos) {
        main = text.substr(0, dot);
        hundredths = text.substr(dot + 1);
        if (hundredths.size() != 2 || !allDigits(hundredths)) return bad;
    }
    std::string digits;
    if (main.size() == 8 && main[2] == ':' && main[5] == ':')
        digits = std::string(main.substr(0, 2)) + std::string(main.substr(3, 2)) + std::string(main.substr(6, 2));
    else
        digits = std::string(main);
    if (digits.size() != 6 || !allDigits(digits)) return bad;
    const int32_t hhmmss = digitsValue(digits);
    // Each part is range checked: 235960 fails because its seconds, 60, exceed 59.
    if (hhmmss / 10000 > 23 || hhmmss / 100 % 100 > 59 || hhmmss % 100 > 59)
        return std::string(text) + " is not a time of day";
    const int32_t cc = hundredths.empty() ? 0 : digitsValue(hundredths);
    // The stored number is hhmmsscc: 12:30:05.25 gives 123005*100+25 = 12300525.
    if (timeFromNumber(hhmmss * 100 + cc, out.data()) != KV_OK)
        return std::string(text) + " is not a time of day";
    return {};
}

std::string realFromText(std::string_view text, std::vector<uint8_t>& out) {
    double v = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be consumed, so trailing characters, leading blanks and a leading '+'
    // are refused.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size())
        return "\"" + std::string(text) + "\" is not a number";
    // The native 8-byte double is copied; valueFromText has already required an 8-byte field.
    std::memcpy(out.data(), &v, sizeof v);
    return {};
}

std::string decimalFromText(const FieldType& t, std::string_view text, std::vector<uint8_t>& out) {
    const std::string s(text);
    // Copied into a std::string so decFromText gets a null-terminated string.
    const KvStatus st = decFromText(out.data(), t.size, t.decimals, s.c_str());
    if (st == KV_OVERFLOW)
        return s + " does not fit a decimal of " + sizeText(t) + " bytes with " +
               std::to_string(t.decimals) + " decimals";
    if (st != KV_OK) return "\"" + s + "\" is not a decimal number; write digits with an optional sign and point";
    return {};
}

// Two upper-case hex digits per byte, in storage order, after "0x".
std::string hexText(const uint8_t* value, int16_t size) {
    std::string s = "0x";
    char b[3];
    for (int i = 0; i < size; ++i) {
        std::snprintf(b, sizeof b, "%02X", value[i]);
        s += b;
    }
    return s;
}

std::string twoDigits(int32_t v) {
    char b[8];
    // Only the last two digits are kept, so 1230 prints as "30". The time formatter relies on
    // this.
    std::snprintf(b, sizeof b, "%02d", static_cast<int>(v % 100));
    return b;
}

}  // namespace

// The sign is taken before the 0x prefix, so "-0x10" gives -16. Bare "0x" is too short for the
// prefix test and fails as a decimal. Out-of-range values make from_chars fail, which returns
// false.
bool parseInteger(std::string_view text, int64_t& out) {
    bool negative = false;
    std::string_view s = text;
    if (!s.empty() && (s[0] == '-' || s[0] == '+')) {
        negative = s[0] == '-';
        s.remove_prefix(1);
    }
    int base = 10;
    if (s.size() > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        base = 16;
        s.remove_prefix(2);
    }
    if (s.empty()) return false;
    int64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, base);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    out = negative ? -v : v;
    return true;
}

std::string valueFromText(const FieldType& t, std::string_view text, std::vector<uint8_t>& out) {
    if (t.size <= 0) return "the field has no storage";
    // out is resized and zeroed first, so bytes a converter does not write stay zero: an int16
    // value in a 4-byte field leaves bytes 2 and 3 at 0.
    out.assign(static_cast<size_t>(t.size), 0);
    switch (t.type) {
        case KV_TYPE_CHAR:
            // textIntoField does the padding and the length check. Its reason is appended to this
            // message.
            if (const std::string problem = kv::storage::textIntoField(text, out.data(), t.size); !problem.empty())
                return "\"" + std::string(text) + "\" does not fit the field. " + problem;
            return {};
        case KV_TYPE_UNSIGNED:
        case KV_TYPE_INT16:
        case KV_TYPE_INT32:
        case KV_TYPE_BOOL:
            return integerFromText(t, text, out);
        case KV_TYPE_DATE:
            // Dates and times must be exactly 5 bytes and reals 8. Other sizes are refused before
            // any conversion.
            if (t.size != 5) return "dates of " + sizeText(t) + " bytes are not supported";
            return dateFromText(text, out);
        case KV_TYPE_TIME:
            if (t.size != 5) return "times of " + sizeText(t) + " bytes are not supported";
            return timeFromText(text, out);
        case KV_TYPE_REAL:
            if (t.size != 8) return "reals of " + sizeText(t) + " bytes are not supported";
            return realFromText(text, out);
        case KV_TYPE_DECIMAL:
            return decimalFromText(t, text, out);
        default:
            return "fields of type " + std::to_string(t.type) + " cannot be put from text";
    }
}

std::string valueToText(const FieldType& t, const uint8_t* v) {
    switch (t.type) {
        case KV_TYPE_CHAR: {
            size_t n = static_cast<size_t>(t.size);
            while (n > 0 && (v[n - 1] == ' ' || v[n - 1] == '\0')) --n;
            return std::string(reinterpret_cast<const char*>(v), n);
        }
        case KV_TYPE_UNSIGNED: {
            uint64_t u = 0;
            // Bytes are assembled least significant first, capped at 8 so the shift stays within
            // uint64_t.
            for (int i = 0; i < t.size && i < 8; ++i) u |= uint64_t{v[i]} << (8 * i);
            return std::to_string(u);
        }
        case KV_TYPE_INT16:
        case KV_TYPE_BOOL: {
            int16_t x = 0;
            // At most 2 bytes are copied; a 1-byte field leaves the high byte zero.
            std::memcpy(&x, v, t.size < 2 ? t.size : 2);
            return std::to_string(x);
        }
        case KV_TYPE_INT32: {
            int32_t x = 0;
            std::memcpy(&x, v, t.size < 4 ? t.size : 4);
            return std::to_string(x);
        }
        case KV_TYPE_REAL: {
            double d = 0;
            if (t.size != 8) return hexText(v, t.size);
            std::memcpy(&d, v, sizeof d);
            char b[32];
            // to_chars with no format gives the shortest text that reads back to the same double;
            // 32 bytes hold any such form.
            const auto r = std::to_chars(b, b + sizeof b, d);
            return std::string(b, r.ptr);
        }
        case KV_TYPE_DATE: {
            // An odd size or an invalid value is shown as hex rather than misread. The number 0
            // means no date and gives empty text.
            if (t.size != 5 || !valueValid(KV_TYPE_DATE, v, 5)) return hexText(v, t.size);
            const int32_t n = dateToNumber(v);
            if (n == 0) return {};
            char b[16];
            std::snprintf(b, sizeof b, "%04d-%02d-%02d", static_cast<int>(n / 10000),
                          static_cast<int>(n / 100 % 100), static_cast<int>(n % 100));
            return b;
        }
        case KV_TYPE_TIME: {
            if (t.size != 5 || !valueValid(KV_TYPE_TIME, v, 5)) return hexText(v, t.size);
            const int32_t n = timeToNumber(v);  // hhmmsscc; the hundredths are not shown
            // For 12300525, n/1000000 is 12, n/10000 is 1230 and n/100 is 123005; twoDigits keeps
            // the last two digits of each, giving 12:30:05.
            return twoDigits(n / 1000000) + ":" + twoDigits(n / 10000) + ":" + twoDigits(n / 100);
        }
        case KV_TYPE_DECIMAL: {
            char b[32];
            // If decToText fails, the raw bytes are shown as hex instead.
            if (decToText(v, t.size, t.decimals, b, sizeof b) != KV_OK) return hexText(v, t.size);
            return b;
        }
        default:
            return hexText(v, t.size);
    }
}

}  // namespace lxview
