// Test support: a small detail table of bill lines for the change-set tests,
// with records built from readable values and rendered back as text.
//
// Record (32 bytes):
//   BILL char 4 @0, PO char 4 @4, LINE decimal(2 bytes, 0 dec) @8,
//   ITEM char 6 @10, QTY decimal(5 bytes, 2 dec) @16, NOTE char 11 @21
// Key 0: BILL, PO, LINE (a line under its bill and purchase order).
// Key 1: ITEM, BILL, PO (an item once per purchase order).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "kestav/decimal.h"
#include "kestav/view.h"

namespace kv::changeset::testing {

inline const KvTableHeader kLinesHeader = {{'L', 'X', 'C', 'S', 'T', ' ', ' ', ' '}, 32, 6, 2, 1, 6, {}};

inline const KvFieldEntry kLinesFields[] = {
    {{'B', 'I', 'L', 'L', ' ', ' ', ' ', ' ', ' ', ' '}, 0, 4, KV_TYPE_CHAR, 0},
    {{'P', 'O', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 4, 4, KV_TYPE_CHAR, 0},
    {{'L', 'I', 'N', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, 8, 2, KV_TYPE_DECIMAL, 0},
    {{'I', 'T', 'E', 'M', ' ', ' ', ' ', ' ', ' ', ' '}, 10, 6, KV_TYPE_CHAR, 0},
    {{'Q', 'T', 'Y', ' ', ' ', ' ', ' ', ' ', ' ', ' '}, 16, 5, KV_TYPE_DECIMAL, 2},
    {{'N', 'O', 'T', 'E', ' ', ' ', ' ', ' ', ' ', ' '}, 21, 11, KV_TYPE_CHAR, 0},
};

inline const uint16_t kLinesKeys[] = {0, 3, 0, 1, 2,   // key 0: BILL, PO, LINE
                                      0, 3, 3, 0, 1};  // key 1: ITEM, BILL, PO

using Row = std::vector<unsigned char>;

inline void putChars(Row& r, size_t offset, size_t size, const std::string& text) {
    std::memset(r.data() + offset, ' ', size);
    std::memcpy(r.data() + offset, text.data(), std::min(size, text.size()));
}

// A line record; qty in hundredths.
inline Row line(const std::string& bill, const std::string& po, int lineNo,
                const std::string& item = "", int64_t qty = 0, const std::string& note = "") {
    Row r(32, 0);
    putChars(r, 0, 4, bill);
    putChars(r, 4, 4, po);
    decFromScaled(r.data() + 8, 2, lineNo);
    putChars(r, 10, 6, item);
    decFromScaled(r.data() + 16, 5, qty);
    putChars(r, 21, 11, note);
    return r;
}

inline std::string trimmed(const unsigned char* p, size_t n) {
    std::string s(reinterpret_cast<const char*>(p), n);
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

// "B1/P1/2 ITEMA 1.50" (the note, when there is one, after a colon).
inline std::string render(const void* record) {
    const auto* p = static_cast<const unsigned char*>(record);
    char qty[32];
    decToText(p + 16, 5, 2, qty, sizeof qty);
    int64_t lineNo = 0;
    decToScaled(p + 8, 2, &lineNo);
    std::string s = trimmed(p, 4) + "/" + trimmed(p + 4, 4) + "/" + std::to_string(lineNo) + " " +
                    trimmed(p + 10, 6) + " " + qty;
    if (std::string note = trimmed(p + 21, 11); !note.empty()) s += ":" + note;
    return s;
}

}  // namespace kv::changeset::testing
