// Converting filter values to field storage bytes, one rule per field type.
//
// Accepted value texts (blanks around a value are ignored except for char):
//   char        any text up to the field size; padded with blanks, trailing
//               blanks not significant.  The pattern operators keep the pattern text.
//   integers    [+-]digits, within the range of the field's size (int16,
//   and lists   int32, Boolean, unsigned of 1, 2, 4 or 8 bytes).
//   real        a decimal number, optionally with an exponent.
//   decimal     [+-]digits[.digits], at most 7 significant decimals, no more
//               integer digits than the field holds.
//   date        YYYYMMDD, YYYY-MM-DD, or 0 for "no date".
//   time        HHMMSSCC as a number, HH:MM or HH:MM:SS.
//
// A decimal value with more decimals than its field is compared exactly: the
// term is rewritten to an equivalent one on values of the field's precision
// (see rewriteInexact), so evaluation and SQL both stay exact.
#include "filter_value.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "kestav/decimal.h"
#include "kestav/view.h"

namespace kv::filter {
namespace {

std::string shown(const std::string& text) {
    constexpr std::size_t kMax = 40;
    if (text.size() <= kMax) return "'" + text + "'";
    return "'" + text.substr(0, kMax) + "...'";
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

bool allDigits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// [+-]digits into an int64; false when malformed or out of int64.
bool parseWhole(std::string_view s, int64_t& out) {
    s = trimmed(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (!allDigits(s)) return false;
    uint64_t magnitude = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), magnitude);
    if (ec != std::errc() || end != s.data() + s.size()) return false;
    constexpr uint64_t kMaxPositive = std::numeric_limits<int64_t>::max();
    if (!negative && magnitude > kMaxPositive) return false;
    if (negative && magnitude > kMaxPositive + 1) return false;
    out = negative ? static_cast<int64_t>(0 - magnitude) : static_cast<int64_t>(magnitude);
    return true;
}

KvStatus convertChar(Term& term, std::string& message) {
    std::string_view text = term.literal;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    if (isPattern(term.written)) {
        // Trailing blanks are not significant on either side of a pattern match.
        term.value.assign(text);
        return KV_OK;
    }
    if (text.size() > static_cast<std::size_t>(term.size)) {
        message = "expected at most " + std::to_string(term.size) + " characters for " + term.name +
                  ", found " + std::to_string(text.size()) + " in " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    term.value.assign(text);
    term.value.resize(static_cast<std::size_t>(term.size), ' ');
    return KV_OK;
}

KvStatus convertInteger(Term& term, std::string& message) {
    const bool isUnsigned = term.type == KV_TYPE_UNSIGNED;
    int64_t low = 0, high = 0;
    switch (term.size) {
    case 1: low = isUnsigned ? 0 : INT8_MIN; high = isUnsigned ? UINT8_MAX : INT8_MAX; break;
    case 2: low = isUnsigned ? 0 : INT16_MIN; high = isUnsigned ? UINT16_MAX : INT16_MAX; break;
    case 4: low = isUnsigned ? 0 : INT32_MIN; high = isUnsigned ? UINT32_MAX : INT32_MAX; break;
    case 8: low = isUnsigned ? 0 : INT64_MIN; high = INT64_MAX; break;
    default:
        message = "expected a field of 1, 2, 4 or 8 bytes; " + term.name + " has " +
                  std::to_string(term.size);
        return KV_FILTER_VALUE;
    }
    int64_t v = 0;
    if (!parseWhole(term.literal, v) || v < low || v > high) {
        message = "expected a whole number from " + std::to_string(low) + " to " +
                  std::to_string(high) + " for " + term.name + ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    term.value.resize(static_cast<std::size_t>(term.size));
    if (isUnsigned) {
        // Unsigned fields are stored little endian whatever the machine.
        uint64_t u = static_cast<uint64_t>(v);
        for (int i = 0; i < term.size; ++i) term.value[i] = static_cast<char>((u >> (8 * i)) & 0xFF);
        return KV_OK;
    }
    // Signed fields are stored in native byte order.
    switch (term.size) {
    case 1: { int8_t x = static_cast<int8_t>(v); std::memcpy(term.value.data(), &x, 1); break; }
    case 2: { int16_t x = static_cast<int16_t>(v); std::memcpy(term.value.data(), &x, 2); break; }
    case 4: { int32_t x = static_cast<int32_t>(v); std::memcpy(term.value.data(), &x, 4); break; }
    default: std::memcpy(term.value.data(), &v, 8); break;
    }
    return KV_OK;
}

KvStatus convertReal(Term& term, std::string& message) {
    std::string_view s = trimmed(term.literal);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    double d = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), d);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || !std::isfinite(d) ||
        (term.size != 8 && term.size != 4)) {
        message = "expected a number for " + term.name + ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    term.value.resize(static_cast<std::size_t>(term.size));
    if (term.size == 8) {
        std::memcpy(term.value.data(), &d, 8);
    } else {
        float f = static_cast<float>(d);
        std::memcpy(term.value.data(), &f, 4);
    }
    return KV_OK;
}

// A decimal of the field's size holding +1 or -1 units of its last decimal.
void unit(char* out, int16_t size, int sign) { decFromScaled(out, size, sign); }

// The term compares the field with a value v that lies strictly between two
// neighbouring values of the field's precision, lo < v < hi.  On field values
//   x = v is never true, x != v always,
//   x < v and x <= v are x <= lo,   x > v and x >= v are x >= hi;
// a bound beyond the field's range means no field value qualifies.
void rewriteInexact(Term& term, const char* truncated, bool valueNegative) {
    char lo[KV_DEC_MAX_SIZE], hi[KV_DEC_MAX_SIZE], step[KV_DEC_MAX_SIZE];
    const int16_t n = term.size;
    std::memcpy(lo, truncated, n);
    std::memcpy(hi, truncated, n);
    // Truncation moves toward zero, so the truncated value is the lower
    // neighbour of a positive value and the upper neighbour of a negative one.
    bool loExists = true, hiExists = true;
    if (valueNegative) {
        unit(step, n, -1);
        loExists = decAdd(lo, step, n) == KV_OK;
    } else {
        unit(step, n, 1);
        hiExists = decAdd(hi, step, n) == KV_OK;
    }
    switch (term.written) {
    case Op::Eq: term.op = Op::Never; break;
    case Op::Ne: term.op = Op::Always; break;
    case Op::Lt:
    case Op::Le:
        term.op = loExists ? Op::Le : Op::Never;
        term.value.assign(lo, n);
        break;
    default:  // Gt, Ge
        term.op = hiExists ? Op::Ge : Op::Never;
        term.value.assign(hi, n);
        break;
    }
}

KvStatus convertDecimal(Term& term, std::string& message) {
    std::string_view s = trimmed(term.literal);
    std::string_view body = s;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    std::string_view whole = body, fraction;
    if (auto dot = body.find('.'); dot != std::string_view::npos) {
        whole = body.substr(0, dot);
        fraction = body.substr(dot + 1);
    }
    const bool wellFormed = (allDigits(whole) || whole.empty()) &&
                            (allDigits(fraction) || fraction.empty()) &&
                            !(whole.empty() && fraction.empty()) && term.size >= 1 &&
                            term.size <= KV_DEC_MAX_SIZE;
    if (!wellFormed) {
        message = "expected a number for " + term.name + ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    while (!fraction.empty() && fraction.back() == '0') fraction.remove_suffix(1);
    while (whole.size() > 1 && whole.front() == '0') whole.remove_prefix(1);
    if (fraction.size() > KV_DEC_MAX_DECIMALS) {
        message = "expected at most 7 decimals for " + term.name + ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    const int16_t litDec = static_cast<int16_t>(fraction.size());
    const int16_t fieldDigits = static_cast<int16_t>(2 * term.size - 1 - term.decimals);
    std::string canonical = negative ? "-" : "";
    canonical.append(whole.empty() ? "0" : whole);
    if (!fraction.empty()) canonical.append(".").append(fraction);

    char literal[KV_DEC_MAX_SIZE], truncated[KV_DEC_MAX_SIZE];
    // The literal is held exactly at its own decimals; truncation (round = 0)
    // to the field's decimals then shows whether the field can hold it.
    bool fits = whole.size() + fraction.size() <= 2 * KV_DEC_MAX_SIZE - 1 &&
                decFromText(literal, KV_DEC_MAX_SIZE, litDec, canonical.c_str()) == KV_OK &&
                decConvert(truncated, term.size, term.decimals, literal, KV_DEC_MAX_SIZE, litDec, 0) ==
                    KV_OK;
    if (!fits) {
        message = "expected a number with at most " + std::to_string(fieldDigits) +
                  " digits before the point for " + term.name + ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    term.op = term.written;
    term.value.assign(truncated, static_cast<std::size_t>(term.size));
    if (decCompare(truncated, term.size, term.decimals, literal, KV_DEC_MAX_SIZE, litDec) != 0)
        rewriteInexact(term, truncated, negative);
    return KV_OK;
}

KvStatus convertDate(Term& term, std::string& message) {
    std::string_view s = trimmed(term.literal);
    std::string digits;
    if (s.size() == 10 && s[4] == '-' && s[7] == '-')
        digits = std::string(s.substr(0, 4)) + std::string(s.substr(5, 2)) + std::string(s.substr(8, 2));
    else
        digits = std::string(s);
    int32_t number = -1;
    if ((digits == "0" || digits.size() == 8) && allDigits(digits)) number = std::stoi(digits);
    term.value.resize(5);
    if (term.size != 5 || number < 0 || dateFromNumber(number, term.value.data()) != KV_OK) {
        message = "expected a date as YYYYMMDD or YYYY-MM-DD (0 for no date) for " + term.name +
                  ", found " + shown(term.literal);
        return KV_FILTER_VALUE;
    }
    return KV_OK;
}

KvStatus convertTime(Term& term, std::string& message) {
    std::string_view s = trimmed(term.literal);
    std::string digits;
    if ((s.size() == 5 || s.size() == 8) && s[2] == ':' && (s.size() == 5 || s[5] == ':')) {
        digits = std::string(s.substr(0, 2)) + std::string(s.substr(3, 2)) +
                 (s.size() == 8 ? std::string(s.substr(6, 2)) : "00") + "00";
    } else {
        digits = std::string(s);
    }
    int32_t number = -1;
    if (digits.size() <= 8 && allDigits(digits)) number = std::stoi(digits);
    term.value.resize(5);
    if (term.size != 5 || number < 0 || timeFromNumber(number, term.value.data()) != KV_OK) {
        message = "expected a time as HHMMSSCC, HH:MM or HH:MM:SS for " + term.name + ", found " +
                  shown(term.literal);
        return KV_FILTER_VALUE;
    }
    return KV_OK;
}

}  // namespace

KvStatus convertValue(Term& term, std::string& message) {
    term.op = term.written;
    switch (term.type) {
    case KV_TYPE_CHAR: return convertChar(term, message);
    case KV_TYPE_UNSIGNED:
    case KV_TYPE_INT16:
    case KV_TYPE_INT32:
    case KV_TYPE_BOOL: return convertInteger(term, message);
    case KV_TYPE_REAL: return convertReal(term, message);
    case KV_TYPE_DECIMAL: return convertDecimal(term, message);
    case KV_TYPE_DATE: return convertDate(term, message);
    case KV_TYPE_TIME: return convertTime(term, message);
    default:
        message = "expected a field of a known type; " + term.name + " has type " +
                  std::to_string(term.type);
        return KV_FILTER_VALUE;
    }
}

}  // namespace kv::filter
