/*
 * The view boundary: the call block that the view manager hands to a view
 * library's rotoEntry, the two exported entry points, the operation codes,
 * and the table definition records from which tables are made.
 *
 * Conventions
 *   - A view library exports exactly rotoEntry and identifyEntry.  Both take
 *     a call block and the block's total size in bytes; rotoEntry answers a
 *     32-bit value whose low 16 bits are the (signed) status.
 *   - The block's size on this platform is sizeof(KvCallBlock).  The extended
 *     open (op -10000) reads the bytes behind the block as extra instance
 *     data: their count is size - sizeof(KvCallBlock).
 *   - Table definition records are byte layouts with fixed sizes (24-byte
 *     header, 18-byte field entries, variable key entries); they are declared
 *     packed so that the stored definition and the constant tables agree.
 */
#ifndef KESTAV_VIEW_H
#define KESTAV_VIEW_H

#include <stddef.h>
#include <stdint.h>

#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- call block ---------------------------------------------------------- */

typedef struct KvCallBlock {
    int32_t op;        /* operation code (KvOp) */
    void* instance;    /* view instance: written by the opens, read by the rest */
    int32_t number;    /* field number, key number, count, flags or mode */
    intptr_t handle;   /* session handle, filter text, order, other instance ... */
    uint32_t link;     /* database link handle (low 16 bits) or a Boolean */
    void* data;        /* main buffer of the operation */
    void* data2;       /* second buffer */
    void* data3;       /* third buffer */
    void* context;     /* caller's session record (KvSession*), for ops without instance */
} KvCallBlock;

typedef int32_t (*KvRotoEntry)(KvCallBlock* block, int32_t size);
typedef int32_t (*KvIdentifyEntry)(KvCallBlock* block, int32_t size);

/* Operation codes of rotoEntry. */
enum KvOp {
    KV_OP_OPEN = 0,
    KV_OP_CLOSE = 1,
    KV_OP_COMPOSED_IDS = 2,
    KV_OP_COMPOSE = 3,
    KV_OP_FIELD_COUNT = 4,
    KV_OP_FIELD_BY_POSITION = 5,
    KV_OP_FIELD_ATTRIBUTES = 6,
    KV_OP_FIELD_TYPE = 7,
    KV_OP_GET = 8,
    KV_OP_PUT = 9,
    KV_OP_VERIFY = 10,
    KV_OP_EXISTS = 11,
    KV_OP_DIRTY = 12,
    KV_OP_INIT = 13,
    KV_OP_READ = 14,
    KV_OP_INSERT = 15,
    KV_OP_UPDATE = 16,
    KV_OP_DELETE = 17,
    KV_OP_BROWSE = 18,
    KV_OP_FETCH = 19,
    KV_OP_RIGHTS = 20,
    KV_OP_ORDER = 21,
    KV_OP_KEY_COUNT = 22,
    KV_OP_KEY_DESCRIPTION = 23,
    KV_OP_FIELD_DESCRIPTION = 24,
    KV_OP_POST = 25,
    KV_OP_CANCEL = 26,
    KV_OP_PRESENTATION = 27,
    KV_OP_CREATE_TABLES = 28,
    KV_OP_GET_LIST = 29,
    KV_OP_PUT_LIST = 30,
    KV_OP_PROCESS = 31,
    KV_OP_DROP_TABLES = 32,
    KV_OP_FETCH_LOCK = 33,
    KV_OP_READ_LOCK = 34,
    KV_OP_UNLOCK = 35,
    KV_OP_OPEN_FLAGS = -10000,
    KV_OP_NOTIFY = -10001,
    KV_OP_INSTANCE_RIGHTS = -10002,
    KV_OP_CLASS_CHAIN = -10003,
    KV_OP_RESERVED_10004 = -10004,
    KV_OP_FILTER_DELETE = -10050,
    KV_OP_FILTER_FETCH = -10051,
    KV_OP_FILTER_SELECT = -10052,
    KV_OP_FILTER_COUNT = -10053,
    KV_OP_REVISION_CANCEL = -10100,
    KV_OP_REVISION_POST = -10101,
    KV_OP_RESERVED_10102 = -10102,
    KV_OP_REVISION_EXISTS = -10103,
    KV_OP_REVISION_UNPOSTED = -10104,
    KV_OP_TABLE_HANDLES = -10149,
    KV_OP_TABLE_EMPTY = -10150,
    KV_OP_RECORD_CLEAR = -10200,
    KV_OP_RECORD_GENERATE = -10201,
    KV_OP_FIELD_EXISTS_DESC = -10250,
    KV_OP_FIELD_EXISTS = -10251
};

