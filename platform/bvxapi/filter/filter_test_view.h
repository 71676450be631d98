// A small fake view for the filter tests: a freight-line-like record whose
// fields are kept as storage bytes, with the callbacks a filter compiles
// against.  DESCR is a calculated field (no stored column); every other field
// is stored under its own name, except FMTITEMNO, stored as column ITEMFMT.
#pragma once

#include <cctype>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kestav/decimal.h"
#include "kestav/filter.h"
#include "kestav/view.h"

namespace kv::filter::test {

// One row of the fake view's layout. A null column marks a calculated field, and fieldColumn
// answers 0 for it instead of copying a name.
struct FakeField {
    const char* name;    // view field name
    int16_t type;        // KvFieldType
    int16_t size;
    int16_t decimals;
    const char* column;  // stored column, nullptr when calculated
};

// Field numbers are positions in this table, from 1.
inline const FakeField kFakeFields[] = {
    {"FREIGHTNO", KV_TYPE_CHAR, 10, 0, "FREIGHTNO"},  // 1
    {"PONUMBER", KV_TYPE_CHAR, 8, 0, "PONUMBER"},     // 2
    {"BTCHSTTS", KV_TYPE_INT16, 2, 0, "BTCHSTTS"},    // 3 list field
    {"AMOUNT", KV_TYPE_DECIMAL, 6, 2, "AMOUNT"},      // 4 up to 999999999.99
    {"BILLDATE", KV_TYPE_DATE, 5, 0, "BILLDATE"},     // 5
    {"DESCR", KV_TYPE_CHAR, 20, 0, nullptr},          // 6 calculated
    {"QTY", KV_TYPE_INT32, 4, 0, "QTY"},              // 7
    {"ONHOLD", KV_TYPE_BOOL, 2, 0, "ONHOLD"},         // 8
    {"RATE", KV_TYPE_REAL, 8, 0, "RATE"},             // 9
    {"ITEMNO", KV_TYPE_CHAR, 12, 0, "ITEMNO"},        // 10
    {"COUNT8", KV_TYPE_UNSIGNED, 1, 0, "COUNT8"},     // 11
    {"POSTTIME", KV_TYPE_TIME, 5, 0, "POSTTIME"},     // 12
    {"ISCOMPLETE", KV_TYPE_INT16, 2, 0, "ISCOMPLETE"},  // 13 list field
    {"PORTYPE", KV_TYPE_INT16, 2, 0, "PORTYPE"},      // 14 list field
    {"DEFPRLST", KV_TYPE_INT16, 2, 0, "DEFPRLST"},    // 15 list field
    {"FMTITEMNO", KV_TYPE_CHAR, 12, 0, "ITEMFMT"},    // 16 stored under another name
    {"UNITS", KV_TYPE_UNSIGNED, 2, 0, "UNITS"},       // 17 little endian
};
// The number of rows. Field numbers start at 1, so this is also the highest valid field number.
inline constexpr int kFakeFieldCount = sizeof kFakeFields / sizeof kFakeFields[0];

// Keeps one byte string per table row, indexed by field number minus one. callbacks() sets the
// user pointer to this view, so the view must outlive any filter compiled from those callbacks.
class FakeView {
public:
    // Each value starts at its field's size and is cleared by kvFieldClear for its type, so a
    // field a test never sets still holds that type's cleared bytes.
    FakeView() {
        for (const FakeField& f : kFakeFields) {
            std::string v(static_cast<std::size_t>(f.size), '\0');
            kvFieldClear(f.type, f.size, v.data());
            values_.push_back(v);
        }
    }

    int32_t number(const char* name) const {
        for (int i = 0; i < kFakeFieldCount; ++i) {
            const char* a = kFakeFields[i].name;
            const char* b = name;
            while (*a && *b && *a == std::toupper(static_cast<unsigned char>(*b))) ++a, ++b;
            if (!*a && !*b) return i + 1;
        }
        return 0;
    }
    // Does no range check; field must be from 1 to kFakeFieldCount.
    const FakeField& def(int32_t field) const { return kFakeFields[field - 1]; }
    // Precondition: name must be a field of the table, because the index comes from number(name)
    // minus one.
    std::string& value(const char* name) { return values_[number(name) - 1]; }

