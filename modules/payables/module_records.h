// Direct access to the other modules' tables from view hooks and from the
// modules' internal C++ APIs: a table opened on a database link for the
// length of one task, with a record buffer laid out by the table's constant
// schema (the same kv::vt::Schema the view library is built from), typed
// access to its fields by view field number, and the few record steps the
// modules need (read, write, a browse over a key range, the next number of a
// numbered key).
//
// Used by the payables and the inventory modules.  Nothing here calls the
// view template's routines, so that the internal APIs can use it without a
// view library; every answer is a platform status, never an exception.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "kestav/db.h"
#include "view_def.h"

namespace kv::modules {

class TableRecord {
public:
    // Opens the table of schema on link; status() tells whether it opened.
    TableRecord(KvLink link, const vt::Schema& schema);
    ~TableRecord();
    TableRecord(const TableRecord&) = delete;
    TableRecord& operator=(const TableRecord&) = delete;

    KvStatus status() const { return status_; }
    KvLink link() const { return link_; }
    const vt::Schema& schema() const { return schema_; }
    unsigned char* data() { return record_.data(); }
    const unsigned char* data() const { return record_.data(); }
    // Copies a record of this table (e.g. a view's current record) in.
    void assign(const void* record);
    // Clears every field by its type (blanks, zero).
    void clear();

    // ---- fields by view field number -------------------------------------
    const KvFieldEntry& entry(int field) const;
    unsigned char* at(int field);
    const unsigned char* at(int field) const;
    std::string text(int field) const;                 // char field, trailing blanks removed
    void setText(int field, std::string_view value);   // blank padded, cut to the field
    int16_t int16(int field) const;
    void setInt16(int field, int16_t value);
    int64_t scaled(int field) const;                   // decimal: value * 10^decimals
    void setScaled(int field, int64_t value);
    int sign(int field) const;                         // decimal: -1, 0, 1
    // Sets a field from text by its type: char as is, decimal "-12.5",
    // date yyyymmdd, int16 in decimal.  False when the text does not fit.
    bool setFromText(int field, const std::string& value);
    // View field number of a field name (0 when the table has none).
    int fieldNumber(std::string_view name) const;

    // ---- records -----------------------------------------------------------
    KvStatus read(int key);                            // by the key's fields in the buffer
    KvStatus exists(int key) const;                    // 0 or 119
    KvStatus insert();
    KvStatus update();
    KvStatus remove();
    // First record of the range whose first `prefix` segments of key equal the
    // buffer's (the last one when backward); 121 when the range is empty.
    KvStatus first(int key, int prefix, bool backward = false);
    KvStatus next();                                   // 121 at the end

    // The text of the link's last database failure.
    std::string lastError() const;

private:
    KvLink link_;
    const vt::Schema& schema_;
    KvFile file_ = -1;
    KvStatus status_ = 0;
    bool browsing_ = false;
    std::vector<unsigned char> record_;
};

// The next number of a numbered key segment: one more than the largest value
// of the decimal field `numberField` among the records whose first `prefix`
// segments of `key` equal those in `record` (1 when there are none).  The
// numbered field must be the segment after the prefix.
KvStatus nextNumber(KvLink link, const vt::Schema& schema, int key, int prefix, int numberField,
                    const void* prefixRecord, int64_t* next);

// A document's number (a batch, an entry of a batch, an adjustment): as
// nextNumber, and above every number of its series that another session has
// claimed (dbNextNumber).  The series is the table's name, followed by the
// prefix segment's number when there is one ("APIBH/12").  The number is
// claimed when the document is stored: claimDocumentNumber answers 104 when
// another session claimed it meanwhile.  takeDocumentNumber reads and claims
// at once (dbTakeNumber), for a document that gets its number as it is stored.
KvStatus nextDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField,
                            const void* prefixRecord, int64_t* next);
KvStatus takeDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField,
                            const void* prefixRecord, int64_t* next);
KvStatus claimDocumentNumber(KvLink link, const vt::Schema& schema, int prefix, int numberField,
                             const void* record);

// Creates, in one transaction, those of the tables that the link's company
// does not have yet (tables that exist are left as they are).
KvStatus createMissingTables(KvLink link, const vt::Schema* const* tables, int count, std::string* problem);

// Runs body in a transaction of its own on link: committed when body answers
// a status that does not stop, rolled back otherwise.
template <typename Body>
KvStatus inTransaction(KvLink link, Body body) {
    int32_t level = 0;
    KvStatus s = txBegin(link, &level);
    if (s != 0) return s;
    s = body();
    const bool ok = s <= 0 || s == KV_WARNING || s == KV_NOTHING_FURTHER;
    KvStatus end = ok ? txCommit(link, level) : txRollback(link, level);
    return ok ? (end != 0 ? end : s) : s;
}

// Puts values given by field name into a record (see setFromText); names the
// first value that does not fit in *problem.
bool putValues(TableRecord& record, const std::map<std::string, std::string>& values,
               std::string* problem);

// The item and vendor numbers of the modules are upper case and blank padded;
// compares a stored char field with a text, ignoring trailing blanks.
bool sameText(const unsigned char* stored, int size, std::string_view text);

// Negates a packed decimal of size bytes in place (zero stays positive).
void decNegate(void* value, int16_t size);

}  // namespace kv::modules
