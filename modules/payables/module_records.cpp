// Table records of the other modules, reached with the db.h routines on a
// link (see module_records.h).
#include "module_records.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "kestav/decimal.h"

namespace kv::modules {

// Sizes the buffer from the header's record length before opening. When the open fails, file_ is
// reset to -1 so the destructor skips closing, and the status is kept so that every record step
// answers it instead of touching the file. clear() still runs, so the buffer holds typed blanks
// either way.
TableRecord::TableRecord(KvLink link, const vt::Schema& schema)
    : link_(link), schema_(schema), record_(schema.header.recordLength) {
    status_ = dbOpenTable(link_, &schema_.header, 0, &file_);
    if (status_ != 0) file_ = -1;
    clear();
}

TableRecord::~TableRecord() {
    if (file_ < 0) return;
    // A browse begun by first() is ended before the table is closed.
    if (browsing_) dbBrowseEnd(link_, file_);
    dbCloseTable(link_, file_);
}

// Copies exactly the buffer's length, so record must hold at least one full record of this table.
void TableRecord::assign(const void* record) { std::memcpy(record_.data(), record, record_.size()); }

void TableRecord::clear() {
    for (int t = 0; t < schema_.header.fieldCount; ++t) {
        const KvFieldEntry& e = schema_.fields[static_cast<std::size_t>(t)];
        kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size), record_.data() + e.offset);
    }
}

// The field argument is a view field number, mapped through viewFields to the table field whose
// entry gives offset, size and type.
const KvFieldEntry& TableRecord::entry(int field) const {
    return schema_.fields[schema_.viewFields[static_cast<std::size_t>(field)].tableField];
}

unsigned char* TableRecord::at(int field) { return record_.data() + entry(field).offset; }
const unsigned char* TableRecord::at(int field) const { return record_.data() + entry(field).offset; }

