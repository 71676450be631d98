// Tests of kvFieldCompare (the storage order of each field type) and kvFieldClear.
#include <cmath>
#include <limits>

#include "test_support.h"

namespace kv::dectest {
namespace {

// Copies the object representation of v, so multi-byte values come out in host byte order; the
// unsigned rows give little-endian field bytes only on a little-endian host.
template <typename T>
std::string bytesOf(T v) {
    return std::string(reinterpret_cast<const char*>(&v), sizeof v);
}

// Each row names the case, the field type, size and decimals, two stored values and the sign
// expected from comparing a with b. For unsigned 4, 0x01000000 is stored as 00 00 00 01 and
// 0x00FFFFFF as FF FF FF 00; a bytewise compare would put the first lower, but reading from the
// last byte gives 01 > 00, so 1.
TEST(FieldCompare, OrderOfEveryType) {
    // Quiet NaN for the real rows: it must sort after every number and compare equal to another
    // NaN.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        const char* what;
        int16_t type, size, dec;
        std::string a, b;
        int expected;
    } rows[] = {
        {"char bytes", 1, 3, 0, "ab ", "b  ", -1},
        {"char blanks sort before letters", 1, 3, 0, "ab ", "abc", -1},
        {"char bytes are unsigned", 1, 1, 0, "\xE9", "z", 1},
        {"char equal", 1, 2, 0, "xy", "xy", 0},
        {"unsigned 2 numeric, not bytewise", 2, 2, 0, std::string("\x00\x01", 2), std::string("\xFF\x00", 2), 1},
        {"unsigned 4 numeric", 2, 4, 0, bytesOf<uint32_t>(0x01000000u), bytesOf<uint32_t>(0x00FFFFFFu), 1},
        {"unsigned 1", 2, 1, 0, "\x80", "\x7F", 1},
        {"date", 3, 5, 0, fromHexText("#020231231C"), fromHexText("#020240101C"), -1},
        {"date: no date first", 3, 5, 0, fromHexText("#000000000C"), fromHexText("#000010101C"), -1},
        {"time", 4, 5, 0, fromHexText("#023595999C"), fromHexText("#000000001C"), 1},
        {"decimal sign", 6, 3, 2, fromHexText("#00001D"), fromHexText("#00000C"), -1},
        {"decimal negative zero equals zero", 6, 3, 2, fromHexText("#00000D"), fromHexText("#00000C"), 0},
        {"decimal magnitude", 6, 3, 2, fromHexText("#10000D"), fromHexText("#09999D"), -1},
        {"real", 5, 8, 0, bytesOf(-1.5), bytesOf(0.25), -1},
        {"real zero signs equal", 5, 8, 0, bytesOf(-0.0), bytesOf(0.0), 0},
        {"real NaN after numbers", 5, 8, 0, bytesOf(nan), bytesOf(1e300), 1},
        {"real NaN equals NaN", 5, 8, 0, bytesOf(nan), bytesOf(nan), 0},
        {"real 4 bytes", 5, 4, 0, bytesOf(2.5f), bytesOf(-3.0f), 1},
        {"int16 signed", 7, 2, 0, bytesOf<int16_t>(-1), bytesOf<int16_t>(1), -1},
        {"int16 extremes", 7, 2, 0, bytesOf<int16_t>(INT16_MIN), bytesOf<int16_t>(INT16_MAX), -1},
        {"int32 signed", 8, 4, 0, bytesOf<int32_t>(70000), bytesOf<int32_t>(-70000), 1},
        {"bool", 9, 2, 0, bytesOf<int16_t>(1), bytesOf<int16_t>(0), 1},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(kvFieldCompare(r.type, r.size, r.dec, r.a.data(), r.b.data()), r.expected) << r.what;
        // Comparing the swapped pair must give the negated answer, so each row also checks that
        // the order is antisymmetric and that an equal pair stays 0.
        EXPECT_EQ(kvFieldCompare(r.type, r.size, r.dec, r.b.data(), r.a.data()), -r.expected) << r.what << " (swapped)";
    }
}

// Each type's cleared form as hex of the field bytes: blanks for char, a packed zero with the
// positive sign nibble for date, time and decimal, and zero bytes for the rest.
TEST(FieldClear, ByType) {
    const struct {
        int16_t type, size;
        const char* cleared;
    } rows[] = {
        {1, 4, "20202020"},   {2, 2, "0000"},       {3, 5, "000000000C"}, {4, 5, "000000000C"},
        {5, 8, "0000000000000000"}, {6, 10, "0000000000000000000C"}, {7, 2, "0000"},
        {8, 4, "00000000"},   {9, 2, "0000"},
    };
    for (const auto& r : rows) {
        // Twelve bytes hold the largest field, 10 bytes, plus the guard byte checked after it.
        unsigned char v[12];
        // The 0x77 fill shows which bytes were written; the one byte compared past the field must
        // still read 77, so nothing beyond size is touched.
        memset(v, 0x77, sizeof v);
        kvFieldClear(r.type, r.size, v);
        EXPECT_EQ(hex(v, static_cast<size_t>(r.size) + 1), std::string(r.cleared) + "77") << r.type;
    }
}

}  // namespace
}  // namespace kv::dectest
