// The hook through which viewReadField reaches the view manager: libbvxapi
// cannot open views itself, so libbvxrv registers its reader when it is
// loaded.  Until one is registered viewReadField answers 0 (nothing read).
#ifndef KV_SITE_VIEW_READER_H
#define KV_SITE_VIEW_READER_H

#include <stdint.h>

#include "kestav/session.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Same arguments and answer as viewReadField. */
typedef int (*KvViewFieldReader)(KvSession* session, KvLink link, const char* viewId,
                                 int32_t field, void* buf, int32_t size);

/* Registers the reader (null removes it). */
void kvSetViewFieldReader(KvViewFieldReader reader);

#ifdef __cplusplus
}
#endif
#endif
