// The status hooks that every step of a view passes its status through.  They
// answer the status unchanged; their one job is to make a failing step visible
// in the trace, tagged with the operation code or the step's tag.
#include "kestav/rv.h"
#include "trace.h"

namespace {

KvStatus passThrough(const char* kind, int32_t tag, KvStatus status) {
    if (status != KV_OK && kv::rv::traceOn()) {
        kv::rv::traceLine("%s %d status %d", kind, static_cast<int>(tag), static_cast<int>(status));
    }
    return status;
}

}  // namespace

extern "C" KvStatus statusByOp(int32_t op, KvStatus status) { return passThrough("op", op, status); }

extern "C" KvStatus statusByLink(int32_t tag, KvStatus status) {
    return passThrough("link step", tag, status);
}

extern "C" KvStatus statusByStep(int32_t tag, KvStatus status) {
    return passThrough("step", tag, status);
}
