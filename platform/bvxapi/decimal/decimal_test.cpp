// Tests of the packed decimal arithmetic: one table of add, multiply, divide,
// convert and copy cases (worked line figures, rounding, limits of every size,
// negative zero, overflow, division by zero), each run into a separate
// receiver and into a receiver that aliases an operand; then byte layout,
// compare, sign, normalize and argument checks.
#include <algorithm>
#include <vector>

#include "test_support.h"

namespace kv::dectest {
namespace {

enum class Op { AddSame, AddSized, Multiply, Divide, Round, Truncate, Copy };

struct Case {
    std::string what;
    Op op;
    std::string a;
    int16_t aSize, aDec;
    std::string b;  // unused by Round, Truncate and Copy
    int16_t bSize, bDec;
    int16_t rSize, rDec;
    KvStatus status;
    std::string expected;  // decToText of the receiver, "0..." on failures
};

const char* opName(Op op) {
    switch (op) {
        case Op::AddSame: return "decAdd";
        case Op::AddSized: return "decAddSized";
        case Op::Multiply: return "decMultiply";
        case Op::Divide: return "decDivide";
        case Op::Round: return "decConvert(round)";
        case Op::Truncate: return "decConvert(truncate)";
        case Op::Copy: return "decCopy";
    }
    return "?";
}

// Runs c with r as the receiver; a and b are the operand buffers (r may be one of them).
KvStatus run(const Case& c, unsigned char* r, const unsigned char* a, const unsigned char* b) {
    // For AddSame and AddSized, check always makes r the copy of operand a, so the accumulator is
    // read through r and the a argument goes unused; decAdd also takes rSize as the size of the
    // addend.
    switch (c.op) {
        case Op::AddSame: return decAdd(r, b, c.rSize);
        case Op::AddSized: return decAddSized(r, c.rSize, c.rDec, b, c.bSize, c.bDec);
        case Op::Multiply:
            return decMultiply(r, c.rSize, c.rDec, a, c.aSize, c.aDec, b, c.bSize, c.bDec);
        case Op::Divide:
            return decDivide(r, c.rSize, c.rDec, a, c.aSize, c.aDec, b, c.bSize, c.bDec);
        // decConvert's last argument picks the rounding: nonzero rounds half away from zero, zero
        // truncates toward zero, so Round and Truncate differ only in that flag.
        case Op::Round: return decConvert(r, c.rSize, c.rDec, a, c.aSize, c.aDec, 1);
        case Op::Truncate: return decConvert(r, c.rSize, c.rDec, a, c.aSize, c.aDec, 0);
        case Op::Copy: return decCopy(r, c.rSize, a, c.aSize);
    }
    return -1;
}

// Only these operations read a second operand, so b is built and the "aliases b" layout is run
// only when this holds.
bool binary(Op op) { return op == Op::AddSame || op == Op::AddSized || op == Op::Multiply || op == Op::Divide; }
// Accumulating operations write into their first operand, so their receiver is always operand a.
bool accumulates(Op op) { return op == Op::AddSame || op == Op::AddSized; }

std::vector<Case> fixedCases() {
    const KvStatus ok = KV_OK, over = KV_OVERFLOW;
    // Worked division row, ADDCST: decDivide shifts by resDec + bDec - aDec = 3 + 4 - 3 = 4, so
    // 7000 × 10^4 = 70000000 is divided by 200000, giving 350, shown as 0.350. An operand text
    // starting with # gives the operand's bytes in hex, so rows can hold negative zero, foreign
    // sign nibbles and bad digits.
    return {
        // The line recalculation and price recalculation of a freight bill line.
        {"SQTY = QTY x FACTOR", Op::Multiply, "10.0000", 10, 4, "2.000000", 10, 6, 10, 4, ok, "20.0000"},
        {"ADDCST = ADDEXTNCST / SQTY", Op::Divide, "7.000", 10, 3, "20.0000", 10, 4, 10, 3, ok, "0.350"},
        {"FREIGHT = TOTALFRGHT / SQTY", Op::Divide, "20.000", 10, 3, "20.0000", 10, 4, 10, 3, ok, "1.000"},
        {"BASEPRICE x MARKUP", Op::Multiply, "5.950", 10, 3, "1.20000", 5, 5, 10, 3, ok, "7.140"},
        {"BASEPRICE / EXCHRATE", Op::Divide, "7.140", 10, 3, "2.0000000", 8, 7, 10, 3, ok, "3.570"},
        {"BASEPRICE x EXCHRATE", Op::Multiply, "7.140", 10, 3, "2.0000000", 8, 7, 10, 3, ok, "14.280"},
        {"per-unit charge with a zero quantity", Op::Divide, "7.000", 10, 3, "0.0000", 10, 4, 10, 3, KV_DIVIDE_BY_ZERO, "0.000"},

        // Rounding half away from zero, once, from the exact result.
        {"product half up", Op::Multiply, "1.5", 5, 1, "0.5", 5, 1, 5, 1, ok, "0.8"},
        {"negative product half away", Op::Multiply, "-1.5", 5, 1, "0.5", 5, 1, 5, 1, ok, "-0.8"},
        {"product just below half", Op::Multiply, "0.49", 5, 2, "0.1", 5, 1, 5, 2, ok, "0.05"},
        {"product below half", Op::Multiply, "0.44", 5, 2, "0.1", 5, 1, 5, 2, ok, "0.04"},
        {"product of 14 decimals to 7", Op::Multiply, "0.0000005", 10, 7, "0.1000000", 10, 7, 10, 7, ok, "0.0000001"},
        {"negative tiny product", Op::Multiply, "-0.0000005", 10, 7, "0.1", 10, 7, 10, 7, ok, "-0.0000001"},
        {"tiny product rounds to zero, no sign", Op::Multiply, "-0.0000001", 10, 7, "0.0000001", 10, 7, 10, 7, ok, "0.0000000"},
        {"product gains decimals", Op::Multiply, "3", 5, 0, "4", 1, 0, 10, 7, ok, "12.0000000"},
        {"one third", Op::Divide, "1", 5, 0, "3", 5, 0, 10, 7, ok, "0.3333333"},
        {"two thirds round up", Op::Divide, "2", 5, 0, "3", 5, 0, 10, 7, ok, "0.6666667"},
        {"negative divisor", Op::Divide, "2", 5, 0, "-3", 5, 0, 10, 7, ok, "-0.6666667"},
        {"both negative", Op::Divide, "-2", 5, 0, "-3", 5, 0, 5, 2, ok, "0.67"},
        {"quotient half away", Op::Divide, "10.0000000", 10, 7, "4", 10, 0, 5, 0, ok, "3"},
        {"negative quotient half away", Op::Divide, "-10.0000000", 10, 7, "4", 10, 0, 5, 0, ok, "-3"},
        {"quotient below half", Op::Divide, "1", 1, 0, "3", 1, 0, 5, 0, ok, "0"},
        {"zero dividend", Op::Divide, "0", 5, 0, "-7", 5, 0, 5, 2, ok, "0.00"},
        {"divide by a tiny divisor", Op::Divide, "1", 10, 0, "0.0000001", 10, 7, 10, 0, ok, "10000000"},
        {"quotient overflow", Op::Divide, "999999999999999999", 10, 0, "0.0000001", 10, 7, 10, 0, over, "0"},
        {"division by zero", Op::Divide, "5", 5, 0, "0", 5, 0, 5, 0, KV_DIVIDE_BY_ZERO, "0"},
        {"division by negative zero", Op::Divide, "5", 5, 0, "#00000D", 3, 0, 5, 0, KV_DIVIDE_BY_ZERO, "0"},
        {"convert rounds up", Op::Round, "1.2345", 5, 4, "", 0, 0, 5, 3, ok, "1.235"},
        {"convert rounds negative away", Op::Round, "-1.2345", 5, 4, "", 0, 0, 5, 3, ok, "-1.235"},
        {"convert truncates", Op::Truncate, "1.2345", 5, 4, "", 0, 0, 5, 3, ok, "1.234"},
        {"convert truncates negative toward zero", Op::Truncate, "-1.2349", 5, 4, "", 0, 0, 5, 3, ok, "-1.234"},
        {"convert rounds once, not digit by digit", Op::Round, "1.2344999", 8, 7, "", 0, 0, 5, 3, ok, "1.234"},
        {"negative rounds to zero without sign", Op::Round, "-0.0004", 5, 4, "", 0, 0, 5, 3, ok, "0.000"},
        {"negative half rounds away", Op::Round, "-0.0005", 5, 4, "", 0, 0, 5, 3, ok, "-0.001"},
        {"convert adds decimals", Op::Round, "1.5", 5, 1, "", 0, 0, 10, 7, ok, "1.5000000"},
        {"convert fills 19 digits", Op::Round, "999999999999", 10, 0, "", 0, 0, 10, 7, ok, "999999999999.0000000"},
        {"convert overflows on decimals", Op::Round, "1000000000000", 10, 0, "", 0, 0, 10, 7, over, "0.0000000"},
        {"rounding carries into overflow", Op::Round, "99999999.95", 10, 2, "", 0, 0, 5, 1, over, "0.0"},
        {"QTY to SQTY", Op::Round, "10.0000", 10, 4, "", 0, 0, 10, 4, ok, "10.0000"},
        {"sized add rounds the finer addend", Op::AddSized, "1.005", 5, 3, "0.0005", 5, 4, 5, 3, ok, "1.006"},
        {"sized add rounds negative away", Op::AddSized, "-1.005", 5, 3, "-0.0005", 5, 4, 5, 3, ok, "-1.006"},
        {"sized add crosses zero", Op::AddSized, "0.001", 5, 3, "-0.0015", 5, 4, 5, 3, ok, "-0.001"},
        {"sized add of a coarser addend", Op::AddSized, "0.0001", 5, 4, "12.5", 10, 1, 5, 4, ok, "12.5001"},
        {"sized add overflow", Op::AddSized, "99999.9999", 5, 4, "0.0001", 5, 4, 5, 4, over, "0.0000"},
        {"add to zero gives plain zero", Op::AddSame, "-5", 5, 0, "5", 5, 0, 5, 0, ok, "0"},
        {"copy widens", Op::Copy, "-123.45", 5, 2, "", 0, 0, 10, 2, ok, "-123.45"},
        {"copy narrows", Op::Copy, "-123.45", 10, 2, "", 0, 0, 3, 2, ok, "-123.45"},
        {"copy narrows too far", Op::Copy, "123456", 10, 0, "", 0, 0, 3, 0, over, "0"},

        // Negative zero reads as zero; results never carry it.
        {"negative zero plus zero", Op::AddSame, "#00000D", 3, 0, "#00000C", 3, 0, 3, 0, ok, "0"},
        {"negative zero times negative", Op::Multiply, "#00000D", 3, 2, "-5", 3, 0, 3, 2, ok, "0.00"},
        {"negative zero copied", Op::Copy, "#000B", 2, 0, "", 0, 0, 5, 0, ok, "0"},
        // A sign nibble that is no sign (an all-zero buffer) counts as positive.
        {"zero sign nibble reads positive", Op::Multiply, "#000120", 3, 0, "2", 3, 0, 3, 0, ok, "24"},
        {"all-zero buffer is zero", Op::AddSame, "#000000", 3, 0, "-7", 3, 0, 3, 0, ok, "-7"},
        {"sign nibble F is positive", Op::Round, "#12345F", 3, 2, "", 0, 0, 3, 2, ok, "123.45"},
        {"sign nibble B is negative", Op::Round, "#12345B", 3, 2, "", 0, 0, 3, 2, ok, "-123.45"},
        // A digit nibble above 9 is no value.
        {"bad digit in operand", Op::Multiply, "#1A345C", 3, 0, "2", 3, 0, 3, 0, KV_BAD_VALUE, "0"},
        {"bad digit in addend", Op::AddSame, "1", 3, 0, "#0F000C", 3, 0, 3, 0, KV_BAD_VALUE, "0"},
    };
}

// Largest and smallest values of every size, at 0 decimals and at the most
// decimals the size holds, and the first values beyond them.
std::vector<Case> limitCases() {
    std::vector<Case> cases;
    const KvStatus ok = KV_OK, over = KV_OVERFLOW;
    // A size n holds 2n - 1 digits before the sign nibble: size 1 holds one digit, size 10 holds
    // nineteen.
    for (int16_t n = 1; n <= KV_DEC_MAX_SIZE; ++n) {
        const std::string max = largest(n, 0), min = largest(n, 0, true);
        const std::string size = "size " + std::to_string(n) + ": ";
        // One below the largest magnitude, with the same 2n - 1 digits: for n = 2, max is 999 and
        // lessOne is 998.
        const std::string lessOne = std::string(static_cast<size_t>(2 * n - 2), '9') + "8";
        cases.push_back({size + "max kept", Op::Round, max, n, 0, "", 0, 0, n, 0, ok, max});
        cases.push_back({size + "min kept", Op::Round, min, n, 0, "", 0, 0, n, 0, ok, min});
        cases.push_back({size + "max + 1", Op::AddSame, max, n, 0, "1", n, 0, n, 0, over, "0"});
        cases.push_back({size + "min - 1", Op::AddSame, min, n, 0, "-1", n, 0, n, 0, over, "0"});
        cases.push_back({size + "min + 1", Op::AddSame, min, n, 0, "1", n, 0, n, 0, ok, "-" + lessOne});
        cases.push_back({size + "max - 1 sized", Op::AddSized, max, n, 0, "-1", 1, 0, n, 0, ok, lessOne});
        cases.push_back({size + "max x 1", Op::Multiply, max, n, 0, "1", 1, 0, n, 0, ok, max});
        cases.push_back({size + "max x -1", Op::Multiply, max, n, 0, "-1", 1, 0, n, 0, ok, min});
        cases.push_back({size + "max x 2", Op::Multiply, max, n, 0, "2", 1, 0, n, 0, over, "0"});
        cases.push_back({size + "min / -1", Op::Divide, min, n, 0, "-1", 1, 0, n, 0, ok, max});
        // Dividing by 0.1 multiplies by ten, which needs 2n digits, one more than the size holds;
        // the same extra digit makes the next case overflow.
        cases.push_back({size + "max / 0.1", Op::Divide, max, n, 0, "0.1", 1, 1, n, 0, over, "0"});
        cases.push_back({size + "max to one decimal", Op::Round, max, n, 0, "", 0, 0, n, 1, over, "0.0"});
        // Widening is only possible below the largest size, and narrowing only above size 1.
        if (n < KV_DEC_MAX_SIZE)
            cases.push_back({size + "max widened", Op::Copy, max, n, 0, "", 0, 0, static_cast<int16_t>(n + 1), 0, ok, max});
        if (n > 1)
            cases.push_back({size + "max narrowed", Op::Copy, max, n, 0, "", 0, 0, static_cast<int16_t>(n - 1), 0, over, "0"});
        // The most decimals the size can hold, capped at the decimal limit: n = 1 gives 1, n = 2
        // gives 3, n = 3 gives 5, and every n from 4 up gives 7.
        const int16_t d = static_cast<int16_t>(std::min(2 * n - 1, int{KV_DEC_MAX_DECIMALS}));
        const std::string maxD = largest(n, d), minD = largest(n, d, true);
        // The smallest step at d decimals, for example 0.001 when d is 3.
        const std::string unit = "0." + std::string(static_cast<size_t>(d - 1), '0') + "1";
        // Failed operations leave zero, which show prints with d decimals.
        const std::string zeroD = "0." + std::string(static_cast<size_t>(d), '0');
        cases.push_back({size + "max at most decimals kept", Op::Round, maxD, n, d, "", 0, 0, n, d, ok, maxD});
        cases.push_back({size + "smallest step past max", Op::AddSame, maxD, n, d, unit, n, d, n, d, over, zeroD});
        cases.push_back({size + "smallest step past min", Op::AddSame, minD, n, d, "-" + unit, n, d, n, d, over, zeroD});
        // (1 - 10^-d)^2 = 1 - 2*10^-d + 10^-2d: 0.99..98 once rounded to d decimals.
        const bool fraction = 2 * n - 1 == d;
        // When every digit is a decimal (n up to 4), max is below 1 and its square stays below 1:
        // for n = 2, 0.999² = 0.998001, which rounds to 0.998. For n = 5, 99.9999999² is about
        // 9999.99, which needs eleven digits at 7 decimals, so the result overflows.
        cases.push_back({size + "max squared", Op::Multiply, maxD, n, d, maxD, n, d, n, d,
                         fraction ? ok : over,
                         fraction ? "0." + std::string(static_cast<size_t>(d - 1), '9') + "8" : zeroD});
    }
    return cases;
}

class ArithmeticTable : public ::testing::Test {
protected:
    // Checks one case in one receiver layout and reports the row on failure.
    void check(const Case& c, const char* layout) {
        const Packed a = make(c.a, c.aSize, c.aDec);
        // Single-operand operations get an empty Packed for b, which run still passes but the
        // called routine never reads.
        const Packed b = binary(c.op) ? make(c.b, c.bSize, c.bDec) : Packed{};
        // Receiver starts full of digits so that "left zero" is seen.
        unsigned char separate[KV_DEC_MAX_SIZE];
        // The receiver starts as a well-formed nonzero value (all 7s with sign C), so the zero
        // written on failure can be told apart from an untouched buffer.
        memset(separate, 0x77, sizeof separate);
        // Indexing rSize - 1 inside a KV_DEC_MAX_SIZE array relies on every case keeping rSize
        // within 1..KV_DEC_MAX_SIZE.
        separate[c.rSize - 1] = 0x7C;
        // Working copies keep a and b unchanged for the checks, even when the receiver aliases one
        // of them.
        Packed aCopy = a, bCopy = b;
        unsigned char* r = separate;
        const std::string mode = layout;
        // Accumulating cases are forced onto aCopy whatever layout is named, which is why the test
        // runs them only once.
        if (accumulates(c.op) || mode == "aliases a") {
            r = aCopy.bytes;
        } else if (mode == "aliases b") {
            r = bCopy.bytes;
        }
        // When r aliases an operand, the routine receives the same buffer as both input and
        // receiver, which works only because operands are read before the receiver is written.
        const KvStatus status = run(c, r, aCopy.bytes, bCopy.bytes);
        // The trace names the row, the routine and the layout, so a failing expectation points at
        // its row.
        SCOPED_TRACE(c.what + " [" + opName(c.op) + ", " + layout + "]");
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(show(r, c.rSize, c.rDec), c.expected);
        // A result is always written with the canonical sign.
        const unsigned sign = r[c.rSize - 1] & 0x0Fu;
        // Every result, including zero and negative zero, must end in sign D when negative and C
        // otherwise; decSign decides which is expected.
        EXPECT_EQ(sign, decSign(r, c.rSize) < 0 ? 0x0Du : 0x0Cu) << hex(r, static_cast<size_t>(c.rSize));
    }
};

TEST_F(ArithmeticTable, EveryCaseInEveryReceiverLayout) {
    std::vector<Case> cases = fixedCases();
    const std::vector<Case> limits = limitCases();
    // Fixed and limit cases run through the same check, so every limit row is also tried with
    // aliased receivers.
    cases.insert(cases.end(), limits.begin(), limits.end());
    for (const Case& c : cases) {
        check(c, "separate");
        // For accumulating operations the receiver already is operand a, so only the separate
        // layout runs.
        if (accumulates(c.op)) continue;  // the accumulator is already an operand
        check(c, "aliases a");
        if (binary(c.op)) check(c, "aliases b");
    }
}

TEST(DecimalBytes, LayoutOfDigitsAndSign) {
    // Digits are right-aligned with leading zeros and the sign nibble comes last; the decimal
    // point is not stored, so -12.345 at size 5 becomes 000012345D.
    EXPECT_EQ(hex(make("-12.345", 5, 3)), "000012345D");
    EXPECT_EQ(hex(make("7", 1, 0)), "7C");
    // A negative zero text is written with the positive sign C.
    EXPECT_EQ(hex(make("-0", 3, 0)), "00000C");
    EXPECT_EQ(hex(make("9999999999999999999", 10, 0)), "9999999999999999999C");
    unsigned char d[10];
    memset(d, 0x55, sizeof d);
    decZero(d, 4);
    // decZero with size 4 writes four bytes, leaving the fifth 0x55 byte intact.
    EXPECT_EQ(hex(d, 5), "0000000C55");  // only size bytes are written
}

TEST(DecimalCompare, OrdersAcrossSizesAndDecimals) {
    struct Row {
        std::string a;
        int16_t aSize, aDec;
        std::string b;
        int16_t bSize, bDec;
        int expected;
    };
    // Rows mix sizes and decimals, so equal values at different scales (1.5 and 1.50) must compare
    // as 0.
    const Row rows[] = {
        {"1.5", 5, 1, "1.50", 10, 2, 0},
        {"-1", 5, 0, "0", 5, 0, -1},
        {"#00000D", 3, 0, "0", 10, 7, 0},
        {"0.0000001", 10, 7, "0", 1, 0, 1},
        {"-9999999999999999999", 10, 0, "9999999999999999999", 10, 0, -1},
        {"999999999999.9999999", 10, 7, "1000000000000", 10, 0, -1},
        {"-2", 1, 0, "-1.9999999", 10, 7, -1},
        {"#1A0C", 2, 0, "0", 1, 0, 0},  // unreadable values compare as zero
    };
    for (const Row& r : rows) {
        const Packed a = make(r.a, r.aSize, r.aDec), b = make(r.b, r.bSize, r.bDec);
        // Each row is also checked with the operands swapped, expecting the negated result, so the
        // ordering must be antisymmetric.
        EXPECT_EQ(decCompare(a.bytes, a.size, a.dec, b.bytes, b.size, b.dec), r.expected) << r.a << " vs " << r.b;
        EXPECT_EQ(decCompare(b.bytes, b.size, b.dec, a.bytes, a.size, a.dec), -r.expected) << r.b << " vs " << r.a;
    }
}

TEST(DecimalSign, NegativeZeroAndForeignSigns) {
    const struct {
        const char* bytes;
        int expected;
    } rows[] = {{"#00012D", -1}, {"#00012B", -1}, {"#00000D", 0}, {"#00000C", 0},
                {"#000120", 1},  {"#00012A", 1},  {"#00012F", 1}, {"#00A12C", 0}};
    for (const auto& r : rows) EXPECT_EQ(decSign(make(r.bytes, 3, 0).bytes, 3), r.expected) << r.bytes;
}

TEST(DecimalNormalize, RewritesTheSignNibbleOnly) {
    const struct {
        const char* in;
        const char* out;
        KvStatus status;
    } rows[] = {{"#12345A", "12345C", KV_OK}, {"#12345B", "12345D", KV_OK}, {"#12345E", "12345C", KV_OK},
                {"#12345F", "12345C", KV_OK}, {"#123450", "12345C", KV_OK}, {"#00000D", "00000C", KV_OK},
                {"#00000B", "00000C", KV_OK}, {"#12345D", "12345D", KV_OK},
                {"#1F345D", "1F345D", KV_BAD_VALUE}};
    for (const auto& r : rows) {
        Packed d = make(r.in, 3, 0);
        EXPECT_EQ(decNormalize(d.bytes, 3), r.status) << r.in;
        EXPECT_EQ(hex(d), r.out) << r.in;
    }
}

TEST(DecimalScaled, SixtyFourBitLimits) {
    int64_t v = 0;
    // decToScaled gives the unscaled integer, so the full int64 range is the limit, and -12.345 at
    // 3 decimals below reads as -12345.
    EXPECT_EQ(decToScaled(make("9223372036854775807", 10, 0).bytes, 10, &v), KV_OK);
    EXPECT_EQ(v, INT64_MAX);
    EXPECT_EQ(decToScaled(make("-9223372036854775808", 10, 0).bytes, 10, &v), KV_OK);
    EXPECT_EQ(v, INT64_MIN);
    // The output is set to 5 beforehand to show that an overflow resets it to 0.
    v = 5;
    EXPECT_EQ(decToScaled(make("9223372036854775808", 10, 0).bytes, 10, &v), KV_OVERFLOW);
    EXPECT_EQ(v, 0);
    EXPECT_EQ(decToScaled(make("-12.345", 5, 3).bytes, 5, &v), KV_OK);
    EXPECT_EQ(v, -12345);

    Packed d;
    EXPECT_EQ(decFromScaled(d.bytes, 10, INT64_MIN), KV_OK);
    EXPECT_EQ(show(d.bytes, 10, 0), "-9223372036854775808");
    // Size 2 holds three digits: 999 fits, while -1000 overflows and leaves a zero of sign C.
    EXPECT_EQ(decFromScaled(d.bytes, 2, 999), KV_OK);
    EXPECT_EQ(hex(d.bytes, 2), "999C");
    EXPECT_EQ(decFromScaled(d.bytes, 2, -1000), KV_OVERFLOW);
    EXPECT_EQ(hex(d.bytes, 2), "000C");
}

TEST(DecimalArguments, RefusedWithoutTouchingTheReceiver) {
    const Packed one = make("1", 5, 0);
    // The buffer is larger than any valid size and filled with 0x77, so a write of any length
    // would show in the final comparison.
    unsigned char r[12];
    memset(r, 0x77, sizeof r);
    const std::string before = hex(r, sizeof r);
    // Each call breaks one rule: size 11, 8 decimals, size 0, a null operand, -1 decimals, an
    // addend with 9 decimals, a null accumulator, a zero copy size and normalize at size 11.
    EXPECT_EQ(decMultiply(r, 11, 0, one.bytes, 5, 0, one.bytes, 5, 0), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decMultiply(r, 5, 8, one.bytes, 5, 0, one.bytes, 5, 0), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decDivide(r, 5, 0, one.bytes, 0, 0, one.bytes, 5, 0), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decDivide(r, 5, 0, one.bytes, 5, 0, nullptr, 5, 0), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decConvert(r, 5, -1, one.bytes, 5, 0, 1), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decAddSized(r, 5, 0, one.bytes, 5, 9), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decAdd(nullptr, one.bytes, 5), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decCopy(r, 0, one.bytes, 5), KV_INVALID_ARGUMENT);
    EXPECT_EQ(decNormalize(r, 11), KV_INVALID_ARGUMENT);
    // decZero with size 0 or a null pointer must write nothing; the final check covers both of
    // these calls.
    decZero(r, 0);
    decZero(nullptr, 5);
    EXPECT_EQ(hex(r, sizeof r), before);
}

}  // namespace
}  // namespace kv::dectest
