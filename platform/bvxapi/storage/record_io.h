// Moving whole records and keys between statements and the record format,
// and remembering what a link read.  Internal to the storage component.
#pragma once

#include <string>

#include "storage/link.h"

namespace kv::storage {

// Read every field of the current row (columns in TableDef::columnList order)
// into record, and the row's revision.
void readRow(Statement& st, const TableDef& def, unsigned char* record, int64_t* revision);

// Bind segments [from, to) of key from record as parameters first,
// first + 1, ...  False when a value cannot be stored (bad packed digits).
bool bindKey(Statement& st, int first, const TableDef& def, int key, int from, int to,
             const unsigned char* record, BindScratch& scratch);

// Table name and canonical key-0 value: the identity of a record.
std::string recordIdentity(const TableDef& def, const unsigned char* record);
void recordIdentity(const TableDef& def, const unsigned char* record, std::string& out);

// Remember a record read or written through the link (for 122 and reconcile).
void rememberRecord(Link& link, const TableDef& def, const unsigned char* record, int64_t revision);

// What the link read last of the record with identity: its revision and its
// before-image (record length bytes, valid until the link's next call).
// Looks at the ReadMemory and at the rows the browses of the table handed
// out (the last one, and the others of the block in hand), and takes the
// later.  False when nothing is known.
struct Recalled {
    int64_t revision = 0;
    const unsigned char* image = nullptr;
};
bool recall(Link& link, const TableState& table, const std::string& identity, Recalled& out);

// After the link wrote record (inserted or updated, now at revision; its
// identity given): remembered as written, and the copies of it that the
// table's browses handed out become what was written.  Otherwise, once the
// ReadMemory has let the write go (its slot taken by a later record),
// recall() would answer a browse's older copy and the link's next update of
// the record would be refused as another session's change.
void rememberWrite(Link& link, const TableState& table, const std::string& identity, const unsigned char* record,
                   int64_t revision);

// The record of key `key` with record's key values into out (bytes outside
// the fields as in record) and its revision; KV_NOT_FOUND (recorded) when
// there is none.
KvStatus fetchByKey(Link& link, const TableDef& def, int key, const unsigned char* record,
                    unsigned char* out, int64_t* revision);
// As fetchByKey, taking the record's row lock (see records.cpp); KV_LOCKED
// (recorded, the record named) when another session holds it past the lock timeout.
KvStatus fetchLocked(Link& link, const TableDef& def, int key, const unsigned char* record,
                     unsigned char* out, int64_t* revision);
// KV_LOCKED for record: another session holds it.
KvStatus failLocked(Link& link, const TableDef& def, const unsigned char* record, int key = 0);

// The failure for a value that cannot be stored exactly.
KvStatus failBadValue(Link& link, const TableDef& def, const unsigned char* record);

}  // namespace kv::storage
