// Calls into view libraries: one operation of another view's instance
// (viewOp) and the opens, close and static table operations of a bound view.
// Every call goes through callView, so each one shows in the trace.
#include <cstdint>
#include <new>

#include "kestav/rv.h"
#include "trace.h"
#include "view_manager.h"

namespace {

// Call routine with block and turn its 32-bit answer into the status: the low
// 16 bits, signed.  A view never throws; should one do so anyway the exception
// stops here, at the C boundary, as a stopping status.
KvStatus callView(KvRotoEntry routine, KvCallBlock* block) {
    KvStatus status;
    try {
        const int32_t answer = routine(block, static_cast<int32_t>(sizeof(KvCallBlock)));
        status = static_cast<KvStatus>(static_cast<uint16_t>(static_cast<uint32_t>(answer) & 0xFFFFu));
    } catch (const std::bad_alloc&) {
        status = KV_MEMORY;
    } catch (...) {
        status = KV_NOT_SUPPORTED;
    }
    if (kv::rv::traceOn()) {
        try {
            const std::string id = kv::rv::viewIdOfRoutine(routine);
            kv::rv::traceLine("call %s op %d -> %d", id.empty() ? "(view)" : id.c_str(),
                              static_cast<int>(block->op), static_cast<int>(status));
        } catch (...) {
            // The trace is a diagnostic; failing to write it never changes the answer.
        }
    }
    return status;
}

// A call block for a static operation of a bound view: session in handle and
// context, the link in link.
KvCallBlock staticBlock(int32_t op, KvSession* session, KvLink link) {
    KvCallBlock block{};
    block.op = op;
    block.handle = reinterpret_cast<intptr_t>(session);
    block.link = link;
    block.context = session;
    return block;
}

}  // namespace

extern "C" KvStatus viewOp(KvRotoEntry routine, KvCallBlock* block) {
    if (routine == nullptr || block == nullptr) return KV_INVALID_ARGUMENT;
    return callView(routine, block);
}

extern "C" KvStatus viewOpen(KvBoundView* view, KvSession* session, KvLink link, int32_t flags,
                             void** instance) {
    if (instance != nullptr) *instance = nullptr;
    if (view == nullptr) return KV_VIEW_NOT_BOUND;
    if (instance == nullptr) return KV_INVALID_ARGUMENT;

    // Op 0 is the plain open; flags >= 0 ask for the open with flags, which
    // carries the session record in data as well.
    KvCallBlock block = staticBlock(flags >= 0 ? KV_OP_OPEN_FLAGS : KV_OP_OPEN, session, link);
    if (flags >= 0) {
        block.data = session;
        block.number = flags;
    }
    const KvStatus status = callView(viewRoto(view), &block);
    // A failed open writes no instance; a view that wrote one anyway still
    // owns it, so it is not handed out.
    if (!kvStatusStops(status)) *instance = block.instance;
    return status;
}

extern "C" KvStatus viewCloseInstance(KvBoundView* view, void* instance) {
    if (view == nullptr) return KV_VIEW_NOT_BOUND;
    if (instance == nullptr) return KV_INVALID_ARGUMENT;
    KvCallBlock block{};
    block.op = KV_OP_CLOSE;
    block.instance = instance;
    return callView(viewRoto(view), &block);
}

extern "C" KvStatus viewCreateTables(KvBoundView* view, KvSession* session, KvLink link) {
    if (view == nullptr) return KV_VIEW_NOT_BOUND;
    KvCallBlock block = staticBlock(KV_OP_CREATE_TABLES, session, link);
    return callView(viewRoto(view), &block);
}

extern "C" KvStatus viewDropTables(KvBoundView* view, KvSession* session, KvLink link) {
    if (view == nullptr) return KV_VIEW_NOT_BOUND;
    KvCallBlock block = staticBlock(KV_OP_DROP_TABLES, session, link);
    return callView(viewRoto(view), &block);
}
