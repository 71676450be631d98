// Numbered field rows: a view whose callers address fields by fixed numbers
// lists only the fields it gives a meaning, each with its number, and the
// numbers in between become one-character reserved fields named RESnnn.
//
//   constexpr PlacedField kPlaced[] = {{1, {"PORHSEQ", N, 10, 0, 1101}}, {16, ...}};
//   constexpr auto kRows = placeFields<63>(kPlaced);   // kRows.rows: FieldSpec[63]
//
// The placed numbers must rise strictly and stay within the row count; a
// mistake stops the compilation.
#pragma once

#include <cstddef>

#include "view_def.h"

namespace po {

using kv::vt::FieldSpec;

struct PlacedField {
    int number;      // view field number, 1-based
    FieldSpec row;
};

// Row list of a fixed length, so that makeSchema can take it as an array.
template <std::size_t N>
struct FieldRows {
    FieldSpec rows[N];
};

constexpr int kMaxReserved = 200;
constexpr uint16_t kReservedString = 90;  // module string "Reserved"

// "RES001" .. "RES200", NUL-terminated, in static storage for the rows' names.
struct ReservedNames {
    char names[kMaxReserved + 1][8];
};

constexpr ReservedNames makeReservedNames() {
    ReservedNames r{};
    for (int i = 1; i <= kMaxReserved; ++i) {
        char* n = r.names[i];
        n[0] = 'R';
        n[1] = 'E';
        n[2] = 'S';
        n[3] = static_cast<char>('0' + i / 100);
        n[4] = static_cast<char>('0' + (i / 10) % 10);
        n[5] = static_cast<char>('0' + i % 10);
        n[6] = 0;
    }
    return r;
}

inline constexpr ReservedNames kReservedNames = makeReservedNames();

template <std::size_t N, std::size_t M>
constexpr FieldRows<N> placeFields(const PlacedField (&placed)[M]) {
    static_assert(N <= kMaxReserved, "more fields than reserved names");
    FieldRows<N> out{};
    for (std::size_t i = 0; i < N; ++i)
        out.rows[i] = FieldSpec{kReservedNames.names[i + 1], KV_TYPE_CHAR, 1, 0, kReservedString};
    int last = 0;
    for (std::size_t j = 0; j < M; ++j) {
        const int n = placed[j].number;
        // Not a constant expression when the numbers are out of order or too large.
        if (n <= last || n > static_cast<int>(N)) throw "placed field numbers must rise and fit the row count";
        out.rows[static_cast<std::size_t>(n - 1)] = placed[j].row;
        last = n;
    }
    return out;
}

}  // namespace po