    // Pads the text with blanks to the field size and cuts longer text to that size. For example,
    // PONUMBER "PO1" becomes "PO1" followed by five blanks.
    void setChar(const char* name, const std::string& text) {
        std::string& v = value(name);
        v.assign(text);
        v.resize(static_cast<std::size_t>(def(number(name)).size), ' ');
    }
    template <typename T>
    void setInt(const char* name, T x) {
        // Copies the sizeof x bytes of x in native byte order. The caller picks a T whose size
        // matches the field, such as int16_t for BTCHSTTS.
        std::memcpy(value(name).data(), &x, sizeof x);
    }
    void setDecimal(const char* name, const char* text) {
        const FakeField& f = def(number(name));
        // ASSERT_EQ returns from this void function on failure, which fails the test and reports
        // the text. The value is converted at the field's decimals.
        ASSERT_EQ(decFromText(value(name).data(), f.size, f.decimals, text), KV_OK) << text;
    }
    void setDate(const char* name, int32_t yyyymmdd) {
        ASSERT_EQ(dateFromNumber(yyyymmdd, value(name).data()), KV_OK) << yyyymmdd;
    }

    // Every lambda is captureless, so it converts to a plain function pointer and recovers the
    // view from the user pointer.
    KvFilterFields callbacks() {
        KvFilterFields f{};
        f.user = this;
        f.fieldByName = [](void* u, const char* name) { return static_cast<FakeView*>(u)->number(name); };
        f.fieldType = [](void* u, int32_t field, int16_t* type, int16_t* size, int16_t* dec) -> int {
            // Answers 0 for a field number outside the table, and otherwise 1 with the type, size
            // and decimals filled in.
            if (field < 1 || field > kFakeFieldCount) return 0;
            const FakeField& d = static_cast<FakeView*>(u)->def(field);
            *type = d.type;
            *size = d.size;
            *dec = d.decimals;
            return 1;
        };
        f.fieldGet = [](void* u, int32_t field, void* buf, int16_t size) -> KvStatus {
            auto* self = static_cast<FakeView*>(u);
            // Counted before any check, so gets includes calls that are rejected or made to fail.
            ++self->gets;
            if (field < 1 || field > kFakeFieldCount || size != self->def(field).size) return KV_INVALID_ARGUMENT;
            // Checked after the argument checks, so a bad field or size still answers
            // KV_INVALID_ARGUMENT rather than KV_DB_ERROR.
            if (self->failGet) return KV_DB_ERROR;
            std::memcpy(buf, self->values_[field - 1].data(), static_cast<std::size_t>(size));
            return KV_OK;
        };
        f.fieldPut = [](void* u, int32_t field, const void* value, int16_t size) -> KvStatus {
            auto* self = static_cast<FakeView*>(u);
            if (field < 1 || field > kFakeFieldCount || size != self->def(field).size) return KV_INVALID_ARGUMENT;
            self->values_[field - 1].assign(static_cast<const char*>(value), static_cast<std::size_t>(size));
            return KV_OK;
        };
        f.fieldColumn = [](void* u, int32_t field, char* column) -> int {
            // Unlike fieldType, this does no range check. strcpy needs room in column for the
            // stored name; FMTITEMNO yields "ITEMFMT".
            const FakeField& d = static_cast<FakeView*>(u)->def(field);
            if (!d.column) return 0;
            std::strcpy(column, d.column);
            return 1;
        };
        return f;
    }

    int gets = 0;          // fieldGet calls
    bool failGet = false;  // make fieldGet fail

private:
    std::vector<std::string> values_;
};

// Lets FilterPtr free compiled filters through filterRelease.
struct FilterDeleter {
    void operator()(KvFilter* f) const { filterRelease(f); }
};
using FilterPtr = std::unique_ptr<KvFilter, FilterDeleter>;

// Compile text against view, failing the test with the compiler's message.
inline FilterPtr compile(FakeView& view, const std::string& text) {
    KvFilterFields fields = view.callbacks();
    KvFilter* f = nullptr;
    KvStatus st = filterCompile(text.c_str(), &fields, &f);
    // EXPECT rather than ASSERT, so the test is marked failed but still gets a FilterPtr, holding
    // whatever filterCompile left in f (initially null).
    EXPECT_EQ(st, KV_OK) << text << ": " << filterLastError();
    return FilterPtr(f);
}

}  // namespace kv::filter::test
