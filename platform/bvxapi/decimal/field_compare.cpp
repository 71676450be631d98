// Storage compare and clear of one field value, by field type:
//   1 char             bytes, unsigned (memcmp)        cleared to blanks
//   2 unsigned         little-endian integer, numeric  zero bytes
//   3 date, 4 time,
//   6 packed decimal   decCompare                      decZero
//   5 real             IEEE double (float if 4 bytes)  zero bytes
//   7 int16, 8 int32,
//   9 Boolean (int16)  signed integer, numeric         zero bytes
// Any other type or width compares its bytes and clears to zero bytes.
// The compare order is the key order of the storage layer.
#include <string.h>

#include <cmath>

#include "kestav/decimal.h"
#include "packed.h"

namespace {

enum FieldType : int16_t {
    kChar = 1, kUnsigned = 2, kDate = 3, kTime = 4, kReal = 5,
    kDecimal = 6, kInt16 = 7, kInt32 = 8, kBool = 9
};

template <typename T>
int order(T a, T b) { return a < b ? -1 : (a > b ? 1 : 0); }

int compareBytes(const void* a, const void* b, size_t size) {
    const int c = memcmp(a, b, size);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Little endian: the most significant byte is the last one.
int compareUnsigned(const unsigned char* a, const unsigned char* b, size_t size) {
    for (size_t i = size; i-- > 0;)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return 0;
}

template <typename T>
int compareAs(const void* a, const void* b) {
    T x, y;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    return order(x, y);
}

// Numeric, with -0.0 equal to 0.0 and NaN after every number (equal to any
// NaN) so that the order stays total for keys.
template <typename T>
int compareReal(const void* a, const void* b) {
    T x, y;
    memcpy(&x, a, sizeof x);
    memcpy(&y, b, sizeof y);
    const bool nx = std::isnan(x), ny = std::isnan(y);
    if (nx || ny) return order(nx, ny);
    return order(x, y);
}

int compareSigned(const void* a, const void* b, size_t size) {
    switch (size) {
        case 1: return compareAs<int8_t>(a, b);
        case 2: return compareAs<int16_t>(a, b);
        case 4: return compareAs<int32_t>(a, b);
        case 8: return compareAs<int64_t>(a, b);
        default: return compareBytes(a, b, size);
    }
}

}  // namespace

extern "C" {

int kvFieldCompare(int16_t type, int16_t size, int16_t dec, const void* a, const void* b) {
    if (a == nullptr || b == nullptr || size <= 0) return 0;
    const auto n = static_cast<size_t>(size);
    switch (type) {
        case kChar:
            return compareBytes(a, b, n);
        case kUnsigned:
            return compareUnsigned(static_cast<const unsigned char*>(a),
                                   static_cast<const unsigned char*>(b), n);
        case kDate:
        case kTime:
        case kDecimal:
            return decCompare(a, size, dec, b, size, dec);
        case kReal:
            if (n == sizeof(double)) return compareReal<double>(a, b);
            if (n == sizeof(float)) return compareReal<float>(a, b);
            return compareBytes(a, b, n);
        case kInt16:
        case kInt32:
        case kBool:
            return compareSigned(a, b, n);
        default:
            return compareBytes(a, b, n);
    }
}

void kvFieldClear(int16_t type, int16_t size, void* value) {
    if (value == nullptr || size <= 0) return;
    const auto n = static_cast<size_t>(size);
    switch (type) {
        case kChar:
            memset(value, ' ', n);
            return;
        case kDate:
        case kTime:
        case kDecimal:
            if (kv::dec::validSize(size)) {
                decZero(value, size);
                return;
            }
            break;
        default:
            break;
    }
    memset(value, 0, n);
}

}  // extern "C"
