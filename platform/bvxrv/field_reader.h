// Reading one field of the first record of a view, for viewReadField of
// libbvxapi (which cannot bind views itself: the view manager lives here).
#ifndef KV_RV_FIELD_READER_H
#define KV_RV_FIELD_READER_H

#include <cstdint>

#include "kestav/session.h"

namespace kv::rv {

// Bind viewId, open an instance on link, browse without filter in ascending
// order, fetch the first record and Get field into buf (size bytes); then close
// the instance and release the view.  Nonzero when the value was read.
int readFirstRecordField(KvSession* session, KvLink link, const char* viewId, int32_t field, void* buf,
                         int32_t size);

}  // namespace kv::rv

#endif
