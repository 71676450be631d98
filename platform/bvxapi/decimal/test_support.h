// Helpers of the decimal tests: a packed value with its size and decimals,
// built from text ("-12.345") or from raw hex bytes ("#00000D"), and shown as
// text or hex so that results compare whole.
#pragma once

#include <stdint.h>
#include <string.h>

#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "kestav/decimal.h"

namespace kv::dectest {

struct Packed {
    unsigned char bytes[KV_DEC_MAX_SIZE] = {};
    int16_t size = 10;
    int16_t dec = 0;
};

inline std::string hex(const void* p, size_t n) {
    std::string out;
    char two[3];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02X", static_cast<const unsigned char*>(p)[i]);
        out += two;
    }
    return out;
}

inline std::string hex(const Packed& d) { return hex(d.bytes, static_cast<size_t>(d.size)); }

// Raw bytes from "#" and hex digits; the size is the number of bytes.
inline Packed fromHex(const std::string& text) {
    Packed d;
    d.size = static_cast<int16_t>((text.size() - 1) / 2);
    for (int16_t i = 0; i < d.size && i < KV_DEC_MAX_SIZE; ++i)
        d.bytes[i] = static_cast<unsigned char>(std::stoi(text.substr(1 + 2 * static_cast<size_t>(i), 2), nullptr, 16));
    return d;
}

// The bytes of "#..." as a string, for byte-level field values.
inline std::string fromHexText(const std::string& text) {
    const Packed d = fromHex(text);
    return std::string(reinterpret_cast<const char*>(d.bytes), static_cast<size_t>(d.size));
}

// "#" followed by hex digits gives the bytes as they are (sign nibble and all);
// anything else is parsed by decFromText and must be valid.
inline Packed make(const std::string& text, int16_t size, int16_t dec) {
    Packed d;
    d.size = size;
    d.dec = dec;
    if (!text.empty() && text[0] == '#') {
        EXPECT_EQ(text.size(), 1 + 2 * static_cast<size_t>(size)) << text;
        memcpy(d.bytes, fromHex(text).bytes, sizeof d.bytes);
    } else {
        EXPECT_EQ(decFromText(d.bytes, size, dec, text.c_str()), KV_OK) << text;
    }
    return d;
}

inline std::string show(const void* bytes, int16_t size, int16_t dec) {
    char buf[32];
    if (decToText(bytes, size, dec, buf, sizeof buf) != KV_OK) return "<unreadable " + hex(bytes, static_cast<size_t>(size)) + ">";
    return buf;
}

inline std::string show(const Packed& d) { return show(d.bytes, d.size, d.dec); }

// 2n-1 nines with dec of them after the point, optionally negative.
inline std::string largest(int16_t size, int16_t dec, bool negative = false) {
    std::string digits(static_cast<size_t>(2 * size - 1), '9');
    if (dec > 0) {
        if (static_cast<size_t>(dec) >= digits.size())
            digits = "0." + std::string(static_cast<size_t>(dec) - digits.size(), '0') + digits;
        else
            digits.insert(digits.size() - static_cast<size_t>(dec), ".");
    }
    return negative ? "-" + digits : digits;
}

}  // namespace kv::dectest
