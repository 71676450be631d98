// Change-set (revision) operations: Post, Cancel, RevisionExists,
// RevisionUnposted and the switch of the change-set mode.
//
// Only level 1 exists.  In a view without change sets Post raises its events
// and writes nothing, and Cancel only restores the parent's key and clears the
// record; the cascade to a child runs in both.
#include <cstring>

#include "instance.h"

namespace kv::vt {

KvStatus opPost(Instance* inst, int32_t level) {
    KvStatus status = raiseEvent(inst, 22, level, 0);
    if (stops(status)) return status;
    if (!inst->revisions || !inst->changeSet || level != 1) {
        merge(status, raiseEvent(inst, 20, level, 0));
        return status;
    }
    if (csHasChanges(inst->changeSet)) {
        KvStatus s = txPush(inst);
        if (!stops(s)) {
            KvStatus w = csPost(inst->changeSet);
            if (stops(w)) s = raiseChangeSetError(inst, w);
            KvStatus end = txPop(inst, !stops(s));
            if (!stops(s)) merge(s, end);
        }
        if (stops(s)) {
            raiseEvent(inst, 21, level, 1);
            return s;
        }
    }
    merge(status, raiseEvent(inst, 20, level, 0));
    inst->mustRestart = true;
    return status;
}

KvStatus opCancel(Instance* inst, int32_t level, int32_t op) {
    KvStatus status = 0;
    if (inst->changeSet && level == 1) csDiscard(inst->changeSet);
    if (inst->def->schema) {
        initFieldValues(inst);
        merge(status, copyInheritedSegments(inst));
    }
    merge(status, raiseEvent(inst, 21, level, 1));
    if (inst->def->schema) {
        if (inst->def->hooks.defaults) merge(status, statusByOp(op, inst->def->hooks.defaults(inst)));
        if (inst->def->hooks.recalc) merge(status, statusByOp(op, inst->def->hooks.recalc(inst)));
    }
    clearChangedBits(inst);
    inst->dirty = inst->recordRead = inst->positioned = inst->verified = false;
    inst->mustRestart = true;
    inst->restartMode = 0;
    if (childSlot(inst) >= 0) merge(status, childCall(inst, KV_OP_CANCEL));
    return status;
}

KvStatus opRevisionExists(Instance* inst, KvCallBlock* b) {
    const int32_t level = static_cast<int32_t>(b->handle);
    const int has = inst->revisions && inst->changeSet && level == 1 && csHasChanges(inst->changeSet);
    if (b->data) *static_cast<int32_t*>(b->data) = has ? 1 : 0;
    return 0;
}

// RevisionUnposted: data2 receives the number of pending entries (i32); when
// data is given, up to `number` entries are copied into it, each an i32 kind
// (1 inserted, 2 updated, 3 deleted) followed by the record; `handle` is the
// size of data in bytes.
KvStatus opRevisionUnposted(Instance* inst, KvCallBlock* b) {
    struct Walk {
        Instance* inst;
        unsigned char* out;
        size_t room;
        int32_t max;
        int32_t count;
    } w{inst, static_cast<unsigned char*>(b->data), static_cast<size_t>(b->handle > 0 ? b->handle : 0), b->number, 0};
    if (inst->revisions && inst->changeSet) {
        KvStatus s = csList(
            inst->changeSet,
            [](void* user, int32_t kind, const void* record) -> KvStatus {
                auto* walk = static_cast<Walk*>(user);
                const size_t need = sizeof(int32_t) + walk->inst->recordLength;
                if (walk->out && walk->count < walk->max && walk->room >= need) {
                    std::memcpy(walk->out, &kind, sizeof kind);
                    std::memcpy(walk->out + sizeof kind, record, walk->inst->recordLength);
                    walk->out += need;
                    walk->room -= need;
                }
                ++walk->count;
                return 0;
            },
            &w);
        if (stops(s)) return raiseChangeSetError(inst, s);
    }
    if (b->data2) *static_cast<int32_t*>(b->data2) = w.count;
    return 0;
}

void setRevisions(Instance* inst, bool on) {
    if (inst->def->variant != Variant::Revisions || inst->dbFilterMode) return;
    if (on && !inst->changeSet) {
        if (csCreate(inst->link, inst->file, &inst->def->schema->header, inst->def->schema->fields.data(),
                     inst->def->schema->keyWords.data(), &inst->changeSet) != 0)
            return;
        csFixSegments(inst->changeSet, static_cast<int16_t>(inst->inherited));
    }
    inst->revisions = on && inst->changeSet;
    inst->mustRestart = true;
}

}  // namespace kv::vt
