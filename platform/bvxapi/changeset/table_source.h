// The table a change set falls back to and posts into.
//
// The platform's sets reach their table through the db routines on a link and
// a table handle (DbTableSource); the interface lets the set's own tests stand
// an in-memory table in its place, with faults on demand.  Every routine
// answers a db.h status and, on a failure, leaves the details for lastError.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "kestav/db.h"

namespace kv::changeset {

class TableSource {
public:
    virtual ~TableSource() = default;
    // dbRead: the record whose key `key` is in record; 119 when there is none.
    virtual KvStatus read(int16_t key, void* record) = 0;
    // dbBrowseStart, dbBrowseNext, dbBrowseEnd.  A source may leave out the
    // records that filter (may be null) rejects, or hand them out all.
    virtual KvStatus browseStart(int16_t key, void* record, int16_t prefixSegments, int32_t flags,
                                 const KvFilter* filter) = 0;
    virtual KvStatus browseNext(void* record) = 0;
    virtual void browseEnd() = 0;
    // dbInsert, dbUpdate, dbDelete (insert and update stamp the audit fields into record).
    virtual KvStatus insert(void* record) = 0;
    virtual KvStatus update(void* record) = 0;
    virtual KvStatus remove(const void* record) = 0;
    virtual void lastError(KvDbError* error) = 0;
    // Calls fn once with the outcome of the transaction open now: true when it
    // is committed to the database, false when it is rolled back.  0 (fn not
    // kept) when no transaction is open: what was written is durable already.
    virtual uint64_t watchTransaction(std::function<void(bool committed)> /*fn*/) { return 0; }
    virtual void unwatchTransaction(uint64_t /*id*/) {}
};

// The table behind a link and a table handle, through the db routines.
std::unique_ptr<TableSource> makeDbTableSource(KvLink link, KvFile file);

}  // namespace kv::changeset
