// Packed decimals as 128-bit integers, and the routines that only move or
// inspect one value: decZero, decCopy, decSign, decNormalize and the scaled
// 64-bit conversions.  Byte format: see packed.h and kestav/decimal.h.
#include "packed.h"

#include <string.h>

#include <array>

#include "kestav/decimal.h"

namespace kv::dec {

namespace {

// Filled at compile time; 10^38 stays below 2^127, so every entry fits Int.
constexpr std::array<Int, kMaxPow10 + 1> makePowers() {
    std::array<Int, kMaxPow10 + 1> p{};
    p[0] = 1;
    for (int i = 1; i <= kMaxPow10; ++i) p[i] = p[i - 1] * 10;
    return p;
}
constexpr std::array<Int, kMaxPow10 + 1> kPowers = makePowers();

constexpr unsigned char kPositive = 0x0C;
constexpr unsigned char kNegative = 0x0D;

// Only 0xB and 0xD make a value negative; 0xC, 0xF or any other sign nibble reads as positive.
bool negativeSign(unsigned nibble) { return nibble == 0x0B || nibble == 0x0D; }

}  // namespace

// There is no range check here: n must lie in 0..kMaxPow10, the only entries kPowers has.
Int pow10(int n) { return kPowers[static_cast<size_t>(n)]; }

// Nibble i is the high half of byte i/2 when i is even and the low half when odd; the last low
// nibble is the sign, not a digit. For bytes 04 2D, size 2, the digits 0, 4, 2 give 42, and sign D
// makes it -42.
bool read(const void* d, int16_t size, Int& v) {
    const auto* p = static_cast<const unsigned char*>(d);
    const int digits = 2 * size - 1;
    Int magnitude = 0;
    for (int i = 0; i < digits; ++i) {
        const unsigned nibble = (i % 2 == 0) ? p[i / 2] >> 4 : p[i / 2] & 0x0Fu;
        if (nibble > 9) {
            v = 0;
            return false;
        }
        magnitude = magnitude * 10 + nibble;
    }
    v = negativeSign(p[size - 1] & 0x0Fu) ? -magnitude : magnitude;
    return true;
}

void writeZero(void* d, int16_t size) {
    auto* p = static_cast<unsigned char*>(d);
    memset(p, 0, static_cast<size_t>(size));
    p[size - 1] = kPositive;
}

bool write(void* d, int16_t size, Int v) {
    Int magnitude = absolute(v);
    if (magnitude > maxMagnitude(size)) {
        writeZero(d, size);
        return false;
    }
    // Built apart and copied at once, so the receiver may alias an operand.
    unsigned char out[10] = {};
    out[size - 1] = v < 0 ? kNegative : kPositive;
    // Digits go in from the last digit nibble backwards and stop when the magnitude runs out; the
    // zeroed buffer supplies leading zeros. For size 2 and -42: out[1] starts as 0D, digit 2 at
    // nibble 2 makes it 2D, and digit 4 at nibble 1 makes out[0] 04.
    for (int i = 2 * size - 2; i >= 0 && magnitude != 0; --i) {
        const auto digit = static_cast<unsigned char>(magnitude % 10);
        magnitude /= 10;
        out[i / 2] |= (i % 2 == 0) ? static_cast<unsigned char>(digit << 4) : digit;
    }
    memcpy(d, out, static_cast<size_t>(size));
    return true;
}

// Half away from zero moves the truncated quotient one step away from zero when twice the
// remainder reaches the divisor. For -125 / 10: q = -12, r = -5, 2*5 >= 10 and the signs differ,
// so the result is -13.
Int divideRounded(Int n, Int d, Rounding mode) {
    Int q = n / d;  // truncates toward zero
    const Int r = n % d;
    if (mode == Rounding::HalfAwayFromZero && r != 0 && 2 * absolute(r) >= absolute(d))
        q += ((n < 0) != (d < 0)) ? -1 : 1;
    return q;
}

bool rescale(Int v, int from, int to, Rounding mode, Int& out) {
    if (to < from) {
        out = divideRounded(v, pow10(from - to), mode);
        return true;
    }
    const Int factor = pow10(to - from);
    // Checking against (10^38 - 1) / factor before multiplying keeps the product below 10^38,
    // inside Int.
    if (absolute(v) > (pow10(kMaxPow10) - 1) / factor) return false;
    out = v * factor;
    return true;
}

}  // namespace kv::dec

using namespace kv::dec;

extern "C" {

void decZero(void* d, int16_t size) {
    if (d != nullptr && validSize(size)) writeZero(d, size);
}

// Copies the digit integer unchanged; there is no decimals parameter, so any rescaling is the
// caller's business. An unreadable source zeroes the receiver, and a value too large for dstSize
// leaves it zeroed by write.
KvStatus decCopy(void* dst, int16_t dstSize, const void* src, int16_t srcSize) {
    if (dst == nullptr || src == nullptr || !validSize(dstSize) || !validSize(srcSize))
        return KV_INVALID_ARGUMENT;
    Int v;
    if (!read(src, srcSize, v)) {
        writeZero(dst, dstSize);
        return KV_BAD_VALUE;
    }
    return write(dst, dstSize, v) ? KV_OK : KV_OVERFLOW;
}

// A null, wrongly sized or unreadable value answers 0, the same as zero.
int decSign(const void* d, int16_t size) {
    Int v;
    if (d == nullptr || !validSize(size) || !read(d, size, v)) return 0;
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

KvStatus decNormalize(void* d, int16_t size) {
    if (d == nullptr || !validSize(size)) return KV_INVALID_ARGUMENT;
    Int v;
    if (!read(d, size, v)) return KV_BAD_VALUE;  // left as it was: nothing to normalize
    auto* last = static_cast<unsigned char*>(d) + size - 1;
    *last = static_cast<unsigned char>((*last & 0xF0u) | (v < 0 ? 0x0Du : 0x0Cu));
    return KV_OK;
}

// An int64 magnitude is at most about 9.2 * 10^18, below the 19 nines of size 10, so only smaller
// sizes can overflow, and they leave zero.
KvStatus decFromScaled(void* dst, int16_t size, int64_t scaled) {
    if (dst == nullptr || !validSize(size)) return KV_INVALID_ARGUMENT;
    return write(dst, size, scaled) ? KV_OK : KV_OVERFLOW;
}

// *scaled is set to 0 before reading, so an unreadable or too large value leaves 0 there. Size 10
// holds up to 10^19 - 1, above INT64_MAX, which is why the range check is needed.
KvStatus decToScaled(const void* d, int16_t size, int64_t* scaled) {
    if (d == nullptr || scaled == nullptr || !validSize(size)) return KV_INVALID_ARGUMENT;
    *scaled = 0;
    Int v;
    if (!read(d, size, v)) return KV_BAD_VALUE;
    if (v > INT64_MAX || v < INT64_MIN) return KV_OVERFLOW;
    *scaled = static_cast<int64_t>(v);
    return KV_OK;
}

}  // extern "C"
