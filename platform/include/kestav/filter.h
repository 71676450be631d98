/*
 * Filters: the platform's filter language (docs/filters.md), compiled against
 * the fields of a view, evaluated on records, and split into a part that the
 * database evaluates and a residual part.
 *
 * A filter is compiled through callbacks into the view that owns the fields:
 * names resolve to field numbers, values are read with the view's Get.  The
 * compiled filter keeps the view's callbacks and evaluates on whatever record
 * the view holds when filterMatch is called.
 *
 * Failures: a malformed filter answers KV_FILTER_SYNTAX, an unknown field
 * KV_FILTER_FIELD, a value that does not fit its field KV_FILTER_VALUE; the
 * calling thread's filterLastError() then says where and what was expected.
 */
#ifndef KESTAV_FILTER_H
#define KESTAV_FILTER_H

#include <stdint.h>

#include "status.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct KvFilter KvFilter;

/* How a filter reaches the fields of its view. */
typedef struct KvFilterFields {
    void* user;
    /* View field number of name (any letter case), 0 when the view has none. */
    int32_t (*fieldByName)(void* user, const char* name);
    /* Type, size and decimals of a field; nonzero when the field exists. */
    int (*fieldType)(void* user, int32_t field, int16_t* type, int16_t* size, int16_t* decimals);
    /* The field's value in the view's current record. */
    KvStatus (*fieldGet)(void* user, int32_t field, void* buf, int16_t size);
    /* Write a value into the view's current record (used by filterPrime). */
    KvStatus (*fieldPut)(void* user, int32_t field, const void* value, int16_t size);
    /* The stored column of a field: writes its name (NUL-terminated, at most
       10 characters) and answers nonzero when the database may evaluate terms
       on the field (it is stored and its stored value is what the view shows). */
    int (*fieldColumn)(void* user, int32_t field, char* column);
} KvFilterFields;

/* Compile text (null or blank = no condition).  fields is copied. */
KvStatus filterCompile(const char* text, const KvFilterFields* fields, KvFilter** out);
/* Where and why the last compile on this thread failed; "" after a success. */
const char* filterLastError(void);

/* Choose the key range for a key with segCount segments (view field numbers):
   the leading segments that the filter fixes by equality in its top-level AND.
   Answers KV_OK; the count is then filterKeyPrefix. */
KvStatus filterChooseRange(KvFilter* filter, const int32_t* segFields, int16_t segCount);
int16_t filterKeyPrefix(const KvFilter* filter);
/* Put the values of the range's fixed segments into the view's record. */
KvStatus filterPrime(KvFilter* filter);

/* Evaluate on the view's current record: KV_OK match, KV_FILTER_NO_MATCH not. */
KvStatus filterMatch(KvFilter* filter);

/* Split into the part the database can evaluate and the residual part, each as
   filter text (empty when none); free both with textFree. */
KvStatus filterSplit(const KvFilter* filter, char** databasePart, char** residualPart);

/* The compiled filter's own text, normalised (for traces and messages). */
const char* filterText(const KvFilter* filter);

void filterRelease(KvFilter* filter);

#ifdef __cplusplus
}
#endif
#endif
