// Field values between the record format and database columns (formats in
// field_codec.h).
#include "storage/field_codec.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "kestav/decimal.h"
#include "kestav/view.h"

namespace kv::storage {

namespace {

int64_t readSignedInt(const unsigned char* p, int size) {
    if (size == 2) {
        int16_t v;
        std::memcpy(&v, p, 2);
        return v;
    }
    int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

uint64_t readUnsigned(const unsigned char* p, int size) {
    uint64_t v = 0;
    for (int i = size - 1; i >= 0; --i) v = (v << 8) | p[i];  // little endian
    return v;
}

bool isPacked(int16_t type) {
    return type == KV_TYPE_DATE || type == KV_TYPE_TIME || type == KV_TYPE_DECIMAL;
}

// Two decimal digits as one packed byte, and back (0xFF: not two digits).
struct BcdTables {
    unsigned char toByte[100];
    unsigned char toNumber[256];
    constexpr BcdTables() : toByte(), toNumber() {
        for (int i = 0; i < 256; ++i) toNumber[i] = 0xFF;
        for (int i = 0; i < 100; ++i) {
            toByte[i] = static_cast<unsigned char>((i / 10) << 4 | (i % 10));
            toNumber[toByte[i]] = static_cast<unsigned char>(i);
        }
    }
};
constexpr BcdTables kBcd;

// Packed decimal of size bytes to its column blob (format in field_codec.h).
// False when a digit nibble is not 0..9.
bool encodeDecimalBlob(const unsigned char* p, int size, unsigned char* out) {
    const int sign = p[size - 1] & 0x0f;
    const int lastDigit = p[size - 1] >> 4;
    if (lastDigit > 9) return false;
    bool zero = lastDigit == 0;
    for (int i = 0; i + 1 < size; ++i) {
        if (kBcd.toNumber[p[i]] == 0xFF) return false;
        zero = zero && p[i] == 0;
    }
    const bool negative = (sign == 0x0B || sign == 0x0D) && !zero;  // -0 is 0
    const int pad = KV_DEC_MAX_SIZE - size;
    unsigned char* digits = out + 1;
    out[0] = negative ? 0x00 : 0x01;
    std::memset(digits, 0, static_cast<std::size_t>(pad));
    std::memcpy(digits + pad, p, static_cast<std::size_t>(size));
    digits[KV_DEC_MAX_SIZE - 1] &= 0xF0;  // the sign nibble
    if (negative) {
        for (int i = 0; i < KV_DEC_MAX_SIZE - 1; ++i) digits[i] = static_cast<unsigned char>(0x99 - digits[i]);
        digits[KV_DEC_MAX_SIZE - 1] = static_cast<unsigned char>(0x90 - digits[KV_DEC_MAX_SIZE - 1]);
    }
    return true;
}

// scaled / 10^decimals as plain decimal text ("-12.5000"): the form an exact
// numeric column takes.  text must hold 24 bytes; answers the length.
std::size_t scaledText(__int128 scaled, int decimals, char* text) {
    const bool negative = scaled < 0;
    uint64_t m = static_cast<uint64_t>(negative ? -scaled : scaled);  // at most 19 digits
    char digits[24];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + m % 10);
        m /= 10;
    } while (m != 0 || n <= decimals);  // at least one digit before the point
    std::size_t out = 0;
    if (negative) text[out++] = '-';
    for (int i = n - 1; i >= 0; --i) {
        text[out++] = digits[i];
        if (i == decimals && decimals > 0) text[out++] = '.';
    }
    return out;
}

}  // namespace

// Every value of a packed decimal (at most 19 digits) fits 64 bits unsigned,
// so the conversions work on the magnitude in 64 bits, two digits at a time.
bool packedToInteger(const unsigned char* p, int size, __int128& value) {
    uint64_t v = 0;
    for (int i = 0; i + 1 < size; ++i) {
        const unsigned char two = kBcd.toNumber[p[i]];
        if (two == 0xFF) return false;
        v = v * 100 + two;
    }
    const int last = p[size - 1] >> 4, sign = p[size - 1] & 0x0f;
    if (last > 9) return false;
    v = v * 10 + static_cast<uint64_t>(last);
    value = (sign == 0x0B || sign == 0x0D) ? -static_cast<__int128>(v) : static_cast<__int128>(v);
    return true;
}

