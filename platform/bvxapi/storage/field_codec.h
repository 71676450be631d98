// Field values between the platform's record format and database columns.
//
// Column formats, by field type:
//   char (1)       the field's bytes exactly, blanks kept (text on SQLite,
//                  bytea on PostgreSQL)
//   unsigned (2)   integer: the 1, 2 or 4 little-endian bytes as an unsigned number
//   date (3)       integer yyyymmdd (the packed value's digits)
//   time (4)       integer hhmmsscc
//   real (5)       floating point
//   decimal (6)    engines with an exact numeric type (PostgreSQL): that
//                  type with the field's digits and decimals, bound as
//                  plain text "-12.5000".  The others (SQLite): an
//                  11-byte blob whose byte order equals numeric order (the
//                  decimals are the column's): byte 0 is 0x00 for a negative
//                  value, 0x01 otherwise; bytes 1..10 are the value's digits as
//                  a 10-byte packed decimal (19 digits, zeros in front) with the
//                  sign nibble 0, every digit d written as 9 - d when negative,
//                  so a larger magnitude sorts first among negatives.  Example:
//                  -12.5 (packed 00 12 5D) = 00 99 99 99 99 99 99 99 99 87 40.
//   int16 (7), int32 (8), bool (9)   integer
// Packed signs: 0xB and 0xD are negative, any other sign nibble positive (an
// all-zero buffer reads as zero); values come back with the canonical signs
// 0xC / 0xD, and negative zero comes back as zero.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "filter/filter_sql.h"
#include "kestav/decimal.h"
#include "kestav/view.h"
#include "storage/backend.h"

namespace kv::storage {

inline constexpr std::size_t kDecimalBlobSize = 11;

// One table field as the storage code uses it.
struct FieldDef {
    std::string name;  // trimmed field name = column name
    uint16_t offset = 0;
    uint16_t size = 0;
    int16_t type = 0;
    int16_t decimals = 0;
};

// Room for encoded values that must outlive the bind calls until the statement
// is stepped (the backends do not copy bound bytes).
class BindScratch {
public:
    // Make room for n encoded values; pointers stay valid until the next prepare.
    void prepare(std::size_t n) {
        if (slots_.size() < n) slots_.resize(n);
        used_ = 0;
    }
    unsigned char* next() { return slots_[used_++].data(); }

private:
    std::vector<std::array<unsigned char, kDecimalBlobSize>> slots_;
    std::size_t used_ = 0;
};

// Packed decimal digits as an integer (the decimals are not applied).  False
// when a digit nibble is not 0..9.
bool packedToInteger(const unsigned char* packed, int size, __int128& value);
// Integer into a packed decimal of size bytes with a canonical sign; false
// (and zero written) when it does not fit.
bool packedFromInteger(__int128 value, unsigned char* packed, int size);

// Bind the field's value in record as parameter index.  False when the value
// cannot be stored exactly (a decimal, date or time with a non-digit nibble).
bool bindField(Statement& st, int index, const FieldDef& field, const unsigned char* record,
               BindScratch& scratch);
// Bind a filter parameter (a value in field storage, or a pattern text).
bool bindParam(Statement& st, int index, const kv::SqlParam& param, const std::string& pattern,
               BindScratch& scratch);
// The pieces of readFieldFrom below (inline: a browse runs them for every
// column of every row).
inline void writeUnsigned(unsigned char* p, int size, uint64_t v) {
    for (int i = 0; i < size; ++i, v >>= 8) p[i] = static_cast<unsigned char>(v & 0xff);
}

inline void writeSignedInt(unsigned char* p, int size, int64_t v) {
    if (size == 2) {
        int16_t x = static_cast<int16_t>(v);
        std::memcpy(p, &x, 2);
    } else {
        int32_t x = static_cast<int32_t>(v);
        std::memcpy(p, &x, 4);
    }
}

// A decimal column blob into a packed decimal of size bytes with a canonical
// sign; zero when the blob is not one of ours or does not fit the field.
inline void decodeDecimalBlob(std::string_view blob, unsigned char* p, int size) {
    const auto* in = reinterpret_cast<const unsigned char*>(blob.data());
    const int pad = KV_DEC_MAX_SIZE - size;
    bool ok = blob.size() == kDecimalBlobSize;
    const bool negative = ok && in[0] == 0x00;
    // Digits the field cannot hold must be zeros (0x99 once complemented).
    const unsigned char zeros = negative ? 0x99 : 0x00;
    for (int i = 1; ok && i <= pad; ++i) ok = in[i] == zeros;
    if (!ok) {
        std::memset(p, 0, static_cast<std::size_t>(size));
        p[size - 1] = 0x0C;
        return;
    }
    const unsigned char* d = in + 1 + pad;
    if (negative) {
        for (int i = 0; i + 1 < size; ++i) p[i] = static_cast<unsigned char>(0x99 - d[i]);
        p[size - 1] = static_cast<unsigned char>((0x90 - d[size - 1]) | 0x0D);
    } else {
        // The common full-size field as a copy of known size (no library call).
        if (size == KV_DEC_MAX_SIZE) std::memcpy(p, d, KV_DEC_MAX_SIZE);
        else std::memcpy(p, d, static_cast<std::size_t>(size));
        p[size - 1] = static_cast<unsigned char>((d[size - 1] & 0xF0) | 0x0C);
    }
}


// Reads column into the field's place in record, through any column source
// with the Statement's column calls: Statement itself, or an engine's final
// statement class, whose calls the compiler then makes directly (no virtual
// call per column).
template <class Columns>
void readFieldFrom(Columns& st, int column, const FieldDef& f, unsigned char* record) {
    unsigned char* v = record + f.offset;
    switch (f.type) {
    case KV_TYPE_CHAR: {
        std::string_view t = st.columnText(column);
        const std::size_t n = t.size() < f.size ? t.size() : f.size;
        std::memcpy(v, t.data(), n);
        if (n < f.size) std::memset(v + n, ' ', f.size - n);
        return;
    }
    case KV_TYPE_UNSIGNED: writeUnsigned(v, f.size, static_cast<uint64_t>(st.columnInt(column))); return;
    case KV_TYPE_REAL: {
        const double d = st.columnIsNull(column) ? std::numeric_limits<double>::quiet_NaN()
                                                 : st.columnReal(column);
        std::memcpy(v, &d, sizeof d);
        return;
    }
    case KV_TYPE_INT16:
    case KV_TYPE_INT32:
    case KV_TYPE_BOOL: writeSignedInt(v, f.size, st.columnInt(column)); return;
    case KV_TYPE_DATE:
    case KV_TYPE_TIME: packedFromInteger(st.columnInt(column), v, f.size); return;
    case KV_TYPE_DECIMAL:
        if (st.exactDecimals()) {
            // A value the field cannot hold reads as zero, as a foreign blob does.
            __int128 x = 0;
            if (!st.columnNumeric(column, f.decimals, x)) x = 0;
            packedFromInteger(x, v, f.size);
            return;
        }
        decodeDecimalBlob(st.columnBlob(column), v, f.size);
        return;
    default: return;
    }
}

// Columns 0..count-1 into their fields of record (Statement::readFields).
template <class Columns>
void readFieldsFrom(Columns& st, const FieldDef* fields, std::size_t count, unsigned char* record) {
    for (std::size_t i = 0; i < count; ++i) readFieldFrom(st, static_cast<int>(i), fields[i], record);
}

// The canonical column form of a stored value, for comparing keys: the same
// bytes for values the database treats as equal.
void appendCanonical(std::string& out, const FieldDef& field, const unsigned char* record);

}  // namespace kv::storage
