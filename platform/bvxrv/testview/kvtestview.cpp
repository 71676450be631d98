// A view library for the runtime's tests only: exports rotoEntry and
// identifyEntry and answers a few operations on a one-record view, checking
// the call block conventions the runtime must keep.
//
// Fields: 1 NAME char 10 (blank until the first Fetch, then "FIRST"),
//         2 FLAGS i32 (open flags, -1 after a plain open), 3 LINK i32,
//         4 TABLES i32 (tables created so far in this process).
// Link 999 makes the open and the table creation fail.  Every answer carries
// junk in its high 16 bits, which the runtime must drop.
#include <cstdint>
#include <cstring>

#include "kestav/view.h"

namespace {

constexpr uint16_t kFailingLink = 999;

struct Instance {
    char name[10];
    int32_t flags;
    int32_t link;
    int fetched;  // records fetched since the last Browse
};

int32_t tablesCreated = 0;

int32_t answer(int16_t status) {
    return static_cast<int32_t>(0x5A5A0000u | static_cast<uint16_t>(status));
}

// Whether the block carries the session of a static operation the way the
// runtime promises: the session record in context and again in handle.
bool sessionGiven(const KvCallBlock* b) {
    return b->context != nullptr && b->handle == reinterpret_cast<intptr_t>(b->context);
}

int16_t open(KvCallBlock* b, bool withFlags) {
    if (!sessionGiven(b) || (withFlags && b->data != b->context)) return KV_INVALID_ARGUMENT;
    if (b->link == kFailingLink) return KV_MEMORY;
    auto* inst = new Instance{};
    std::memset(inst->name, ' ', sizeof inst->name);
    inst->flags = withFlags ? b->number : -1;
    inst->link = static_cast<int32_t>(b->link);
    b->instance = inst;
    return KV_OK;
}

int16_t get(const Instance* inst, KvCallBlock* b) {
    const void* src = nullptr;
    size_t size = 4;
    switch (b->number) {
        case 1: src = inst->name; size = sizeof inst->name; break;
        case 2: src = &inst->flags; break;
        case 3: src = &inst->link; break;
        case 4: src = &tablesCreated; break;
        default: return 1142;  // field number outside the view
    }
    if (b->handle < static_cast<intptr_t>(size)) return KV_BUFFER_TOO_SMALL;
    std::memcpy(b->data, src, size);
    return KV_OK;
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int32_t rotoEntry(KvCallBlock* b, int32_t size) {
    if (size != static_cast<int32_t>(sizeof(KvCallBlock))) return answer(KV_INVALID_ARGUMENT);
    auto* inst = static_cast<Instance*>(b->instance);
    switch (b->op) {
        case KV_OP_OPEN: return answer(open(b, false));
        case KV_OP_OPEN_FLAGS: return answer(open(b, true));
        case KV_OP_CLOSE: delete inst; return answer(KV_OK);
        case KV_OP_GET: return answer(get(inst, b));
        case KV_OP_BROWSE:
            if (b->data != nullptr || b->link != 1) return answer(KV_INVALID_ARGUMENT);
            inst->fetched = 0;
            return answer(KV_OK);
        case KV_OP_FETCH:
            if (inst->fetched++ > 0) return answer(KV_VIEW_STOPPED);
            std::memcpy(inst->name, "FIRST     ", sizeof inst->name);
            return answer(KV_OK);
        case KV_OP_CREATE_TABLES:
            if (!sessionGiven(b)) return answer(KV_INVALID_ARGUMENT);
            if (b->link == kFailingLink) return answer(KV_DB_ERROR);
            ++tablesCreated;
            return answer(KV_OK);
        case KV_OP_DROP_TABLES:
            if (!sessionGiven(b)) return answer(KV_INVALID_ARGUMENT);
            --tablesCreated;
            return answer(KV_OK);
        case KV_OP_RESERVED_10004: return answer(-5);  // an informational status
        default: return answer(KV_NOT_SUPPORTED);
    }
}

extern "C" __attribute__((visibility("default"))) int32_t identifyEntry(KvCallBlock* b, int32_t) {
    if (b->op != 2) return answer(KV_NOT_SUPPORTED);
    std::memcpy(reinterpret_cast<char*>(b->handle), "55A", 4);
    return answer(KV_OK);
}