// Trailing blanks and NULs are both trimmed, so "AB  " and "AB\0\0" both give "AB".
std::string TableRecord::text(int field) const {
    const KvFieldEntry& e = entry(field);
    std::string s(reinterpret_cast<const char*>(at(field)), e.size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

// The whole field is blanked first, then at most size bytes are copied. A longer value is cut, and
// no terminator is written.
void TableRecord::setText(int field, std::string_view value) {
    const KvFieldEntry& e = entry(field);
    unsigned char* p = at(field);
    std::memset(p, ' ', e.size);
    std::memcpy(p, value.data(), value.size() < e.size ? value.size() : e.size);
}

int16_t TableRecord::int16(int field) const {
    int16_t v = 0;
    std::memcpy(&v, at(field), sizeof v);
    return v;
}

void TableRecord::setInt16(int field, int16_t value) { std::memcpy(at(field), &value, sizeof value); }

// The result is the decimal multiplied by 10^decimals: 12.50 in a two-decimal field gives 1250.
int64_t TableRecord::scaled(int field) const {
    int64_t v = 0;
    decToScaled(at(field), static_cast<int16_t>(entry(field).size), &v);
    return v;
}

void TableRecord::setScaled(int field, int64_t value) {
    decFromScaled(at(field), static_cast<int16_t>(entry(field).size), value);
}

int TableRecord::sign(int field) const { return decSign(at(field), static_cast<int16_t>(entry(field).size)); }

// Unlike setText, a char value longer than the field is refused, not cut.
bool TableRecord::setFromText(int field, const std::string& value) {
    const KvFieldEntry& e = entry(field);
    switch (e.type) {
        case KV_TYPE_CHAR:
            if (value.size() > e.size) return false;
            setText(field, value);
            return true;
        case KV_TYPE_DECIMAL:
            return decFromText(at(field), static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals),
                               value.c_str()) == 0;
        // The whole text must be digits with an optional sign, since end must reach the
        // terminator. An empty text parses as 0 and is handed to dateFromNumber.
        case KV_TYPE_DATE: {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            return end && *end == 0 && dateFromNumber(static_cast<int32_t>(n), at(field)) == 0;
        }
        // An empty text is refused explicitly here, and values outside the int16 range are refused
        // rather than wrapped.
        case KV_TYPE_INT16: {
            char* end = nullptr;
            const long n = std::strtol(value.c_str(), &end, 10);
            if (!end || *end != 0 || value.empty() || n < INT16_MIN || n > INT16_MAX) return false;
            setInt16(field, static_cast<int16_t>(n));
            return true;
        }
        default:
            return false;
    }
}

// Returns the first view field whose name matches, ignoring case. Stored names are 10 characters,
// blank padded, so "vendorid" matches "VENDORID  ".
int TableRecord::fieldNumber(std::string_view name) const {
    for (int f = 1; f <= schema_.viewFieldCount; ++f) {
        const char* n = entry(f).name;
        std::size_t len = 10;
        while (len > 0 && n[len - 1] == ' ') --len;
        if (len != name.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < len && same; ++i)
            same = std::toupper(static_cast<unsigned char>(n[i])) == std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return f;
    }
    return 0;
}

// Every record step answers the open status when the table did not open.
KvStatus TableRecord::read(int key) {
    if (status_ != 0) return status_;
    return dbRead(link_, file_, static_cast<int16_t>(key), record_.data());
}

KvStatus TableRecord::exists(int key) const {
    if (status_ != 0) return status_;
    return dbExists(link_, file_, static_cast<int16_t>(key), record_.data());
}

KvStatus TableRecord::insert() { return status_ != 0 ? status_ : dbInsert(link_, file_, record_.data()); }
KvStatus TableRecord::update() { return status_ != 0 ? status_ : dbUpdate(link_, file_, record_.data()); }
KvStatus TableRecord::remove() { return status_ != 0 ? status_ : dbDelete(link_, file_, record_.data()); }

// Sets browsing_ even when the start fails, so the destructor always ends the browse. The buffer's
// first prefix segments of key select the range.
KvStatus TableRecord::first(int key, int prefix, bool backward) {
    if (status_ != 0) return status_;
    browsing_ = true;
    const int32_t flags = KV_BROWSE_FIRST | (backward ? KV_BROWSE_BACKWARD : 0);
    return dbBrowseStart(link_, file_, static_cast<int16_t>(key), record_.data(), static_cast<int16_t>(prefix),
                         flags, nullptr);
}

KvStatus TableRecord::next() {
    if (status_ != 0) return status_;
    return dbBrowseNext(link_, file_, record_.data());
}

std::string TableRecord::lastError() const {
    KvDbError e{};
    e.size = sizeof e;
    dbLastError(link_, &e);
    return e.text;
}

KvStatus nextNumber(KvLink link, const vt::Schema& schema, int key, int prefix, int numberField,
                    const void* prefixRecord, int64_t* next) {
    TableRecord r(link, schema);
    if (r.status() != 0) return r.status();
    if (prefixRecord) r.assign(prefixRecord);
    KvStatus s = r.first(key, prefix, true);
    if (s == KV_END_OF_RANGE || s == KV_NO_MORE_RECORDS) {
        *next = 1;
        return 0;
    }
    if (s != 0) return s;
    // The numbered segment is stored without decimals: its scaled value is the number.
    *next = r.scaled(numberField) + 1;
    return 0;
}

namespace {

// The series of a document number: the table's name, and the number of the
// document it belongs to (key 0's first segment) when it has a prefix.
std::string seriesOf(const vt::Schema& schema, int prefix, const void* record) {
    // With prefix 0 or no record, every document of the table shares one series named after the
    // table alone. Otherwise a record whose first key segment holds 12 gives the name followed by
    // "/12".
    const std::string name = vt::tableName(schema);
    if (prefix == 0 || !record) return name;
    const KvFieldEntry& f = schema.fields[schema.keyWords[2]];
    int64_t owner = 0;
    decToScaled(static_cast<const unsigned char*>(record) + f.offset, static_cast<int16_t>(f.size), &owner);
    return name + "/" + std::to_string(owner);
}

}  // namespace

namespace {

// The next number of the document's series above what is stored, read
// (dbNextNumber) or read and claimed at once (dbTakeNumber).
using NumberCall = KvStatus (*)(KvLink, const char*, int64_t, int64_t*);
// Always numbers by key 0. stored - 1 is the largest number already stored (0 when none), handed
// to call as the floor of the series. For a largest stored 7, call gets 7.
KvStatus documentNumber(NumberCall call, KvLink link, const vt::Schema& schema, int prefix, int numberField,
                        const void* prefixRecord, int64_t* next) {
    int64_t stored = 0;
    KvStatus s = nextNumber(link, schema, 0, prefix, numberField, prefixRecord, &stored);
    if (s != 0) return s;
    return call(link, seriesOf(schema, prefix, prefixRecord).c_str(), stored - 1, next);
}

}  // namespace

KvStatus nextDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField,
                            const void* prefixRecord, int64_t* next) {
    return documentNumber(dbNextNumber, link, schema, prefix, numberField, prefixRecord, next);
}

