/*
 * Packed decimals, dates, times and the per-type field helpers.
 *
 * Byte format of a packed decimal of n bytes (1 <= n <= 10):
 *   2n nibbles, most significant first (high nibble of byte 0 first).  The
 *   first 2n-1 nibbles are decimal digits 0..9; the last nibble (low nibble
 *   of byte n-1) is the sign: 0xC positive (canonical), 0xD negative.  On
 *   input 0xA, 0xE, 0xF also mean positive and 0xB negative.  A decimal has
 *   0..7 decimals, which are not stored: the caller passes them with the size.
 *   Example: -12.345 in 5 bytes, 3 decimals = 00 00 12 34 5D.
 *   The largest value of n bytes has 2n-1 nines (19 digits for 10 bytes).
 *
 * Dates (type 3) are 5-byte packed decimals holding yyyymmdd; 0 is "no date".
 * Times (type 4) are 5-byte packed decimals holding hhmmsscc (cc hundredths).
 *
 * Rounding and error policy: every result is exact until it is brought to the
 * receiving precision, where it is rounded half away from zero (1.2345 -> 1.235,
 * -1.2345 -> -1.235).  A result that does not fit the receiving size answers
 * KV_OVERFLOW, a division by zero KV_DIVIDE_BY_ZERO; in both cases the
 * receiver holds zero.  Negative zero is never produced; on input it equals zero.
 * No floating point is used.
 */
#ifndef KESTAV_DECIMAL_H
#define KESTAV_DECIMAL_H

#include <stddef.h>
#include <stdint.h>

#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

#define KV_DEC_MAX_SIZE 10
#define KV_DEC_MAX_DECIMALS 7

/* Zero with the canonical positive sign. */
void decZero(void* d, int16_t size);

/* Copy src into dst, both with the same decimals; the size changes. */
KvStatus decCopy(void* dst, int16_t dstSize, const void* src, int16_t srcSize);

/* acc += addend, both of the same size and decimals. */
KvStatus decAdd(void* acc, const void* addend, int16_t size);

/* acc (accSize, accDec) += addend (addSize, addDec), rounded to accDec. */
KvStatus decAddSized(void* acc, int16_t accSize, int16_t accDec, const void* addend,
                     int16_t addSize, int16_t addDec);

/* result (resSize, resDec) = a * b, rounded to resDec.  result may alias a or b. */
KvStatus decMultiply(void* result, int16_t resSize, int16_t resDec, const void* a, int16_t aSize,
                     int16_t aDec, const void* b, int16_t bSize, int16_t bDec);

/* result (resSize, resDec) = a / b, rounded to resDec.  result may alias a or b. */
KvStatus decDivide(void* result, int16_t resSize, int16_t resDec, const void* a, int16_t aSize,
                   int16_t aDec, const void* b, int16_t bSize, int16_t bDec);

/* -1, 0 or 1 as a is less than, equal to or greater than b. */
int decCompare(const void* a, int16_t aSize, int16_t aDec, const void* b, int16_t bSize,
               int16_t bDec);

/* -1 negative, 0 zero, 1 positive. */
int decSign(const void* d, int16_t size);

/* Rewrite the sign canonically (0xC / 0xD; negative zero becomes positive zero). */
KvStatus decNormalize(void* d, int16_t size);

/* dst (dstSize, dstDec) = src (srcSize, srcDec).  round != 0 rounds half away
   from zero when decimals are dropped; round == 0 truncates toward zero. */
KvStatus decConvert(void* dst, int16_t dstSize, int16_t dstDec, const void* src, int16_t srcSize,
                    int16_t srcDec, int round);

/* Text "[-+]digits[.digits]" (blanks around allowed) to a decimal, rounded to dec.
   Anything else answers KV_BAD_VALUE and leaves zero. */
KvStatus decFromText(void* dst, int16_t size, int16_t dec, const char* text);

/* Decimal to text with exactly dec decimals ("-12.340", "0.000", "15").
   Needs at most 23 bytes; KV_BUFFER_TOO_SMALL when bufSize is too small. */
KvStatus decToText(const void* d, int16_t size, int16_t dec, char* buf, size_t bufSize);

/* Scaled integer conversions: value = scaled / 10^dec.  decToScaled answers
   KV_OVERFLOW when the value does not fit 64 bits (only 10-byte decimals can). */
KvStatus decFromScaled(void* dst, int16_t size, int64_t scaled);
KvStatus decToScaled(const void* d, int16_t size, int64_t* scaled);

/* Nonzero when value is valid for the type: a date must be 0 or a real
   calendar day (years 1..9999), a time 0 <= hh < 24, mm < 60, ss < 60,
   cc < 100, a decimal must have digit nibbles and a sign nibble >= 0xA.
   Other types are always valid. */
int valueValid(int16_t type, const void* value, int16_t size);

/* yyyymmdd to a 5-byte date; KV_BAD_VALUE when it is no real day (then 0). */
KvStatus dateFromNumber(int32_t yyyymmdd, void* date5);
int32_t dateToNumber(const void* date5);
KvStatus timeFromNumber(int32_t hhmmsscc, void* time5);
int32_t timeToNumber(const void* time5);

/* ---- per-type field helpers (storage compare and clear) ---------------------- */

/* Compare two stored values of one field: byte compare for char and unsigned,
   numeric for the integer types and real, decimal compare for 3, 4 and 6. */
int kvFieldCompare(int16_t type, int16_t size, int16_t dec, const void* a, const void* b);

/* Clear a field by type: blanks for char, decimal zero for 3, 4, 6, zero bytes otherwise. */
void kvFieldClear(int16_t type, int16_t size, void* value);

/* ---- masks -------------------------------------------------------------------- */

/* Check value (a char field of size bytes) against mask and reformat it in place.
   Answer: bit 1 (2) set = the value does not fit the mask; bit 0 (1) set = the
   value was reformatted.  The mask language is written down in docs/masks.md. */
int maskApply(const char* mask, void* value, int16_t size);

#ifdef __cplusplus
}
#endif
#endif
