// Helpers for the constant table definitions of the payables and the
// inventory modules (ap_tables.h, ic_tables.h):
//
// - kv::modules::tables: the names a table header writes its rows with (the
//   field type letters C, D, N, I and the template's definition types) and
//   list presentations built from their values and texts in one line.
// - withReserved: the schema rows of a wide view whose callers address a few
//   fields by high numbers (a vendor's finder shows field 125): the real
//   fields are listed with their numbers, and every number in between is a
//   reserved place, a char 1 field named RSVDnnn (nnn = its field number)
//   that holds a blank.  The result is one constant row list, laid out by
//   makeSchema like any other.
#pragma once

#include <cstddef>
#include <cstdint>

#include "view_def.h"

namespace kv::modules {

struct ReservedNames {
    char names[vt::kMaxTableFields + 1][11];
};

inline constexpr ReservedNames kReservedNames = [] {
    ReservedNames r{};
    for (int i = 0; i <= vt::kMaxTableFields; ++i) {
        const char text[] = {'R', 'S', 'V', 'D', static_cast<char>('0' + i / 100),
                             static_cast<char>('0' + i / 10 % 10), static_cast<char>('0' + i % 10), 0};
        for (std::size_t j = 0; j < sizeof text; ++j) r.names[i][j] = text[j];
    }
    return r;
}();

// A real field at its view field number.
struct NumberedField {
    int number;
    vt::FieldSpec row;
};

template <std::size_t N>
struct FieldRows {
    vt::FieldSpec rows[N];
};

// N rows: the given fields at their numbers (1-based), reserved places elsewhere.
template <std::size_t N, std::size_t M>
constexpr FieldRows<N> withReserved(const NumberedField (&fields)[M]) {
    FieldRows<N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out.rows[i] = vt::FieldSpec{kReservedNames.names[i + 1], KV_TYPE_CHAR, 1, 0, 0};
    for (const NumberedField& f : fields) out.rows[f.number - 1] = f.row;
    return out;
}

}  // namespace kv::modules

// A module's table header takes these with `using namespace kv::modules::tables;`.
namespace kv::modules::tables {

using vt::FieldSpec;
using vt::Presentation;
using vt::Schema;
using vt::ViewKey;
using modules::NumberedField;

inline constexpr uint16_t C = KV_TYPE_CHAR, D = KV_TYPE_DATE, N = KV_TYPE_DECIMAL, I = KV_TYPE_INT16;

// The values of a list, in the order the list shows them, and the module
// strings of their texts.  Each distinct list is one static array, so a
// presentation can point at it from a constant row.
template <int16_t... Values>
inline constexpr int16_t listValues[] = {Values...};
template <uint16_t... Texts>
inline constexpr uint16_t listTexts[] = {Texts...};

// A list presentation ('L'); values and texts must pair up one for one.
template <std::size_t K>
consteval Presentation listOf(const int16_t (&values)[K], const uint16_t (&texts)[K]) {
    static_assert(K <= UINT8_MAX, "a list holds at most 255 values");
    return Presentation{'L', static_cast<uint8_t>(K), values, texts};
}

}  // namespace kv::modules::tables
