// The two exported entry points of a view library and the dispatch of
// operations, with observer registration and change notification.
//
// rotoEntry(block, size): one operation per call block.  For an operation on
// an instance the per-call state is saved and reset first and restored last,
// so that an observer or a composed view may call back into the instance.
// Observers get event 0 for every stored field whose bytes changed and event
// 2 for every field whose attribute word changed, after the operations that
// take before-images.
#include <cstdio>
#include <cstring>
#include <new>

#include "instance.h"
#include "kestav/decimal.h"

// extern "C" keeps the entry names unmangled, and default visibility exports them even when the
// library is built with hidden symbols.
#define KV_EXPORT extern "C" __attribute__((visibility("default")))

namespace kv::vt {
namespace {

// The caller's session while a static operation runs.
KvSession* g_staticSession = nullptr;

bool isStatic(int32_t op) {
    // These operations run without an instance: dispatch gets a null instance, and the session
    // comes from the block.
    return op == KV_OP_OPEN || op == KV_OP_OPEN_FLAGS || op == KV_OP_COMPOSED_IDS ||
           op == KV_OP_RIGHTS || op == KV_OP_CREATE_TABLES || op == KV_OP_DROP_TABLES;
}

// Which before-image an operation takes when the instance has observers.
enum class Image { None, RecordAndAttributes, AttributesOnly };

Image imageFor(int32_t op) {
    // Operations that may change stored bytes get a full record image. Those that reposition or
    // reset the record get only an attribute image. All others raise no change events.
    switch (op) {
        case KV_OP_PUT: case KV_OP_INSERT: case KV_OP_UPDATE: case KV_OP_PUT_LIST:
        case KV_OP_PROCESS:
            return Image::RecordAndAttributes;
        case KV_OP_INIT: case KV_OP_READ: case KV_OP_FETCH: case KV_OP_ORDER: case KV_OP_CANCEL:
        case KV_OP_FETCH_LOCK: case KV_OP_READ_LOCK: case KV_OP_RESERVED_10004:
        case KV_OP_FILTER_FETCH: case KV_OP_FILTER_SELECT: case KV_OP_REVISION_CANCEL:
        case KV_OP_RECORD_CLEAR: case KV_OP_RECORD_GENERATE:
            return Image::AttributesOnly;
        default:
            return Image::None;
    }
}

void takeImage(Instance* inst, Image image) {
    const int n = fieldCount(inst);
    if (image == Image::RecordAndAttributes && inst->record)
        std::memcpy(inst->before, inst->record, inst->recordLength);
    // Attribute words are indexed from 0 to n, since fields are numbered from 1, so n + 1 words
    // are saved.
    std::memcpy(inst->savedAttributes, inst->attributes, sizeof(uint32_t) * (n + 1));
}

KvStatus notifyChanges(Instance* inst, Image image) {
    KvStatus status = 0;
    const int n = fieldCount(inst);
    if (image == Image::RecordAndAttributes && inst->record) {
        for (int f = 1; f <= n; ++f) {
            const ViewField& vf = schema(inst).viewFields[f];
            // Fields without a table column and fields whose attribute word carries kAttrBlocked
            // are not compared.
            if (vf.table < 0 || (inst->attributes[f] & kAttrBlocked)) continue;
            const KvFieldEntry& e = tableField(inst, f);
            if (std::memcmp(inst->record + e.offset, inst->before + e.offset, e.size) != 0) {
                merge(status, raiseEvent(inst, 0, f, e.size));
                if (stops(status)) return status;
            }
        }
    }
    for (int f = 1; f <= n; ++f) {
        // Bit 0 is shifted out before comparing, so 0x5 against 0x4 raises no event while 0x6
        // against 0x4 does.
        if ((inst->attributes[f] >> 1) != (inst->savedAttributes[f] >> 1)) {
            merge(status, raiseEvent(inst, 2, f, inst->attributes[f]));
            if (stops(status)) return status;
        }
    }
    return status;
}

KvStatus dispatch(Instance* inst, KvCallBlock* b, int32_t size) {
    switch (b->op) {
        /* Open: handle = session, link, context = session record. */
        case KV_OP_OPEN: return opOpen(b, size, false);
        /* Open with flags: data = session record, number = flags, extra bytes behind the block. */
        case KV_OP_OPEN_FLAGS: return opOpen(b, size, true);
        case KV_OP_CLOSE: return opClose(inst);
        /* Composed view IDs: data = 7-byte IDs out (or null), data2 = i16 count / bytes needed. */
        case KV_OP_COMPOSED_IDS: return opComposedIds(b);
        case KV_OP_COMPOSE: return opCompose(inst, b);
        case KV_OP_FIELD_COUNT: return opFieldCount(inst, b);
        case KV_OP_FIELD_BY_POSITION: return opFieldByPosition(inst, b);
        case KV_OP_FIELD_ATTRIBUTES: return opFieldAttributes(inst, b);
        case KV_OP_FIELD_TYPE: return opFieldType(inst, b);
        case KV_OP_GET: return opGet(inst, b);
        case KV_OP_PUT: return opPut(inst, b);
        case KV_OP_VERIFY: return opVerify(inst);
        case KV_OP_EXISTS: return opExists(inst, b);
        case KV_OP_DIRTY: return opDirty(inst, b);
        case KV_OP_INIT: return opInit(inst, KV_OP_INIT);
        case KV_OP_READ: return opRead(inst, false);
        case KV_OP_READ_LOCK: return opRead(inst, true);
        case KV_OP_INSERT: return opInsert(inst);
        case KV_OP_UPDATE: return opUpdate(inst);
        case KV_OP_DELETE: return opDelete(inst);
        /* Browse: data = filter text, link = ascending. */
        case KV_OP_BROWSE:
            return opBrowse(inst, static_cast<const char*>(b->data), b->link != 0, false);
        case KV_OP_FETCH: return opFetch(inst, false, false);
        case KV_OP_FETCH_LOCK: return opFetch(inst, true, false);
        case KV_OP_RIGHTS: return opRightsStatic(b);
        case KV_OP_ORDER: return opOrder(inst, static_cast<int32_t>(b->handle));
        case KV_OP_KEY_COUNT: return opKeyCount(inst, b);
        case KV_OP_KEY_DESCRIPTION: return opKeyDescription(inst, b);
        case KV_OP_FIELD_DESCRIPTION: return opFieldDescription(inst, b);
        case KV_OP_POST: return opPost(inst, 1);
        case KV_OP_CANCEL: return opCancel(inst, 1, KV_OP_CANCEL);
        case KV_OP_PRESENTATION: return opPresentation(inst, b);
        case KV_OP_CREATE_TABLES: return opCreateTables(b);
        case KV_OP_GET_LIST: return opGetList(inst, b);
        case KV_OP_PUT_LIST: return opPutList(inst, b);
        case KV_OP_PROCESS: return opProcess(inst);
        case KV_OP_DROP_TABLES: return opDropTables(b);
        case KV_OP_UNLOCK: return opUnlock(inst);
        case KV_OP_NOTIFY: return opNotify(inst, b);
        case KV_OP_INSTANCE_RIGHTS: return opInstanceRights(inst, b);
        case KV_OP_CLASS_CHAIN: return opClassChain(inst, b);
        case KV_OP_RESERVED_10004: return 0;
        case KV_OP_FILTER_DELETE: return opFilterDelete(inst, b);
        /* FilterFetch: number = lock flag. */
        case KV_OP_FILTER_FETCH: return opFetch(inst, b->number != 0, true);
        case KV_OP_FILTER_SELECT: return opFilterSelect(inst, b);
        case KV_OP_FILTER_COUNT: return opFilterCount(inst, b);
        case KV_OP_REVISION_CANCEL:
            return opCancel(inst, static_cast<int32_t>(b->handle), KV_OP_REVISION_CANCEL);
        case KV_OP_REVISION_POST: return opPost(inst, static_cast<int32_t>(b->handle));
        case KV_OP_RESERVED_10102: return KV_NOT_SUPPORTED;
        case KV_OP_REVISION_EXISTS: return opRevisionExists(inst, b);
        case KV_OP_REVISION_UNPOSTED: return opRevisionUnposted(inst, b);
        case KV_OP_TABLE_HANDLES: return opTableHandles(inst, b);
        case KV_OP_TABLE_EMPTY: return opTableEmpty(inst);
        case KV_OP_RECORD_CLEAR: return opInit(inst, KV_OP_RECORD_CLEAR);
        case KV_OP_RECORD_GENERATE: return opInit(inst, KV_OP_RECORD_GENERATE);
        case KV_OP_FIELD_EXISTS_DESC: return opFieldExistsDesc(inst, b);
        case KV_OP_FIELD_EXISTS: return opFieldExists(inst, b);
        default: {
            char code[16];
            std::snprintf(code, sizeof code, "%d", b->op);
            return raiseViewMessage(inst, 31010, reinterpret_cast<uintptr_t>(code), 0,
                                    KV_NOT_SUPPORTED);
        }
    }
}

// identifyEntry's version: template 1370 = 0x55A; the first two hexadecimal
// digits as "0".."9", the last as digit + 55 (10 -> 'A').
void templateVersion(char* out) {
    const int t = 1370;
    out[0] = static_cast<char>(((t >> 8) & 0xF) + 48);
    out[1] = static_cast<char>(((t >> 4) & 0xF) + 48);
    out[2] = static_cast<char>((t & 0xF) + 55);
    out[3] = 0;
}

}  // namespace

KvSession* sessionOf(Instance* inst) {
    if (inst && inst->session) return inst->session;
    return g_staticSession;
}

KvStatus raiseEvent(Instance* inst, int32_t event, intptr_t arg1, intptr_t arg2) {
    KvStatus status = 0;
    const int32_t op = inst->call.block ? inst->call.block->op : 0;
    // Every observer is called even after one returns a stopping status. Each result is mapped for
    // the operation in progress and merged.
    for (ObserverNode* n = inst->observersHead; n;) {
        ObserverNode* next = n->next;  // an observer may unregister itself
        KvStatus s = n->callback(n->user, event, inst->viewToken, arg1, arg2, inst->session,
                                 inst->session);
        merge(status, statusByOp(op, s));
        n = next;
    }
    return status;
}

KvStatus opNotify(Instance* inst, KvCallBlock* b) {
    // The low two bits select the action: 0 registers, 1 unregisters, 2 and 3 do nothing and
    // succeed. The remaining bits are stored with the node.
    const int mode = b->number & 3;
    auto callback = reinterpret_cast<KvObserver>(b->data);
    if (mode == 0) {
        auto* node = new (std::nothrow) ObserverNode{nullptr, callback, b->data2, b->number & ~3, inst};
        if (!node)
            return raiseViewMessage(inst, 31003, 21019, 0, KV_MEMORY);
        // Appending at the tail keeps observers called in registration order; the same callback
        // and user may be registered more than once.
        if (inst->observersTail) inst->observersTail->next = node;
        else inst->observersHead = node;
        inst->observersTail = node;
        return 0;
    }
    if (mode == 1) {
        ObserverNode* prev = nullptr;
        for (ObserverNode* n = inst->observersHead; n; prev = n, n = n->next) {
            // Only the first node matching both callback and user pointer is removed; a pair that
            // is not found is ignored.
            if (n->callback == callback && n->user == b->data2) {
                if (prev) prev->next = n->next;
                else inst->observersHead = n->next;
                if (inst->observersTail == n) inst->observersTail = prev;
                delete n;
                break;
            }
        }
    }
    return 0;
}

void removeObservers(Instance* inst) {
    for (ObserverNode* n = inst->observersHead; n;) {
        ObserverNode* next = n->next;
        delete n;
        n = next;
    }
    // Head and tail are cleared so that later registration starts a fresh list.
    inst->observersHead = inst->observersTail = nullptr;
}

}  // namespace kv::vt

