// viewReadField, forwarded to the reader that libbvxrv registers.
#include "site/view_reader.h"

#include <atomic>

#include "site/session_state.h"

namespace {
// One process-wide reader; atomic so registration and calls from other threads each see a whole
// pointer.
std::atomic<KvViewFieldReader> registeredReader{nullptr};
}

extern "C" void kvSetViewFieldReader(KvViewFieldReader reader) { registeredReader.store(reader); }

extern "C" int viewReadField(KvSession* session, KvLink link, const char* viewId, int32_t field,
                             void* buf, int32_t size) {
    // Loaded once, so the null check and the call use the same reader even if it is replaced
    // meanwhile.
    KvViewFieldReader reader = registeredReader.load();
    if (!reader || !viewId || !buf || size <= 0) return 0;
    return kv::site::guarded<int>(0, [&] { return reader(session, link, viewId, field, buf, size); });
}
