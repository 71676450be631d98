// Composition of a view with its parent and child views: the slot tables,
// Compose, the copy of the parent's key into a detail record, and the
// cascades that carry a header's operations down to its child.
//
// Other views are reached only through viewOp with a call block of their
// own, never by linking against them.
#include <cstring>
#include <string>

#include "instance.h"
#include "kestav/decimal.h"

namespace kv::vt {

namespace {

constexpr int32_t kViewPseudoField = 999999998;

// Builds a zeroed call block for the paired instance and runs it through viewOp, so any field not
// passed here, such as context, reaches the other view as zero.
KvStatus callView(const KvComposePair& pair, int32_t op, int32_t number = 0, intptr_t handle = 0,
                  void* data = nullptr, void* data2 = nullptr, void* data3 = nullptr, uint32_t link = 0) {
    KvCallBlock b{};
    b.op = op;
    b.instance = pair.instance;
    b.number = number;
    b.handle = handle;
    b.link = link;
    b.data = data;
    b.data2 = data2;
    b.data3 = data3;
    return viewOp(pair.routine, &b);
}

// Returns the index of the first Parent slot that holds a composed instance, or -1 when none does;
// a declared but uncomposed parent slot is skipped.
int parentSlot(const Instance* inst) {
    for (int i = 0; i < inst->def->slotCount; ++i)
        if (inst->def->slots[i].kind == SlotKind::Parent && inst->slots[static_cast<size_t>(i)].pair.instance) return i;
    return -1;
}

int key0Segments(const Instance* inst) {
    // A view with no orders has no key 0, so it counts as having zero segments.
    return inst->def->orderCount ? inst->def->orders[0].segmentCount : 0;
}

// The current order begins with key 0's leading inherited segments.
bool orderCompatible(const Instance* inst) {
    // Example with inheritedSegments 2 and key 0 fields {5,7,9}: an order {5,7,11} is compatible,
    // {5,8} is not, and a one-segment order fails the length check first.
    if (inst->def->orderCount == 0) return false;
    const ViewKey& k0 = inst->def->orders[0];
    const ViewKey& k = inst->def->orders[inst->order];
    if (k.segmentCount < inst->def->inheritedSegments) return false;
    for (int i = 0; i < inst->def->inheritedSegments; ++i)
        if (k.fields[static_cast<size_t>(i)] != k0.fields[static_cast<size_t>(i)]) return false;
    return true;
}

KvStatus mismatch(Instance* inst, const char* viewId) {
    // Reports the slot's view ID through raiseViewMessage and hands back its status, which ends
    // Compose for this slot.
    return raiseViewMessage(inst, 31015, 31023, reinterpret_cast<uintptr_t>(viewId), KV_COMPOSE_MISMATCH);
}

}  // namespace

// ---- composed view IDs, class chain -------------------------------------------------------------------

KvStatus opComposedIds(KvCallBlock* b) {
    // Reads the static definition rather than an instance, so this works as a static operation
    // with no instance open.
    const ViewDefinition& def = kViewDefinition;
    auto* count = static_cast<int16_t*>(b->data2);
    // With no output buffer, the count receives the bytes needed, 7 per slot: three slots give 21.
    if (!b->data) {
        if (count) *count = static_cast<int16_t>(7 * def.slotCount);
        return 0;
    }
    auto* out = static_cast<char*>(b->data);
    for (int i = 0; i < def.slotCount; ++i) {
        // Each ID gets a 7-byte cell that is zeroed first and then takes at most 6 characters, so
        // every cell stays NUL-terminated even for a 6-character ID.
        std::memset(out + 7 * i, 0, 7);
        std::strncpy(out + 7 * i, def.slots[i].viewId, 6);
    }
    if (count) *count = static_cast<int16_t>(def.slotCount);
    return 0;
}

KvStatus opClassChain(Instance* inst, KvCallBlock* b) {
    auto* list = static_cast<int32_t*>(b->data);
    auto* count = static_cast<int32_t*>(b->data2);
    if (!list || !count) return KV_INVALID_ARGUMENT;
    list[0] = inst->def->classCode;
    *count = 1;
    const int p = parentSlot(inst);
    // Bit 0 of number asks for the ancestors too. The same number is passed on, so each parent
    // appends its own chain behind list[0]: if the parent reports 2 codes, the count becomes 3.
    // The caller must size list for the whole chain.
    if ((b->number & 1) && p >= 0) {
        int32_t more = 0;
        KvStatus s = callView(inst->slots[static_cast<size_t>(p)].pair, KV_OP_CLASS_CHAIN, b->number, 0, list + 1, &more);
        if (stops(s)) return s;
        *count += more;
    }
    return 0;
}

// ---- Compose ---------------------------------------------------------------------------------------------

void updateInheritedCount(Instance* inst) {
    // Segments are inherited only while a parent is composed and the current order keeps key 0's
    // leading fields; otherwise the count drops to 0 and the change set is told to fix no
    // segments.
    inst->inherited = (parentSlot(inst) >= 0 && orderCompatible(inst)) ? inst->def->inheritedSegments : 0;
    if (inst->changeSet) csFixSegments(inst->changeSet, static_cast<int16_t>(inst->inherited));
}

KvStatus opCompose(Instance* inst, KvCallBlock* b) {
    const auto* pairs = static_cast<const KvComposePair*>(b->data);
    KvStatus status = 0;
    // Each slot's state is reset before the new pair is read, so a null pair table uncomposes
    // every slot; the loop also stops at kMaxSlots whatever slotCount says.
    for (int i = 0; i < inst->def->slotCount && i < kMaxSlots; ++i) {
        const ComposeSlot& slot = inst->def->slots[i];
        SlotState& st = inst->slots[static_cast<size_t>(i)];
        st = SlotState{};
        if (pairs) st.pair = pairs[i];
        // A pair lacking either its instance or its routine is cleared entirely, so parentSlot and
        // childSlot never pick it.
        if (!st.pair.instance || !st.pair.routine) {
            st.pair = KvComposePair{};
            continue;
        }
        if (slot.kind == SlotKind::Parent) {
            // The parent stays composed but records no segment description; updateInheritedCount
            // then sees the incompatible order and sets inherited to 0.
            if (!orderCompatible(inst)) continue;
            int16_t segs = 0;
            int32_t fields[10] = {};
            char name[32];
            KvStatus s = callView(st.pair, KV_OP_KEY_DESCRIPTION, 0, 0, name, &segs, fields);
            merge(status, s);
            if (stops(status)) break;
            // The parent's key must be strictly shorter than this view's key 0. With a 1-segment
            // parent key and a 2-segment own key the parent fills segment 0; equal lengths raise
            // the mismatch.
            if (segs >= key0Segments(inst)) {
                merge(status, mismatch(inst, slot.viewId));
                break;
            }
            st.parentSegments = segs;
            // Field types are fetched from the last segment back to the first. A failure stops the
            // loop, and the check after it ends Compose.
            for (int j = segs - 1; j >= 0; --j) {
                int16_t t[4] = {};
                merge(status, callView(st.pair, KV_OP_FIELD_TYPE, fields[j], 0, t));
                if (stops(status)) break;
                st.parentFields[static_cast<size_t>(j)] = fields[j];
                st.parentType[static_cast<size_t>(j)] = t[0];
                st.parentSize[static_cast<size_t>(j)] = t[1];
                st.parentDecimals[static_cast<size_t>(j)] = t[2];
            }
            if (stops(status)) break;
        } else {
            char name[10];
            char desc[32];
            merge(status, callView(st.pair, KV_OP_FIELD_DESCRIPTION, kViewPseudoField, 0, name, desc));
            if (stops(status)) break;
            // A child whose pseudo-field description names itself this way is marked as a
            // placeholder and is not related by key.
            if (std::memcmp(name, "ZV-GENSTUB", 10) == 0) {
                st.placeholder = true;
                continue;
            }
            const int own = key0Segments(inst);
            if (own == 0) continue;
            int16_t segs = 0;
            int32_t fields[10] = {};
            char keyName[32];
            merge(status, callView(st.pair, KV_OP_KEY_DESCRIPTION, 0, slot.key, keyName, &segs, fields));
            if (stops(status)) break;
            // The child's key slot.key must be longer than this view's key 0. With own 2 and child
            // 3, the child's first 2 key fields are stored as the fields that receive this
            // header's key.
            if (own >= segs) {
                merge(status, mismatch(inst, slot.viewId));
                break;
            }
            // Each child key field's type is only queried here; the values are discarded, but a
            // failing query ends Compose.
            for (int j = 0; j < segs; ++j) {
                int16_t t[4] = {};
                merge(status, callView(st.pair, KV_OP_FIELD_TYPE, fields[j], 0, t));
                if (stops(status)) break;
            }
            if (stops(status)) break;
            for (int j = 0; j < own; ++j) st.childFields[static_cast<size_t>(j)] = fields[j];
            st.childSegments = static_cast<int16_t>(own);
            st.related = true;
        }
    }
    // Runs even after a break, so inherited always matches the slots as far as they were composed.
    updateInheritedCount(inst);
    return statusByOp(KV_OP_COMPOSE, status);
}

// ---- the parent's key in a detail record -------------------------------------------------------------------

KvStatus copyInheritedSegments(Instance* inst) {
    const int p = parentSlot(inst);
    // Nothing is copied without a composed parent, inherited segments or a record buffer.
    if (p < 0 || inst->inherited == 0 || !inst->record) return 0;
    const SlotState& st = inst->slots[static_cast<size_t>(p)];
    const ViewKey& k0 = inst->def->orders[0];
    KvStatus status = 0;
    // Bounded by both the inherited count and the parent's segment count. Each parent key value is
    // read straight into this record at the offset and size of the matching key 0 field.
    for (int i = 0; i < inst->inherited && i < st.parentSegments; ++i) {
        const KvFieldEntry& e = tableField(inst, k0.fields[static_cast<size_t>(i)]);
        merge(status, callView(st.pair, KV_OP_GET, st.parentFields[static_cast<size_t>(i)], e.size,
                               inst->record + e.offset));
        if (stops(status)) break;
    }
    return status;
}

KvStatus keyFieldHook(Instance* inst, int32_t field) {
    // Only a put on one of key 0's inherited fields counts. Any other field, or a view without a
    // composed parent, leaves the instance untouched.
    if (parentSlot(inst) < 0 || inst->inherited == 0) return 0;
    const ViewKey& k0 = inst->def->orders[0];
    bool inherited = false;
    for (int i = 0; i < inst->inherited; ++i) inherited = inherited || k0.fields[static_cast<size_t>(i)] == field;
    if (!inherited) return 0;
    // Another parent key: the pending lines of the old one do not belong here.
    if (inst->changeSet) csDiscard(inst->changeSet);
    // Once the pending lines are dropped, the record is reset to initial values, defaults and
    // recalculation run, and changed bits are cleared. The position flags are then dropped and a
    // restart is forced, so the next access starts under the new parent key.
    KvStatus status = raiseEvent(inst, 21, 1, 1);
    initFieldValues(inst);
    if (inst->def->hooks.defaults) merge(status, inst->def->hooks.defaults(inst));
    if (inst->def->hooks.recalc) merge(status, inst->def->hooks.recalc(inst));
    clearChangedBits(inst);
    inst->recordRead = inst->positioned = inst->verified = false;
    inst->mustRestart = true;
    inst->restartMode = 0;
    return status;
}

// ---- cascades to the child ----------------------------------------------------------------------------------

int childSlot(const Instance* inst) {
    // Mirrors parentSlot: the first Child slot with a composed instance, or -1.
    for (int i = 0; i < inst->def->slotCount; ++i)
        if (inst->def->slots[i].kind == SlotKind::Child && inst->slots[static_cast<size_t>(i)].pair.instance) return i;
    return -1;
}

KvStatus childCall(Instance* inst, int32_t op, int32_t number, intptr_t handle, void* data, void* data2,
                   uint32_t link) {
    const int c = childSlot(inst);
    if (c < 0) return 0;
    return callView(inst->slots[static_cast<size_t>(c)].pair, op, number, handle, data, data2, nullptr, link);
}

int32_t childKeyField(const Instance* inst, int segment) {
    const int c = childSlot(inst);
    if (c < 0) return 0;
    const SlotState& st = inst->slots[static_cast<size_t>(c)];
    // Returns 0 when there is no child, the child is not related by key, or the segment lies
    // beyond the key fields stored at Compose.
    return st.related && segment < st.childSegments ? st.childFields[static_cast<size_t>(segment)] : 0;
}

KvStatus cascadeInitToChild(Instance* inst) {
    const int c = childSlot(inst);
    if (c < 0) return 0;
    const SlotState& st = inst->slots[static_cast<size_t>(c)];
    KvStatus status = 0;
    // With child revisions, the child's pending work is cancelled before it receives the new key.
    if (inst->def->childRevisions) merge(status, childCall(inst, KV_OP_CANCEL));
    if (stops(status) || !st.related) return status;
    const ViewKey& k0 = inst->def->orders[0];
    // Starts after the inherited segments and puts only this header's own key segments into the
    // child's matching key fields.
    for (int i = inst->inherited; i < st.childSegments; ++i) {
        const KvFieldEntry& e = tableField(inst, k0.fields[static_cast<size_t>(i)]);
        merge(status, callView(st.pair, KV_OP_PUT, st.childFields[static_cast<size_t>(i)], e.size,
                               inst->record + e.offset, nullptr, nullptr, 0));
        if (stops(status)) break;
    }
    return status;
}

KvStatus cascadeDeleteChildren(Instance* inst) {
    const int c = childSlot(inst);
    if (c < 0) return 0;
    const SlotState& st = inst->slots[static_cast<size_t>(c)];
    KvStatus status = 0;
    // The child's browse is bounded by this header's key whether or not the
    // child was composed back with this view (then it would follow its parent
    // on its own): its key fields receive the key, and the browse's filter
    // names them, so no record under another header is reached.
    std::string underKey;
    if (st.related) {
        const ViewKey& k0 = inst->def->orders[0];
        // Each child key field receives this header's value, and a clause is built from the
        // child's blank-trimmed field name. Two segments give "A = <literal of own field> AND B =
        // <literal of own field>".
        for (int i = 0; i < st.childSegments && !stops(status); ++i) {
            const int32_t own = k0.fields[static_cast<size_t>(i)];
            const int32_t theirs = st.childFields[static_cast<size_t>(i)];
            const KvFieldEntry& e = tableField(inst, own);
            merge(status, callView(st.pair, KV_OP_PUT, theirs, e.size, inst->record + e.offset));
            char name[11] = {};
            char desc[33] = {};
            merge(status, callView(st.pair, KV_OP_FIELD_DESCRIPTION, theirs, 0, name, desc));
            std::string n(name, 10);
            while (!n.empty() && n.back() == ' ') n.pop_back();
            if (!underKey.empty()) underKey += " AND ";
            underKey += n + " = " + fieldLiteral(inst, own);
        }
        if (stops(status)) return status;
    }
    if (st.related) {
        // Clear the child's own key segments first so that its browse covers
        // every record under this header's key.
        int16_t segs = 0;
        int32_t fields[10] = {};
        char keyName[32];
        merge(status, callView(st.pair, KV_OP_KEY_DESCRIPTION, 0, 0, keyName, &segs, fields));
        // Segments of the child's key beyond the header's are set to the cleared value of their
        // type. Sizes of 0 or below, or over 256 bytes, are skipped.
        for (int j = st.childSegments; j < segs && !stops(status); ++j) {
            int16_t t[4] = {};
            merge(status, callView(st.pair, KV_OP_FIELD_TYPE, fields[j], 0, t));
            unsigned char cleared[256];
            if (t[1] <= 0 || t[1] > static_cast<int16_t>(sizeof cleared)) continue;
            kvFieldClear(t[0], t[1], cleared);
            merge(status, callView(st.pair, KV_OP_PUT, fields[j], t[1], cleared));
        }
        if (stops(status)) return status;
    }
    // link 1 asks for an ascending browse. With no related key the filter is null, so the whole
    // child is browsed.
    merge(status, callView(st.pair, KV_OP_BROWSE, 0, 0, underKey.empty() ? nullptr : underKey.data(), nullptr,
                           nullptr, 1));
    if (stops(status)) return status;
    // Each fetched record is deleted until the browse reports stopped, end or restart; any other
    // stopping status is returned at once, without the post.
    for (;;) {
        KvStatus s = callView(st.pair, KV_OP_FETCH);
        if (s == KV_VIEW_STOPPED || s == KV_BROWSE_END || s == KV_BROWSE_RESTART) break;
        if (stops(s)) return s;
        s = callView(st.pair, KV_OP_DELETE);
        if (stops(s)) return s;
    }
    // With child revisions, the deletions are posted once at the end.
    if (inst->def->childRevisions) merge(status, callView(st.pair, KV_OP_POST));
    return status;
}

}  // namespace kv::vt