bool packedFromInteger(__int128 value, unsigned char* p, int size) {
    const bool negative = value < 0;
    const unsigned __int128 magnitude = negative ? static_cast<unsigned __int128>(-value)
                                                 : static_cast<unsigned __int128>(value);
    uint64_t m = static_cast<uint64_t>(magnitude);
    const bool fits = magnitude <= UINT64_MAX;
    // The last byte holds the lowest digit and the sign; the others two digits each.
    p[size - 1] = static_cast<unsigned char>((m % 10) << 4 | (negative && m != 0 ? 0x0D : 0x0C));
    m /= 10;
    for (int i = size - 2; i >= 0; --i) {
        p[i] = kBcd.toByte[m % 100];
        m /= 100;
    }
    if (!fits || m != 0) {  // did not fit: leave zero
        std::memset(p, 0, static_cast<std::size_t>(size));
        p[size - 1] = 0x0C;
        return false;
    }
    return true;
}

bool bindField(Statement& st, int index, const FieldDef& f, const unsigned char* record,
               BindScratch& scratch) {
    const unsigned char* v = record + f.offset;
    switch (f.type) {
    case KV_TYPE_CHAR: st.bindText(index, reinterpret_cast<const char*>(v), f.size); return true;
    case KV_TYPE_UNSIGNED: st.bindInt(index, static_cast<int64_t>(readUnsigned(v, f.size))); return true;
    case KV_TYPE_REAL: {
        double d;
        std::memcpy(&d, v, sizeof d);
        st.bindReal(index, d);
        return true;
    }
    case KV_TYPE_INT16:
    case KV_TYPE_INT32:
    case KV_TYPE_BOOL: st.bindInt(index, readSignedInt(v, f.size)); return true;
    case KV_TYPE_DATE:
    case KV_TYPE_TIME: {
        __int128 x;
        if (!packedToInteger(v, f.size, x)) return false;
        st.bindInt(index, static_cast<int64_t>(x));
        return true;
    }
    case KV_TYPE_DECIMAL: {
        if (st.exactDecimals()) {
            __int128 x;
            if (!packedToInteger(v, f.size, x)) return false;
            char text[24];
            st.bindNumeric(index, text, scaledText(x, f.decimals, text));
            return true;
        }
        unsigned char* blob = scratch.next();
        if (!encodeDecimalBlob(v, f.size, blob)) return false;
        st.bindBlob(index, blob, kDecimalBlobSize);
        return true;
    }
    default: return false;
    }
}

bool bindParam(Statement& st, int index, const kv::SqlParam& p, const std::string& pattern,
               BindScratch& scratch) {
    if (p.pattern) {
        st.bindText(index, pattern.data(), pattern.size());
        return true;
    }
    if (p.bytes.size() < static_cast<std::size_t>(p.size)) return false;
    FieldDef f;
    f.size = static_cast<uint16_t>(p.size);
    f.type = p.type;
    f.decimals = p.decimals;
    return bindField(st, index, f, reinterpret_cast<const unsigned char*>(p.bytes.data()), scratch);
}

void Statement::readFields(const FieldDef* fields, std::size_t count, unsigned char* record) {
    readFieldsFrom(*this, fields, count, record);
}

void appendCanonical(std::string& out, const FieldDef& f, const unsigned char* record) {
    const unsigned char* v = record + f.offset;
    if (isPacked(f.type)) {
        // Dates and times are packed decimals too; their blob form is canonical as well.
        unsigned char blob[kDecimalBlobSize] = {};
        encodeDecimalBlob(v, f.size, blob);
        out.append(reinterpret_cast<const char*>(blob), kDecimalBlobSize);
    } else {
        out.append(reinterpret_cast<const char*>(v), f.size);
    }
}

}  // namespace kv::storage
