// The company services' table definitions (layouts in company_tables.h), the
// typed record buffer, opening on a link and the shared code checks.
#include "company/company_tables.h"

#include <cctype>
#include <cstring>

#include "kestav/decimal.h"

namespace kv::company {
namespace {

// Builds one field description. The name is blank-filled first and the given text is copied over
// its start without a terminator, so "CURID" is stored as CURID followed by blanks.
KvFieldEntry entry(const char* name, uint16_t offset, uint16_t size, uint16_t type,
                   uint16_t decimals = 0) {
    KvFieldEntry e{};
    std::memset(e.name, ' ', sizeof e.name);
    std::memcpy(e.name, name, std::strlen(name));
    e.offset = offset;
    e.size = size;
    e.type = type;
    e.decimals = decimals;
    return e;
}

// The four audit fields at offset, as every platform table carries them.
void addAudit(std::vector<KvFieldEntry>& fields, uint16_t offset) {
    // The four fields take 5+5+8+6 = 24 bytes, so a table whose audit block starts at 3 has its
    // next field at 27, as DESC does in KVCURR.
    fields.push_back(entry("AUDTDATE", offset, 5, KV_TYPE_DATE));
    fields.push_back(entry("AUDTTIME", static_cast<uint16_t>(offset + 5), 5, KV_TYPE_TIME));
    fields.push_back(entry("AUDTUSER", static_cast<uint16_t>(offset + 10), 8, KV_TYPE_CHAR));
    fields.push_back(entry("AUDTORG", static_cast<uint16_t>(offset + 18), 6, KV_TYPE_CHAR));
}

// Builds a table description with a single key, number 0, whose segments are positions in fields.
// The header counts come from the vectors themselves, so they always match them.
TableSpec makeTable(const char* name, uint16_t length, std::vector<KvFieldEntry> fields,
                    std::vector<uint16_t> keySegments, const char* what) {
    TableSpec t{};
    std::memset(t.header.name, ' ', sizeof t.header.name);
    std::memcpy(t.header.name, name, std::strlen(name));
    t.header.recordLength = length;
    t.header.fieldCount = static_cast<uint16_t>(fields.size());
    t.header.keyCount = 1;
    t.header.kind = 1;
    t.header.segmentCount = static_cast<uint16_t>(keySegments.size());
    t.fields = std::move(fields);
    // The key list is the key number, its segment count, then the segment positions. For KVRATE
    // that is 0, 4, 0, 1, 2, 3: the four fields declared before the audit block.
    t.keys = {0, static_cast<uint16_t>(keySegments.size())};
    t.keys.insert(t.keys.end(), keySegments.begin(), keySegments.end());
    t.what = what;
    return t;
}

}  // namespace

const TableSpec& currencyTable() {
    // Built once on the first call as a function-local static and shared by every later caller.
    // CURID 0..2, audit 3..26, DESC 27..86 and DECIMALS 87..88 give the length 89.
    static const TableSpec t = [] {
        std::vector<KvFieldEntry> f{entry("CURID", 0, 3, KV_TYPE_CHAR)};
        addAudit(f, 3);
        f.push_back(entry("DESC", 27, 60, KV_TYPE_CHAR));
        f.push_back(entry("DECIMALS", 87, 2, KV_TYPE_INT16));
        return makeTable("KVCURR", 89, std::move(f), {0}, "currencies");
    }();
    return t;
}

const TableSpec& rateTable() {
    static const TableSpec t = [] {
        std::vector<KvFieldEntry> f{entry("HOMECUR", 0, 3, KV_TYPE_CHAR),
                                    entry("RATETYPE", 3, 2, KV_TYPE_CHAR),
                                    entry("SOURCECUR", 5, 3, KV_TYPE_CHAR),
                                    entry("EFFDATE", 8, 5, KV_TYPE_DATE)};
        addAudit(f, 13);
        // RATE begins right after the audit block at 13+24 = 37. RATEOPER follows at 45, which
        // matches an 8-byte RATE, and the record ends at 45+2 = 47.
        f.push_back(entry("RATE", 37, KV_RATE_SIZE, KV_TYPE_DECIMAL, KV_RATE_DECIMALS));
        f.push_back(entry("RATEOPER", 45, 2, KV_TYPE_INT16));
        return makeTable("KVRATE", 47, std::move(f), {0, 1, 2, 3}, "exchange rates");
    }();
    return t;
}

const TableSpec& profileTable() {
    static const TableSpec t = [] {
        std::vector<KvFieldEntry> f{entry("COMPANYID", 0, 6, KV_TYPE_CHAR)};
        addAudit(f, 6);
        // NAME follows the audit block at 6+24 = 30. HOMECUR 90..92, RATETYPE 93..94 and FUNCCUR
        // 95..97 end the 98-byte record.
        f.push_back(entry("NAME", 30, 60, KV_TYPE_CHAR));
        f.push_back(entry("HOMECUR", 90, 3, KV_TYPE_CHAR));
        f.push_back(entry("RATETYPE", 93, 2, KV_TYPE_CHAR));
        f.push_back(entry("FUNCCUR", 95, 3, KV_TYPE_CHAR));
        return makeTable("KVCOMP", 98, std::move(f), {0}, "company profile");
    }();
    return t;
}

// Zeroes the whole record, then lets kvFieldClear set each declared field to its type's empty
// value.
Row::Row(const TableSpec& table) : bytes_(table.header.recordLength, 0) {
    for (const KvFieldEntry& f : table.fields)
        kvFieldClear(static_cast<int16_t>(f.type), static_cast<int16_t>(f.size),
                     bytes_.data() + f.offset);
}

// Copies the full field width and strips only trailing blanks and NULs, so a 60-byte NAME holding
// "Demo" returns "Demo" while inner blanks are kept.
std::string Row::text(FieldAt f) const {
    std::string s(reinterpret_cast<const char*>(at(f)), f.size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

void Row::setText(FieldAt f, const std::string& value) {
    // Blank-filling first means a shorter value leaves nothing of the previous one. A longer value
    // is cut to the field size, which is why callers check lengths beforehand.
    std::memset(at(f), ' ', f.size);
    std::memcpy(at(f), value.data(), value.size() < f.size ? value.size() : f.size);
}

int16_t Row::int16(FieldAt f) const {
    int16_t v = 0;
    std::memcpy(&v, at(f), sizeof v);
    return v;
}

void Row::setInt16(FieldAt f, int16_t value) { std::memcpy(at(f), &value, sizeof value); }

OpenTable::OpenTable(KvLink link, const TableSpec& table, bool create) : link_(link) {
    status_ = dbOpenTable(link, &table.header, 0, &file_);
    if (status_ == KV_TABLE_MISSING && create) {
        status_ = dbCreateTable(link, &table.header, table.fields.data(), table.keys.data());
        if (status_ == KV_OK) status_ = dbOpenTable(link, &table.header, 0, &file_);
    }
    // Any failed step leaves file_ at -1, so the destructor closes nothing; status_ keeps the
    // status of the step that failed.
    if (status_ != KV_OK) file_ = -1;
}

OpenTable::~OpenTable() {
    if (file_ >= 0) dbCloseTable(link_, file_);
}

Outcome dbFailure(KvLink link, KvStatus status, const std::string& doing) {
    KvDbError error{};
    error.size = sizeof error;
    std::string detail;
    // The text is read only up to the buffer's end, even when it fills the buffer without a
    // terminator.
    if (dbLastError(link, &error) == KV_OK) detail = std::string(error.text, strnlen(error.text, sizeof error.text));
    // With no error text, the message becomes "<doing> failed: status N".
    if (detail.empty()) detail = "status " + std::to_string(status);
    return {status, doing + " failed: " + detail};
}

std::string normalizeCurrencyCode(const std::string& code, std::string& why) {
    std::string out;
    for (char c : code) {
        // The first character that is not a letter empties the result and stops the loop, so "Y3N"
        // and "YEN1" both end up empty and are refused below.
        if (!std::isalpha(static_cast<unsigned char>(c))) {
            out.clear();
            break;
        }
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Only exactly three letters pass, uppercased, so "usd" becomes "USD"; empty input also fails
    // here. On refusal why is set and an empty string is returned, which callers test.
    if (out.size() != 3) {
        why = "The currency code \"" + code + "\" must be 3 letters, e.g. USD.";
        return {};
    }
    return out;
}

std::string normalizeRateType(const std::string& type, std::string& why) {
    std::string out;
    for (char c : type) {
        if (!std::isalnum(static_cast<unsigned char>(c))) {
            out.clear();
            break;
        }
        out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // One or two letters or digits, uppercased: "sp" becomes "SP", while "SPOT" is four long and
    // is refused.
    if (out.empty() || out.size() > 2) {
        why = "The rate type \"" + type + "\" must be 1 or 2 letters or digits, e.g. SP.";
        return {};
    }
    return out;
}

}  // namespace kv::company
