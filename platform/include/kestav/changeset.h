/*
 * Change sets: pending changes to one table, kept in memory until they are
 * posted.  A change set holds inserted, updated and deleted records ordered
 * by its current key; reads, existence checks and browses see the pending
 * changes first and fall back to the table for records the set does not hold.
 *
 * The set knows its table's definition (to compare keys by field type) and
 * the database link and table handle it falls back to.  Leading segments of
 * key 0 may be fixed (a detail view under its parent's key): browses then
 * stay within the record's values of those segments.
 */
#ifndef KESTAV_CHANGESET_H
#define KESTAV_CHANGESET_H

#include <stdint.h>

#include "db.h"
#include "filter.h"
#include "status.h"
#include "view.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KvChangeSet KvChangeSet;

/* Kinds of pending entries, as csList reports them. */
enum { KV_CS_INSERTED = 1, KV_CS_UPDATED = 2, KV_CS_DELETED = 3 };

/* Options of csSetOption. */
enum {
    KV_CS_OPTION_ORDER = 1 /* value: the key number the set is ordered by (re-sorts) */
};

KvStatus csCreate(KvLink link, KvFile file, const KvTableHeader* header, const KvFieldEntry* fields,
                  const uint16_t* keys, KvChangeSet** out);
void csRelease(KvChangeSet* set);
/* Fix the first count segments of key 0 (0 = none). */
KvStatus csFixSegments(KvChangeSet* set, int16_t count);
KvStatus csSetOption(KvChangeSet* set, int32_t option, int32_t value);

/* Browse the merged view of set and table in the set's order, as dbBrowseStart
   (prefixSegments, flags with KV_BROWSE_BACKWARD / KV_BROWSE_AFTER / KV_BROWSE_FIRST).
   filter, when given, goes to the table's browse: the database leaves out the
   stored records its part of the filter rejects.  Pending records are handed
   out whatever the filter says, so the caller still tests every record with
   filterMatch, as after dbBrowseStart. */
KvStatus csBrowseStart(KvChangeSet* set, void* record, int16_t prefixSegments, int32_t flags,
                       const KvFilter* filter);
KvStatus csNext(KvChangeSet* set, void* record);

KvStatus csRead(KvChangeSet* set, int16_t key, void* record);
KvStatus csExists(KvChangeSet* set, int16_t key, const void* record);
/* 104 when the key exists in the set or (not deleted there) in the table. */
KvStatus csInsert(KvChangeSet* set, const void* record);
/* Take back a pending insert of the record's key (no-op when there is none). */
KvStatus csUndoInsert(KvChangeSet* set, const void* record);
KvStatus csUpdate(KvChangeSet* set, const void* record);
KvStatus csDelete(KvChangeSet* set, const void* record);

/* Nonzero when the set holds pending changes. */
int csHasChanges(const KvChangeSet* set);
/* Call visit for each pending entry in the set's order; a stopping status of
   visit ends the walk and is answered. */
typedef KvStatus (*KvChangeVisitor)(void* user, int32_t kind, const void* record);
KvStatus csList(const KvChangeSet* set, KvChangeVisitor visit, void* user);
/* Write the pending entries to the table (inserts, updates, deletes, each by
   the db routines) and empty the set on success.  The caller brackets it in a
   transaction; on failure the set keeps its entries. */
KvStatus csPost(KvChangeSet* set);
/* Discard every pending entry. */
KvStatus csDiscard(KvChangeSet* set);

KvStatus csStatus(const KvChangeSet* set);
KvStatus csLastError(const KvChangeSet* set, KvDbError* error);

#ifdef __cplusplus
}
#endif
#endif
