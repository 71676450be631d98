/*
 * Tables and records of a company database, reached through a database link.
 *
 * Conventions
 *   - A link (KvLink) is one connection to one company database; a table
 *     handle (KvFile) is a table opened on a link.  Both are small numbers.
 *   - Records are passed in the platform's record format: the table fields
 *     at their offsets, each in its type's storage (decimal.h, view.h).
 *   - Tables are made from the definition records of view.h; a table keeps
 *     its definition, which dbTableInfo answers and dbOpenTable checks.
 *   - The four audit fields AUDTDATE, AUDTTIME, AUDTUSER and AUDTORG, where a
 *     table has them, are stamped by dbInsert and dbUpdate (the caller's
 *     record receives the stamps).
 *   - A key is given by number (0 = primary).  A key prefix is a count of
 *     leading key segments whose values in the record bound a browse range.
 *   - Every failure leaves the details for dbLastError on the link.
 */
#ifndef KESTAV_DB_H
#define KESTAV_DB_H

#include <stdint.h>

#include "session.h"
#include "status.h"
#include "view.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t KvFile;
typedef struct KvFilter KvFilter;

/* Browse flags. */
enum {
    KV_BROWSE_BACKWARD = 1, /* descending key order */
    KV_BROWSE_LOCK = 2,     /* lock each record reached */
    KV_BROWSE_AFTER = 4,    /* start after the record's key, not at it */
    KV_BROWSE_FIRST = 8     /* start at the first record of the range (the last one
                               when backward): the record's key beyond the prefix is
                               not looked at */
};

/* ---- tables ---------------------------------------------------------------------- */

KvStatus dbCreateTable(KvLink link, const KvTableHeader* header, const KvFieldEntry* fields,
                       const uint16_t* keys);
KvStatus dbDropTable(KvLink link, const KvTableHeader* header);
/* dbFilterMode != 0 asks for database-filter mode on this handle. */
KvStatus dbOpenTable(KvLink link, const KvTableHeader* header, int dbFilterMode, KvFile* file);
KvStatus dbCloseTable(KvLink link, KvFile file);
KvStatus dbTableInfo(KvLink link, const KvTableHeader* header, KvTableInfo* info);

/* ---- records ---------------------------------------------------------------------- */

/* Read the record whose key `key` is in record; 119 when there is none. */
KvStatus dbRead(KvLink link, KvFile file, int16_t key, void* record);
KvStatus dbReadLock(KvLink link, KvFile file, int16_t key, void* record);
/* 0 when a record with the key exists, 119 when not. */
KvStatus dbExists(KvLink link, KvFile file, int16_t key, const void* record);
/* 104 for a duplicate key (of any unique key). */
KvStatus dbInsert(KvLink link, KvFile file, void* record);
/* Update the record with record's key-0 value.  119 when it is gone; 122 when
   another session changed it since this link read it. */
KvStatus dbUpdate(KvLink link, KvFile file, void* record);
KvStatus dbDelete(KvLink link, KvFile file, const void* record);
/* After 122: merge the stored record with this session's changes into record
   (key -1 = key 0).  123 when both changed one field to different values. */
KvStatus dbReconcile(KvLink link, KvFile file, int16_t key, void* record);
KvStatus dbUnlock(KvLink link, KvFile file, const void* record);

/* ---- browses ------------------------------------------------------------------------ */

/* Position at the first record of the range: records whose first prefixSegments
   key segments equal record's, from record's key (or after it with
   KV_BROWSE_AFTER) in the direction of flags.  filter, when given, is a
   compiled filter whose database part the platform may evaluate in the query;
   records it answers still have to be tested with filterMatch.  The first
   record is written into record; 121 when the range is empty. */
KvStatus dbBrowseStart(KvLink link, KvFile file, int16_t key, void* record, int16_t prefixSegments,
                       int32_t flags, const KvFilter* filter);
/* The next record of the browse, or 121 at the end of the range. */
KvStatus dbBrowseNext(KvLink link, KvFile file, void* record);
/* End the browse on this handle (also implied by the next start). */
KvStatus dbBrowseEnd(KvLink link, KvFile file);

/* Database-side filtered browse (database-filter mode): filterText is the
   filter in the platform's filter language, evaluated by the database. */
KvStatus dbFilterBrowse(KvLink link, KvFile file, int16_t key, const char* filterText,
                        int32_t flags);