using namespace kv::vt;

KV_EXPORT int32_t rotoEntry(KvCallBlock* block, int32_t size) {
    if (!block) return KV_INVALID_ARGUMENT;
    const int32_t op = block->op;
    KvStatus status = 0;
    if (isStatic(op)) {
        // Open-with-flags passes the session record in data; the other static operations pass it
        // in context.
        g_staticSession = static_cast<KvSession*>(op == KV_OP_OPEN_FLAGS ? block->data : block->context);
        status = statusByOp(op, dispatch(nullptr, block, size));
        status = statusByOp(op, status);
        g_staticSession = nullptr;
        // Statuses are returned truncated to 16 bits.
        return static_cast<uint16_t>(status);
    }
    auto* inst = static_cast<Instance*>(block->instance);
    if (!inst) return static_cast<uint16_t>(KV_INVALID_ARGUMENT);
    // The caller's per-call state is saved here and restored at the end, so a nested call from an
    // observer or a composed view leaves the outer call's block and flags intact.
    const CallState saved = inst->call;
    inst->call.messageRaised = 0;
    inst->call.pendingError = 0;
    inst->call.valueChanged = false;
    inst->call.block = block;
    inst->call.blockSize = size;

    // Close skips images, because the instance no longer exists after dispatch.
    const bool observed = inst->observersHead != nullptr && op != KV_OP_CLOSE;
    const Image image = observed ? imageFor(op) : Image::None;
    if (image != Image::None) takeImage(inst, image);

    status = statusByOp(op, dispatch(inst, block, size));
    if (op == KV_OP_CLOSE) return static_cast<uint16_t>(statusByOp(op, status));  // instance is gone

    // Notification runs only if observers remain after the operation, since one may have
    // unregistered during it.
    if (image != Image::None && inst->observersHead) merge(status, notifyChanges(inst, image));
    status = statusByOp(op, status);

    inst->call = saved;
    return static_cast<uint16_t>(status);
}