/* Observer callback registered with KV_OP_NOTIFY:
   callback(user data, event, view token, argument 1, argument 2, session, session). */
typedef int16_t (*KvObserver)(void* user, int32_t event, int32_t viewToken, intptr_t arg1,
                              intptr_t arg2, void* session, void* session2);

/* ---- field types ---------------------------------------------------------- */

enum KvFieldType {
    KV_TYPE_CHAR = 1,     /* fixed characters, space padded */
    KV_TYPE_UNSIGNED = 2, /* unsigned integer of 1, 2 or 4 bytes, little endian */
    KV_TYPE_DATE = 3,     /* 5-byte packed decimal yyyymmdd, 0 = no date */
    KV_TYPE_TIME = 4,     /* 5-byte packed decimal hhmmsscc (cc = hundredths) */
    KV_TYPE_REAL = 5,     /* 8-byte IEEE double */
    KV_TYPE_DECIMAL = 6,  /* packed decimal with sign, 1..10 bytes, 0..7 decimals */
    KV_TYPE_INT16 = 7,    /* signed 16-bit, native byte order */
    KV_TYPE_INT32 = 8,    /* signed 32-bit, native byte order */
    KV_TYPE_BOOL = 9      /* 16-bit Boolean */
};

/* ---- table definition records ---------------------------------------------- */

#pragma pack(push, 1)

/* Table header, 24 bytes. */
typedef struct KvTableHeader {
    char name[8];            /* table name, space padded ("LXFBD   ") */
    uint16_t recordLength;   /* bytes per record */
    uint16_t fieldCount;     /* number of table field entries */
    uint16_t keyCount;       /* number of table keys */
    uint16_t kind;           /* 1 data table, 2 process view's table (never stored) */
    uint16_t segmentCount;   /* total number of key segments over all keys */
    uint8_t reserved[6];
} KvTableHeader;

/* Table field entry, 18 bytes, one per table field in record order. */
typedef struct KvFieldEntry {
    char name[10];      /* field name, space padded */
    uint16_t offset;    /* offset in the record */
    uint16_t size;      /* bytes */
    uint16_t type;      /* KvFieldType */
    uint16_t decimals;  /* decimals of a type-6 field */
} KvFieldEntry;

#pragma pack(pop)

/* Table key entries follow one another as u16 words:
     flags, segmentCount, segmentCount indexes into the field entries (0-based).
   KvKeyWords walks them: the n-th key starts where the previous one ends. */
static inline const uint16_t* kvKeyNext(const uint16_t* key) { return key + 2 + key[1]; }

#ifdef __cplusplus
static_assert(sizeof(KvTableHeader) == 24, "table header is 24 bytes");
static_assert(sizeof(KvFieldEntry) == 18, "field entry is 18 bytes");
#endif

/* What the platform stores about a table, as dbTableInfo answers it. */
typedef struct KvTableInfo {
    char name[9];            /* stored name, NUL-terminated, trailing blanks removed */
    uint16_t recordLength;
    uint16_t fieldCount;
    uint16_t keyCount;
    uint16_t segmentCount;
} KvTableInfo;

#ifdef __cplusplus
}
#endif
#endif
