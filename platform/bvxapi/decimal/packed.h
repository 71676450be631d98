// Internal helpers of the decimal routines: a packed decimal read as, and
// written from, a 128-bit integer of its digits (the decimals are the caller's
// business), powers of ten, and the two rounding modes.
//
// Packed layout (see kestav/decimal.h): 2n nibbles, most significant first,
// 2n-1 digits then the sign nibble (0xC positive, 0xD negative; 0xB also reads
// as negative, any other sign nibble as positive).
#pragma once

#include <stdint.h>

namespace kv::dec {

__extension__ typedef __int128 Int;

// The largest magnitude of any operand is 10^19 - 1, so a product of two
// operands stays below 10^38 < 2^127 and every intermediate below fits Int.
inline constexpr int kMaxPow10 = 38;

inline bool validSize(int16_t size) { return size >= 1 && size <= 10; }
inline bool validDecimals(int16_t dec) { return dec >= 0 && dec <= 7; }

// 10^n for 0 <= n <= 38.
Int pow10(int n);

// Largest magnitude n bytes hold: 2n-1 nines.
inline Int maxMagnitude(int16_t size) { return pow10(2 * size - 1) - 1; }

inline Int absolute(Int v) { return v < 0 ? -v : v; }

// Reads the digits and sign of d.  False when a digit nibble is above 9
// (v is then 0).  Negative zero reads as 0.
bool read(const void* d, int16_t size, Int& v);

// Writes v with the canonical sign.  False when |v| does not fit n bytes; the
// buffer then holds zero.  Safe when d is also an operand already read.
bool write(void* d, int16_t size, Int v);

// Zero with the canonical positive sign.
void writeZero(void* d, int16_t size);

enum class Rounding {
    HalfAwayFromZero,  // 1.25 -> 1.3, -1.25 -> -1.3: the money rule of the platform
    TowardZero         // 1.29 -> 1.2, -1.29 -> -1.2: decConvert without rounding
};

// n / d brought to an integer by the rounding mode; d != 0, |d| <= 10^37.
Int divideRounded(Int n, Int d, Rounding mode);

// v, scaled by 10^from, rescaled to 10^to (0 <= from, to <= 14).  Scaling down
// rounds by mode; scaling up is exact and answers false when the result would
// leave the range any decimal can hold, which is an overflow for every caller.
bool rescale(Int v, int from, int to, Rounding mode, Int& out);

}  // namespace kv::dec