KvStatus takeDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField,
                            const void* prefixRecord, int64_t* next) {
    return documentNumber(dbTakeNumber, link, schema, prefix, numberField, prefixRecord, next);
}

// The record is copied into a TableRecord only to read its number field by view field number.
KvStatus claimDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField, const void* record) {
    TableRecord r(link, schema);
    if (r.status() != 0) return r.status();
    r.assign(record);
    return dbClaimNumber(link, seriesOf(schema, prefix, record).c_str(), r.scaled(numberField));
}

// Stops at the first table that is neither present nor missing, or that cannot be created, and
// answers that status. inTransaction then commits or rolls back by its rule, so tables created
// earlier in the loop share that outcome.
KvStatus createMissingTables(KvLink link, const vt::Schema* const* tables, int count, std::string* problem) {
    return inTransaction(link, [&]() -> KvStatus {
        for (int i = 0; i < count; ++i) {
            const vt::Schema& t = *tables[i];
            KvTableInfo info{};
            KvStatus s = dbTableInfo(link, &t.header, &info);
            if (s == 0) continue;
            if (s != KV_TABLE_MISSING) return s;
            s = dbCreateTable(link, &t.header, t.fields.data(), t.keyWords.data());
            if (s != 0) {
                // The link's last error text is read at once, before any later call can replace
                // it.
                if (problem) {
                    KvDbError e{};
                    e.size = sizeof e;
                    dbLastError(link, &e);
                    *problem = e.text;
                }
                return s;
            }
        }
        return KvStatus{0};
    });
}

// Map order is by name. Values set before a failing one stay in the buffer, so the caller should
// not store the record after a false answer.
bool putValues(TableRecord& record, const std::map<std::string, std::string>& values, std::string* problem) {
    for (const auto& [name, value] : values) {
        const int f = record.fieldNumber(name);
        if (f == 0) {
            if (problem) *problem = "The table has no field " + name + ".";
            return false;
        }
        if (!record.setFromText(f, value)) {
            if (problem) *problem = "The value \"" + value + "\" does not fit the field " + name + ".";
            return false;
        }
    }
    return true;
}

// The stored side drops trailing blanks and NULs, the text side only blanks. The comparison is
// exact in case: "AB" matches "AB  " but not "ab".
bool sameText(const unsigned char* stored, int size, std::string_view text) {
    int n = size;
    while (n > 0 && (stored[n - 1] == ' ' || stored[n - 1] == '\0')) --n;
    std::string_view t = text;
    while (!t.empty() && t.back() == ' ') t.remove_suffix(1);
    return static_cast<std::size_t>(n) == t.size() && std::memcmp(stored, t.data(), t.size()) == 0;
}

// Zero returns before any byte changes. Otherwise only the low nibble of the last byte is
// rewritten, to the code for the opposite sign, and the digits stay as they are.
void decNegate(void* value, int16_t size) {
    if (decSign(value, size) == 0) return;
    auto* b = static_cast<unsigned char*>(value);
    const bool negative = decSign(value, size) < 0;
    b[size - 1] = static_cast<unsigned char>((b[size - 1] & 0xF0) | (negative ? 0x0C : 0x0D));
}

}  // namespace kv::modules
