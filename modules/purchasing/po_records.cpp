// Records, decimal steps, opened tables and keys of the purchasing tables
// (see po_records.h).
#include "po_records.h"

#include <cstring>

#include "kestav/decimal.h"

namespace po {

namespace {

// Narrow a field's size and decimals to the int16_t that the platform's decimal routines take.
int16_t sz(const KvFieldEntry& e) { return static_cast<int16_t>(e.size); }
int16_t dc(const KvFieldEntry& e) { return static_cast<int16_t>(e.decimals); }

// Clears every table field by its type, including table fields that no view field maps.
void clearAll(const Schema& schema, unsigned char* rec) {
    for (int t = 0; t < schema.header.fieldCount; ++t) {
        const KvFieldEntry& e = schema.fields[static_cast<std::size_t>(t)];
        kvFieldClear(static_cast<int16_t>(e.type), sz(e), rec + e.offset);
    }
}

}  // namespace

// Maps a view field number to its table field through viewFields; every field number in this
// module is a view field number.
const KvFieldEntry& fieldEntry(const Schema& schema, int field) {
    return schema.fields[schema.viewFields[static_cast<std::size_t>(field)].tableField];
}

unsigned char* fieldAt(const Schema& schema, unsigned char* record, int field) {
    return record + fieldEntry(schema, field).offset;
}

// ---- Record ---------------------------------------------------------------------------------------

Record::Record(const Schema& schema) : schema_(&schema), bytes_(schema.header.recordLength) {
    // Starts cleared by type, not with zero bytes, so text fields hold blanks and decimals a valid
    // zero.
    clearAll(schema, bytes_.data());
}

// Copies exactly recordLength bytes, so bytes must point to at least one whole record of this
// schema.
Record::Record(const Schema& schema, const unsigned char* bytes)
    : schema_(&schema), bytes_(bytes, bytes + schema.header.recordLength) {}

const KvFieldEntry& Record::entry(int field) const { return fieldEntry(*schema_, field); }
unsigned char* Record::at(int field) { return bytes_.data() + entry(field).offset; }
const unsigned char* Record::at(int field) const { return bytes_.data() + entry(field).offset; }

std::string Record::text(int field) const {
    // Reads the full field width and strips trailing blanks and NULs, e.g. "AB  " gives "AB".
    std::string s(reinterpret_cast<const char*>(at(field)), entry(field).size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

void Record::setText(int field, const std::string& value) {
    textCopyPadded(reinterpret_cast<char*>(at(field)), entry(field).size, value.c_str());
}

int16_t Record::int16(int field) const {
    int16_t v = 0;
    // memcpy reads a field at any offset without alignment concerns; the same holds for setInt16.
    std::memcpy(&v, at(field), sizeof v);
    return v;
}

void Record::setInt16(int field, int16_t value) { std::memcpy(at(field), &value, sizeof value); }

int64_t Record::whole(int field) const {
    int64_t v = 0;
    // Reads the decimal as a scaled integer, which for a field without decimals is its whole
    // value.
    decToScaled(at(field), sz(entry(field)), &v);
    return v;
}

void Record::setWhole(int field, int64_t value) { decFromScaled(at(field), sz(entry(field)), value); }

int32_t Record::date(int field) const { return dateToNumber(at(field)); }
void Record::setDate(int field, int32_t yyyymmdd) { dateFromNumber(yyyymmdd, at(field)); }

void Record::copyFrom(int field, const Record& from, int fromField) {
    // Copies this record's field size, so the source field must be at least as long.
    std::memcpy(at(field), from.at(fromField), entry(field).size);
}

// ---- decimal steps -----------------------------------------------------------------------------------

KvStatus decMul(const Schema& s, unsigned char* rec, int to, int a, int b) {
    const KvFieldEntry &t = fieldEntry(s, to), &x = fieldEntry(s, a), &y = fieldEntry(s, b);
    // The product is rounded to the decimals of the field to.
    return decMultiply(rec + t.offset, sz(t), dc(t), rec + x.offset, sz(x), dc(x), rec + y.offset, sz(y), dc(y));
}

KvStatus decSub(const Schema& s, unsigned char* rec, int to, int a, int b, bool floorAtZero) {
    const KvFieldEntry &t = fieldEntry(s, to), &x = fieldEntry(s, a), &y = fieldEntry(s, b);
    // a - b = a + (b * -1); -1 is the one-byte packed decimal 1D.
    const unsigned char minusOne = 0x1D;
    unsigned char negB[KV_DEC_MAX_SIZE];
    // The negated b keeps b's size and decimals, so no digits are lost before the addition.
    KvStatus st = decMultiply(negB, sz(y), dc(y), rec + y.offset, sz(y), dc(y), &minusOne, 1, 0);
    if (kvStatusStops(st)) return st;
    unsigned char result[KV_DEC_MAX_SIZE];
    // a is first converted into the target's size and decimals so the sum lands at the target's
    // scale, e.g. 10.0000 - 12.0000 gives -2.0000, floored to 0 when asked.
    st = decConvert(result, sz(t), dc(t), rec + x.offset, sz(x), dc(x), 1);
    if (!kvStatusStops(st)) st = decAddSized(result, sz(t), dc(t), negB, sz(y), dc(y));
    if (kvStatusStops(st)) return st;
    if (floorAtZero && decSign(result, sz(t)) < 0) decZero(result, sz(t));
    // The target is written only after every step succeeded; a failing step leaves it unchanged.
    std::memcpy(rec + t.offset, result, t.size);
    return 0;
}

int decCmp(const Schema& s, const unsigned char* rec, int a, int b) {
    const KvFieldEntry &x = fieldEntry(s, a), &y = fieldEntry(s, b);
    return decCompare(rec + x.offset, sz(x), dc(x), rec + y.offset, sz(y), dc(y));
}

int decSgn(const Schema& s, const unsigned char* rec, int field) {
    const KvFieldEntry& e = fieldEntry(s, field);
    return decSign(rec + e.offset, sz(e));
}

void deriveOrderLine(const Schema& s, unsigned char* rec) {
    // Outstanding must be computed first, because the stocking outstanding quantity is derived
    // from it.
    decSub(s, rec, porl::OQOUTSTAND, porl::OQORDERED, porl::OQRECEIVED, true);
    decMul(s, rec, porl::SQOUTSTAND, porl::OQOUTSTAND, porl::CONVERSION);
    decMul(s, rec, porl::EXTENDED, porl::OQORDERED, porl::UNITCOST);
}

void deriveReceiptLine(const Schema& s, unsigned char* rec) {
    decMul(s, rec, rcpl::SQRECEIVED, rcpl::RQRECEIVED, rcpl::CONVERSION);
    decMul(s, rec, rcpl::EXTENDED, rcpl::RQRECEIVED, rcpl::UNITCOST);
}

// ---- tables and keys ------------------------------------------------------------------------------------

OpenTable::OpenTable(KvLink link, const Schema& schema) : link_(link) {
    // On failure file_ is -1, so the destructor closes nothing; callers must check status() before
    // using file().
    status_ = dbOpenTable(link, &schema.header, 0, &file_);
    if (kvStatusStops(status_)) file_ = -1;
}

OpenTable::~OpenTable() {
    if (file_ >= 0) dbCloseTable(link_, file_);
}

namespace {

// The last key stored (0 for an empty table).
KvStatus lastStoredKey(KvLink link, const Schema& schema, int64_t* stored) {
    *stored = 0;
    OpenTable t(link, schema);
    if (kvStatusStops(t.status())) return t.status();
    Record last(schema);
    // A backward browse from the first position yields the record with the highest key 0; it is
    // ended at once since one record is enough.
    KvStatus s = dbBrowseStart(link, t.file(), 0, last.data(), 0, KV_BROWSE_BACKWARD | KV_BROWSE_FIRST, nullptr);
    dbBrowseEnd(link, t.file());
    // An empty table answers stored 0, so the next key becomes 1.
    if (s == KV_END_OF_RANGE || s == KV_NO_MORE_RECORDS) return 0;
    if (kvStatusStops(s)) return s;
    const int keyField = schema.viewFields[1].tableField;  // key 0 is view field 1
    return decToScaled(last.data() + schema.fields[static_cast<std::size_t>(keyField)].offset,
                       static_cast<int16_t>(schema.fields[static_cast<std::size_t>(keyField)].size), stored);
}

}  // namespace

KvStatus nextKey(KvLink link, const Schema& schema, int64_t* key) {
    int64_t stored = 0;
    if (KvStatus s = lastStoredKey(link, schema, &stored); kvStatusStops(s)) return s;
    // The last stored key is read again on every call and given to dbNextNumber as the floor of
    // the series.
    return dbNextNumber(link, kv::vt::tableName(schema).c_str(), stored, key);
}

KvStatus claimKey(KvLink link, const Schema& schema, int64_t key) {
    return dbClaimNumber(link, kv::vt::tableName(schema).c_str(), key);
}

KvStatus takeKey(KvLink link, const Schema& schema, int64_t* key) {
    int64_t stored = 0;
    if (KvStatus s = lastStoredKey(link, schema, &stored); kvStatusStops(s)) return s;
    // Same floor as nextKey, but dbTakeNumber claims the number in the same step.
    return dbTakeNumber(link, kv::vt::tableName(schema).c_str(), stored, key);
}

KvStatus parentExists(KvLink link, const Schema& parent, const unsigned char* detail) {
    OpenTable t(link, parent);
    if (kvStatusStops(t.status())) return t.status();
    Record r(parent);
    // The parent's key-0 fields stand first in both records, at the same
    // offsets: copy the bytes up to the end of the last one.
    std::size_t end = 0;
    // keyWords[1] holds the number of key 0 segments and keyWords[2 + i] the table field of
    // segment i.
    const uint16_t segments = parent.keyWords[1];
    for (uint16_t i = 0; i < segments; ++i) {
        const KvFieldEntry& e = parent.fields[parent.keyWords[2 + i]];
        // end becomes the farthest end of any key field, e.g. key fields at 0..9 and 10..14 give
        // 15 bytes to copy.
        if (static_cast<std::size_t>(e.offset + e.size) > end) end = e.offset + e.size;
    }
    std::memcpy(r.data(), detail, end);
    // Looks the parent up by key 0 with only the copied key bytes set; the other fields stay
    // cleared.
    return dbExists(link, t.file(), 0, r.data());
}

KvStatus reportDbFailure(KvLink link, KvSession* session, uint16_t viewName, KvStatus status) {
    if (!kvStatusStops(status)) return status;
    KvDbError e{};
    // The size is set before dbLastError so that it knows how much of the structure it may fill.
    e.size = sizeof e;
    dbLastError(link, &e);
    // The error's category and code go with the failed status and the whole error record to the
    // session, under application "PO".
    return raiseError(session, "PO", viewName, e.category, e.code, status, &e);
}

}  // namespace po
