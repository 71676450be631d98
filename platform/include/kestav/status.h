/*
 * Status words shared by the platform routines and the views.
 *
 * Every routine answers a signed 16-bit status.  0 is success, 10 a warning
 * that never stops an operation, a negative value is informational.  32766
 * means "nothing further" and counts as success.  Any other positive value
 * stops the operation that received it (see kvStatusStops).
 */
#ifndef KESTAV_STATUS_H
#define KESTAV_STATUS_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef int16_t KvStatus;

enum {
    KV_OK = 0,
    KV_WARNING = 10,
    KV_FILTER_NO_MATCH = 20,       /* record does not satisfy the filter */
    KV_FILTER_NO_MATCH_END = 22,   /* no match, and no later record can match */
    KV_VIEW_NOT_BOUND = 101,       /* a view library could not be bound */
    KV_COMPOSE_MISMATCH = 102,
    KV_NOT_SUPPORTED = 103,
    KV_DUPLICATE_KEY = 104,        /* insert refused: a record with this key exists */
    KV_BAD_HANDLE = 105,           /* unknown link, table or set handle */
    KV_LOCKED = 106,               /* record locked by another session */
    KV_DB_ERROR = 107,             /* database failure; dbLastError tells more */
    KV_TABLE_MISSING = 108,        /* table does not exist */
    KV_CHANGESET_ATTACHED = 109,   /* platform error: operation refused while a change set is attached */
    KV_INVALID_ARGUMENT = 110,
    KV_TABLE_EXISTS = 111,
    KV_DEFINITION_MISMATCH = 112,  /* stored table does not match the definition */
    KV_TX_TOO_DEEP = 114,          /* more than 10 nested transactions */
    KV_NOT_FOUND = 119,
    KV_END_OF_RANGE = 121,
    KV_CHANGED_BY_OTHER = 122,     /* record changed by another user since it was read */
    KV_RECONCILE_CONFLICT = 123,   /* both users changed the same field differently */
    KV_NO_RIGHT = 124,             /* security refused the request */
    KV_FILTER_SYNTAX = 125,        /* malformed filter text */
    KV_FILTER_FIELD = 126,         /* filter names an unknown field */
    KV_FILTER_VALUE = 127,         /* filter value does not fit the field */
    KV_NO_TRANSACTION = 227,       /* commit or rollback without an open level */
    KV_VIEW_STOPPED = 1,           /* "no further record" answers of a view's Fetch */
    KV_BROWSE_END = 1020,
    KV_BROWSE_RESTART = 1021,
    KV_OVERFLOW = 130,             /* decimal result does not fit the receiving size */
    KV_DIVIDE_BY_ZERO = 131,
    KV_BAD_VALUE = 132,            /* not a valid date, time or decimal */
    KV_MEMORY = 1080,
    KV_BUFFER_TOO_SMALL = 1081,
    KV_NO_MORE_RECORDS = 32764,    /* platform browse routines: no more records */
    KV_NOTHING_FURTHER = 32766
};

/* True when the status stops an operation: greater than 0 and not a warning. */
static inline int kvStatusStops(KvStatus s) { return s > 0 && s != KV_WARNING && s != KV_NOTHING_FURTHER; }

#ifdef __cplusplus
}
#endif
#endif