KV_EXPORT int32_t identifyEntry(KvCallBlock* block, int32_t /*size*/) {
    if (!block) return KV_INVALID_ARGUMENT;
    const ViewDefinition& def = kViewDefinition;
    auto* session = static_cast<KvSession*>(block->context);
    switch (block->op) {
        case 1:
        case 2: {
            // Ops 1 and 2 write the 4-byte version string into the handle buffer; op 1 also writes
            // a fixed date value into data when given.
            char* out = reinterpret_cast<char*>(block->handle);
            if (!out) return KV_INVALID_ARGUMENT;
            templateVersion(out);
            if (block->op == 1 && block->data) dateFromNumber(20080402, block->data);
            return 0;
        }
        case 4: {
            char* out = reinterpret_cast<char*>(block->handle);
            // number is the capacity of the output buffer.
            if (!out || block->number <= 0) return KV_BUFFER_TOO_SMALL;
            moduleString(session, def.app, def.descriptionString, out, block->number);
            return 0;
        }
        case 5:
            if (!block->data) return KV_INVALID_ARGUMENT;
            *static_cast<int16_t*>(block->data) = def.variant == Variant::Process ? 0 : 1;
            return 0;
        case 6: {
            // A Process variant has no schema name to return and needs only a non-negative size.
            // Others need 8 bytes and receive the schema header name unterminated.
            if (def.variant == Variant::Process) return block->number < 0 ? KV_BUFFER_TOO_SMALL : 0;
            if (block->number < 8) return KV_BUFFER_TOO_SMALL;
            char* out = reinterpret_cast<char*>(block->handle);
            if (!out) return KV_INVALID_ARGUMENT;
            std::memcpy(out, def.schema->header.name, 8);
            return 0;
        }
        default:
            return KV_NOT_SUPPORTED;
    }
}
