// Arithmetic on packed decimals: decAdd, decAddSized, decMultiply, decDivide,
// decConvert and decCompare.
//
// Each routine reads its operands into exact 128-bit integers, computes the
// exact result, rounds once to the receiver's decimals (half away from zero,
// unless decConvert is asked to truncate) and writes it.  Any failure after
// the arguments are checked leaves zero in the receiver:
//   KV_INVALID_ARGUMENT  null pointer, size outside 1..10 or decimals outside
//                        0..7 (the receiver is not touched: its size is unknown)
//   KV_BAD_VALUE         an operand has a digit nibble above 9
//   KV_OVERFLOW          the result does not fit the receiver
//   KV_DIVIDE_BY_ZERO    decDivide by zero
// The receiver may be one of the operands: operands are read before it is written.
#include "kestav/decimal.h"
#include "packed.h"

using namespace kv::dec;

namespace {

bool validOperand(const void* d, int16_t size, int16_t dec) {
    return d != nullptr && validSize(size) && validDecimals(dec);
}

KvStatus failWith(void* result, int16_t size, KvStatus status) {
    writeZero(result, size);
    return status;
}

KvStatus store(void* result, int16_t size, Int v) {
    return write(result, size, v) ? KV_OK : KV_OVERFLOW;
}

}  // namespace

extern "C" {

KvStatus decAdd(void* acc, const void* addend, int16_t size) {
    if (acc == nullptr || addend == nullptr || !validSize(size)) return KV_INVALID_ARGUMENT;
    Int a, b;
    if (!read(acc, size, a) || !read(addend, size, b)) return failWith(acc, size, KV_BAD_VALUE);
    return store(acc, size, a + b);
}

KvStatus decAddSized(void* acc, int16_t accSize, int16_t accDec, const void* addend,
                     int16_t addSize, int16_t addDec) {
    if (!validOperand(acc, accSize, accDec) || !validOperand(addend, addSize, addDec))
        return KV_INVALID_ARGUMENT;
    Int a, b;
    if (!read(acc, accSize, a) || !read(addend, addSize, b))
        return failWith(acc, accSize, KV_BAD_VALUE);
    // Sum exactly at the finer of the two scales, then round once to the
    // accumulator's decimals.  Scaling up by at most 10^7 cannot fail here.
    const int common = accDec > addDec ? accDec : addDec;
    Int sa, sb, sum;
    rescale(a, accDec, common, Rounding::HalfAwayFromZero, sa);
    rescale(b, addDec, common, Rounding::HalfAwayFromZero, sb);
    rescale(sa + sb, common, accDec, Rounding::HalfAwayFromZero, sum);
    return store(acc, accSize, sum);
}

KvStatus decMultiply(void* result, int16_t resSize, int16_t resDec, const void* a, int16_t aSize,
                     int16_t aDec, const void* b, int16_t bSize, int16_t bDec) {
    if (!validOperand(result, resSize, resDec) || !validOperand(a, aSize, aDec) ||
        !validOperand(b, bSize, bDec))
        return KV_INVALID_ARGUMENT;
    Int x, y;
    if (!read(a, aSize, x) || !read(b, bSize, y)) return failWith(result, resSize, KV_BAD_VALUE);
    // The exact product has aDec + bDec decimals and fewer than 39 digits.
    Int product;
    if (!rescale(x * y, aDec + bDec, resDec, Rounding::HalfAwayFromZero, product))
        return failWith(result, resSize, KV_OVERFLOW);
    return store(result, resSize, product);
}

KvStatus decDivide(void* result, int16_t resSize, int16_t resDec, const void* a, int16_t aSize,
                   int16_t aDec, const void* b, int16_t bSize, int16_t bDec) {
    if (!validOperand(result, resSize, resDec) || !validOperand(a, aSize, aDec) ||
        !validOperand(b, bSize, bDec))
        return KV_INVALID_ARGUMENT;
    Int x, y;
    if (!read(a, aSize, x) || !read(b, bSize, y)) return failWith(result, resSize, KV_BAD_VALUE);
    if (y == 0) return failWith(result, resSize, KV_DIVIDE_BY_ZERO);
    // quotient * 10^resDec = (x / 10^aDec) / (y / 10^bDec) * 10^resDec
    //                      = x * 10^(resDec + bDec - aDec) / y, rounded once.
    // The power goes on whichever side keeps it non-negative: at most
    // 10^19 * 10^14 or 10^19 * 10^7, both well inside 128 bits.
    const int shift = resDec + bDec - aDec;
    const Int numerator = shift >= 0 ? x * pow10(shift) : x;
    const Int denominator = shift >= 0 ? y : y * pow10(-shift);
    return store(result, resSize, divideRounded(numerator, denominator, Rounding::HalfAwayFromZero));
}

KvStatus decConvert(void* dst, int16_t dstSize, int16_t dstDec, const void* src, int16_t srcSize,
                    int16_t srcDec, int round) {
    if (!validOperand(dst, dstSize, dstDec) || !validOperand(src, srcSize, srcDec))
        return KV_INVALID_ARGUMENT;
    Int v;
    if (!read(src, srcSize, v)) return failWith(dst, dstSize, KV_BAD_VALUE);
    Int converted;
    rescale(v, srcDec, dstDec, round ? Rounding::HalfAwayFromZero : Rounding::TowardZero,
            converted);  // scaling up by at most 10^7 cannot fail
    return store(dst, dstSize, converted);
}

// A value that cannot be read (bad digit nibble, bad arguments) compares as zero:
// the answer has no room for an error, and valueValid keeps such values out of storage.
int decCompare(const void* a, int16_t aSize, int16_t aDec, const void* b, int16_t bSize,
               int16_t bDec) {
    Int x = 0, y = 0;
    int xDec = 0, yDec = 0;
    if (validOperand(a, aSize, aDec)) {
        read(a, aSize, x);
        xDec = aDec;
    }
    if (validOperand(b, bSize, bDec)) {
        read(b, bSize, y);
        yDec = bDec;
    }
    // Compared exactly at the finer scale; scaling up by at most 10^7 cannot fail.
    const int common = xDec > yDec ? xDec : yDec;
    rescale(x, xDec, common, Rounding::TowardZero, x);
    rescale(y, yDec, common, Rounding::TowardZero, y);
    return x < y ? -1 : (x > y ? 1 : 0);
}

}  // extern "C"
