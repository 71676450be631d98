// The change set: pending inserts, updates and deletes of one table, held in
// memory until they are posted, seen over the table they fall back to.
//
// Identity and order.  A pending entry stands for the table record with its
// key-0 value (key 0 is the identity an update cannot change).  Entries are
// kept twice, by key 0 and in the set's current order (the order key, then
// key 0 where the order key is another), so that lookups and browses are
// binary searches.  Meaning of an entry over the table:
//   INSERTED  a record the table does not hold;
//   UPDATED   replaces the table's record with the same key 0;
//   DELETED   hides the table's record with the same key 0.
// Folding of successive changes: an update of an insert stays an insert; a
// delete of an insert removes the entry; an insert over a delete becomes an
// update (and remembers the deleted record so that undoing the insert brings
// the delete back).
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "changeset/record_layout.h"
#include "changeset/table_source.h"
#include "kestav/changeset.h"

namespace kv::changeset {

using Bytes = std::vector<unsigned char>;

struct Entry {
    int32_t kind = KV_CS_INSERTED;  // KV_CS_INSERTED, KV_CS_UPDATED, KV_CS_DELETED
    Bytes record;                   // the pending record (for DELETED: the record deleted)
    Bytes deleted;                  // UPDATED over a pending delete: the record that delete hid
};

class ChangeSet {
public:
    ChangeSet(RecordLayout layout, std::unique_ptr<TableSource> table);
    ~ChangeSet();

    KvStatus fixSegments(int16_t count);
    KvStatus setOrder(int32_t key);

    KvStatus read(int16_t key, void* record);
    KvStatus exists(int16_t key, const void* record);
    KvStatus insert(const void* record);
    KvStatus undoInsert(const void* record);
    KvStatus update(const void* record);
    KvStatus remove(const void* record);

    bool hasChanges() const { return !byKey0_.empty(); }
    KvStatus list(KvChangeVisitor visit, void* user) const;
    KvStatus post();
    KvStatus discard();

    // filter (may be null) goes to the table's browse (see csBrowseStart).
    KvStatus browseStart(void* record, int16_t prefixSegments, int32_t flags, const KvFilter* filter = nullptr);
    KvStatus next(void* record);

    KvStatus status() const { return status_; }
    void lastError(KvDbError* error) const { *error = error_; }
    // Records the answer of an entry point (the status csStatus reports).
    KvStatus answer(KvStatus status) { return status_ = status; }
    // A failure met outside the set's own checks (memory): the status with its text.
    KvStatus refuse(KvStatus status, const std::string& text) { return fail(status, 1, text); }

private:
    // A browse in progress (merged_browse.cpp).
    struct Browse {
        bool backward = false;
        bool after = false;          // start after the start record's key, not at it
        bool first = false;          // start at the first (last) record of the prefix range
        int prefix = 0;              // order-key segments that bound the range
        Bytes start;                 // the start record (key values of the range and start)
        Bytes last;                  // the last record handed out (empty: none yet)
        bool tableStarted = false;   // the table's browse was started (and needs ending)
        bool tableOpen = false;      // tableRecord holds the table's next record
        bool tableAdvance = false;   // tableRecord was handed out or skipped: move on first
        Bytes tableRecord;
    };

    int compareOrder(const void* a, const void* b) const;
    Entry* findByKey0(const void* record) const;
    // A live (inserted or updated) entry whose key `key` equals the record's.
    Entry* findLive(int key, const void* record) const;
    void add(std::unique_ptr<Entry> entry);
    void erase(Entry* entry);
    void replaceRecord(Entry* entry, const void* record);
    // 104 when another record, pending or in the table, has one of the record's key values.
    KvStatus checkUnique(const void* record, int fromKey);
    // Reads the table's record with key `key` into buffer (a copy of record); 119 when none.
    KvStatus readTable(int16_t key, const void* record, Bytes* buffer);

    KvStatus fail(KvStatus status, int16_t category, const std::string& text);
    KvStatus failFromTable(KvStatus status);

    // Browse helpers (merged_browse.cpp).
    bool inRange(const void* record) const;
    int fixedInOrder() const;
    const Entry* nextPending() const;
    KvStatus advanceTable();
    void endBrowse();

    // Entries posted inside a transaction that has not reached the database
    // yet: they come back into the set when that transaction is rolled back
    // (a header whose own write failed after posting its lines), and are
    // dropped when it commits.
    struct Posted {
        uint64_t serial = 0;
        uint64_t watch = 0;
        std::vector<std::unique_ptr<Entry>> entries;
    };
    void settle(uint64_t serial, bool committed);
    // Put posted entries back under the set's current entries (which are newer).
    void restore(std::vector<std::unique_ptr<Entry>> entries);
    void dropPosted();

    RecordLayout layout_;
    std::unique_ptr<TableSource> table_;
    int order_ = 0;
    int fixed_ = 0;
    std::vector<std::unique_ptr<Entry>> byKey0_;  // owner, ascending key 0
    std::vector<Entry*> ordered_;                 // ascending current order
    std::unique_ptr<Browse> browse_;
    KvStatus status_ = KV_OK;
    KvDbError error_{};
    std::vector<Posted> posted_;
    uint64_t serial_ = 0;
    bool posting_ = false;                                 // post() is writing
    std::vector<std::pair<uint64_t, bool>> deferred_;      // outcomes met while posting
};

// Makes a set over any table source (csCreate passes the db routines' one).
KvStatus createChangeSet(const KvTableHeader* header, const KvFieldEntry* fields,
                         const uint16_t* keys, std::unique_ptr<TableSource> table,
                         KvChangeSet** out);

}  // namespace kv::changeset
