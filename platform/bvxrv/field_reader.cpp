// The field reader behind viewReadField: registered with libbvxapi when
// libbvxrv is loaded, since only the view manager can open another view.
#include "field_reader.h"

#include "kestav/rv.h"
#include "site/view_reader.h"

namespace kv::rv {
namespace {

// One operation on the open instance, through viewOp like every other call
// between views.
KvStatus instanceOp(KvRotoEntry routine, void* instance, KvCallBlock block) {
    block.instance = instance;
    return viewOp(routine, &block);
}

// Browse, Fetch and Get on an open instance; true when the value was read.
bool readOpen(KvRotoEntry routine, void* instance, int32_t field, void* buf, int32_t size) {
    KvCallBlock browse{};
    browse.op = KV_OP_BROWSE;
    browse.data = nullptr;  // no filter
    browse.link = 1;        // ascending
    if (kvStatusStops(instanceOp(routine, instance, browse))) return false;

    KvCallBlock fetch{};
    fetch.op = KV_OP_FETCH;
    if (kvStatusStops(instanceOp(routine, instance, fetch))) return false;  // no record at all

    KvCallBlock get{};
    get.op = KV_OP_GET;
    get.number = field;
    get.data = buf;
    get.handle = size;
    return !kvStatusStops(instanceOp(routine, instance, get));
}

}  // namespace

int readFirstRecordField(KvSession* session, KvLink link, const char* viewId, int32_t field, void* buf,
                         int32_t size) {
    if (viewId == nullptr || buf == nullptr || size <= 0) return 0;
    // The application of a view is the first two characters of its ID ("LX0150").
    char app[3] = {viewId[0], viewId[0] != '\0' ? viewId[1] : '\0', '\0'};
    KvBoundView* view = viewBind(viewId, app);
    if (view == nullptr) return 0;

    void* instance = nullptr;
    bool read = false;
    if (!kvStatusStops(viewOpen(view, session, link, -1, &instance)) && instance != nullptr) {
        read = readOpen(viewRoto(view), instance, field, buf, size);
        viewCloseInstance(view, instance);
    }
    viewRelease(view);
    return read ? 1 : 0;
}

}  // namespace kv::rv

namespace {

int readerEntry(KvSession* session, KvLink link, const char* viewId, int32_t field, void* buf,
                int32_t size) {
    try {
        return kv::rv::readFirstRecordField(session, link, viewId, field, buf, size);
    } catch (...) {
        return 0;  // C boundary: an unexpected failure reads as "not read"
    }
}

// Runs when libbvxrv is loaded; libbvxapi, which it depends on, is set up first.
[[maybe_unused]] const bool readerRegistered = (kvSetViewFieldReader(&readerEntry), true);

}  // namespace