/* Up to count records into buffer (count * record length); loaded receives how
   many; a block shorter than count ends the range. */
KvStatus dbFetchBlock(KvLink link, KvFile file, void* buffer, int16_t count, int16_t* loaded);
/* Delete or count the records that satisfy filterText (null or "" = all). */
KvStatus dbFilterDelete(KvLink link, KvFile file, const char* filterText);
KvStatus dbFilterCount(KvLink link, KvFile file, const char* filterText, int32_t* count);
/* Count the records of a range without disturbing the handle's browse: the
   records whose first prefixSegments segments of key `key` equal record's,
   that the database part of the compiled filter (may be null) selects, and
   that accept (may be null) takes.  accept answers KV_OK to count the record,
   KV_FILTER_NO_MATCH to pass it over; any other status ends the count and is
   answered.  accept is asked for every record only when the query does not
   express the whole filter or flags has KV_COUNT_ASK_EVERY; otherwise the
   database counts alone. */
enum { KV_COUNT_ASK_EVERY = 1 };
typedef KvStatus (*KvRecordTest)(void* user, const void* record);
KvStatus dbCountRange(KvLink link, KvFile file, int16_t key, const void* record, int16_t prefixSegments,
                      const KvFilter* filter, KvRecordTest accept, void* user, int32_t flags,
                      int32_t* count);
KvStatus dbEmptyTable(KvLink link, KvFile file);

/* ---- document numbers ------------------------------------------------------------------
   A series ("PORCPH", a table's name, or a name of its own) numbers a kind of
   document.  dbNextNumber answers the number the next claim would get:
   above floor (the largest number the caller sees stored) and above every
   number claimed so far.  dbClaimNumber makes a number the caller's before it
   stores the document: 0 when it is above every number claimed so far, 104
   when another session claimed it (or a later one) meanwhile; then take the
   next number and store the document again.  Where several sessions write at
   the same time (PostgreSQL) a claim is seen by every session at once, even
   before the caller's transaction ends, and a claim whose transaction rolls
   back is not handed out again; with one writer at a time (SQLite) a claim
   belongs to the caller's transaction. */
KvStatus dbNextNumber(KvLink link, const char* series, int64_t floor, int64_t* number);
KvStatus dbClaimNumber(KvLink link, const char* series, int64_t number);
/* Both at once, for a document that gets its number only as it is stored: a
   number another session claimed meanwhile is followed by the next one, for
   as many tries as a few sessions storing at the same instant need (then 104).
   *number is the number taken, or the last one tried when the answer is not 0. */
KvStatus dbTakeNumber(KvLink link, const char* series, int64_t floor, int64_t* number);

/* ---- link ------------------------------------------------------------------------------ */

#pragma pack(push, 1)
/* Error record, 306 bytes; `size` is its size. */
typedef struct KvDbError {
    uint16_t size;     /* 306 */
    int16_t category;  /* 1 storage, 2 constraint, 3 lock, 4 filter, 5 definition */
    int32_t code;      /* backend code (SQLite extended result, PostgreSQL SQLSTATE as number) */
    int16_t status;    /* the status that was answered */
    char text[296];    /* what went wrong, in words a user can act on */
} KvDbError;
#pragma pack(pop)

KvStatus dbLastError(KvLink link, KvDbError* error);

enum { KV_LINK_DB_FILTER = 1 }; /* the link evaluates filters itself */

typedef struct KvLinkInfo {
    int32_t capabilities;   /* KV_LINK_DB_FILTER; off unless the link was asked for it */
    char homeCurrency[4];   /* company's home currency, NUL-terminated */
    char company[7];        /* company ID */
    char backend[12];       /* "sqlite" or "postgres" */
} KvLinkInfo;

KvStatus dbLinkInfo(KvLink link, KvLinkInfo* info);
/* The session and the backend's native handle of the link (sqlite3*, PGconn*). */
KvStatus dbLinkHandles(KvLink link, KvSession** session, void** native);
/* Current nesting depth of the link's transactions (0 = none). */
KvStatus dbTransactionState(KvLink link, int32_t* depth);

/* Nested transactions: txBegin gives the level's handle (its depth); commit and
   rollback take the innermost level's handle.  227 without an open level. */
KvStatus txBegin(KvLink link, int32_t* handle);
KvStatus txCommit(KvLink link, int32_t handle);
KvStatus txRollback(KvLink link, int32_t handle);

#ifdef __cplusplus
}
#endif
#endif
