// Direct access to the purchasing tables beside the views: records held as
// byte buffers laid out by a schema of po_schemas.h, fields addressed by
// view field number, exact decimal arithmetic on them, and tables opened
// on a link for the time of one task.
//
// Rounding: every decimal result is rounded half away from zero to the
// decimals of the field that receives it (the platform's decimal rule);
// each caller says which field receives what.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/db.h"
#include "po_schemas.h"

namespace po {

// One record of a table, cleared by type (blanks, decimal zero, zero words).
class Record {
public:
    explicit Record(const Schema& schema);
    Record(const Schema& schema, const unsigned char* bytes);

    const Schema& schema() const { return *schema_; }
    unsigned char* data() { return bytes_.data(); }
    const unsigned char* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

    const KvFieldEntry& entry(int field) const;
    unsigned char* at(int field);
    const unsigned char* at(int field) const;

    std::string text(int field) const;              // trailing blanks removed
    void setText(int field, const std::string& value);
    int16_t int16(int field) const;
    void setInt16(int field, int16_t value);
    int64_t whole(int field) const;                 // a decimal field without decimals
    void setWhole(int field, int64_t value);
    int32_t date(int field) const;
    void setDate(int field, int32_t yyyymmdd);
    // Copy a field of the same type and size from another record.
    void copyFrom(int field, const Record& from, int fromField);

private:
    const Schema* schema_;
    std::vector<unsigned char> bytes_;
};

// Field helpers on a raw record laid out by a schema (a view's own record).
const KvFieldEntry& fieldEntry(const Schema& schema, int field);
unsigned char* fieldAt(const Schema& schema, unsigned char* record, int field);

// Decimal fields of one record: to = a * b, to = a - b (floored at zero when
// asked), compare, sign.  Results are rounded to the receiving field.
KvStatus decMul(const Schema& s, unsigned char* rec, int to, int a, int b);
KvStatus decSub(const Schema& s, unsigned char* rec, int to, int a, int b, bool floorAtZero);
int decCmp(const Schema& s, const unsigned char* rec, int a, int b);
int decSgn(const Schema& s, const unsigned char* rec, int field);

// The derived fields of an order line: outstanding = ordered - received (not
// below 0), stocking outstanding = outstanding * conversion (4 decimals),
// extended = ordered * unit cost (3 decimals).
void deriveOrderLine(const Schema& s, unsigned char* rec);
// The derived fields of a receipt line: stocking quantity = received *
// conversion (4 decimals), extended = received * unit cost (3 decimals).
void deriveReceiptLine(const Schema& s, unsigned char* rec);

// A table opened on a link for the life of the object.
class OpenTable {
public:
    OpenTable(KvLink link, const Schema& schema);
    ~OpenTable();
    OpenTable(const OpenTable&) = delete;
    OpenTable& operator=(const OpenTable&) = delete;

    KvStatus status() const { return status_; }
    KvFile file() const { return file_; }
    KvLink link() const { return link_; }

private:
    KvLink link_;
    KvFile file_ = -1;
    KvStatus status_ = 0;
};

// The next free whole-number key of a table whose key 0 is one decimal field
// without decimals: above the last key stored and above every key another
// session has claimed (dbNextNumber; the series is the table's name), 1 for
// a new table.  A key read before the record is stored (its lines carry it)
// is claimed when the record is stored: claimKey answers 104 when another
// session claimed it meanwhile.  takeKey reads and claims at once, for a
// record that gets its key only when it is stored.
KvStatus nextKey(KvLink link, const Schema& schema, int64_t* key);
KvStatus claimKey(KvLink link, const Schema& schema, int64_t key);
KvStatus takeKey(KvLink link, const Schema& schema, int64_t* key);

// Whether the record that a detail record's leading key fields name exists
// in the parent table (the detail's first fields are the parent's key 0, in
// the same order and types).  0 found, 119 not, or a database failure.
KvStatus parentExists(KvLink link, const Schema& parent, const unsigned char* detail);

// Run body between txBegin and txCommit, rolling back when it answers a
// stopping status.
template <typename Body>
KvStatus inTransaction(KvLink link, Body body) {
    int32_t level = 0;
    KvStatus s = txBegin(link, &level);
    if (kvStatusStops(s)) return s;
    s = body();
    if (kvStatusStops(s)) {
        txRollback(link, level);
        return s;
    }
    return txCommit(link, level);
}

}  // namespace po

namespace po {
// Raise a failed database step of link (dbLastError) for the view named by
// viewName on session; answers the status.  A status that does not stop
// passes unchanged.
KvStatus reportDbFailure(KvLink link, KvSession* session, uint16_t viewName, KvStatus status);
}  // namespace po
