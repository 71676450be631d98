// The C entry points of change sets (changeset.h): argument checks, the set's
// last status, and the one place where exceptions turn into statuses.
#include <new>

#include "changeset/change_set.h"

// Wraps the C++ ChangeSet so C callers hold only an opaque pointer; csCreate allocates it with new
// and csRelease deletes it.
struct KvChangeSet {
    kv::changeset::ChangeSet set;
};

namespace kv::changeset {

// Checks the out slot and the table source first, then sets *out to null so that a failed layout
// build leaves the caller holding null. The why text from build is dropped, so the caller only
// ever sees KV_INVALID_ARGUMENT.
KvStatus createChangeSet(const KvTableHeader* header, const KvFieldEntry* fields,
                         const uint16_t* keys, std::unique_ptr<TableSource> table,
                         KvChangeSet** out) {
    if (out == nullptr || !table) return KV_INVALID_ARGUMENT;
    *out = nullptr;
    RecordLayout layout;
    std::string why;
    if (!RecordLayout::build(header, fields, keys, &layout, &why)) return KV_INVALID_ARGUMENT;
    *out = new KvChangeSet{ChangeSet(std::move(layout), std::move(table))};
    return KV_OK;
}

}  // namespace kv::changeset

namespace {

// Runs one operation on a set and records its answer as the set's status.
template <typename Op>
KvStatus run(KvChangeSet* set, Op op) {
    // A null handle has no set to record a status on, so it gets KV_BAD_HANDLE directly.
    if (set == nullptr) return KV_BAD_HANDLE;
    try {
        // answer stores the operation's result as the set's last status and returns it, so
        // csStatus then reports the same value the caller just received.
        return set->set.answer(op(set->set));
    } catch (const std::bad_alloc&) {
        // refuse pairs a status with a text for csLastError; its result passes through answer just
        // as a normal result does.
        return set->set.answer(set->set.refuse(
            KV_MEMORY, "Not enough memory for the pending changes; close other work and retry."));
    } catch (...) {
        return set->set.answer(set->set.refuse(
            KV_DB_ERROR, "The pending changes could not be handled; nothing was changed."));
    }
}

// As run, for the operations that take a record.
template <typename Op>
KvStatus runOnRecord(KvChangeSet* set, const void* record, Op op) {
    // A null record is recorded on the set before run is reached; a null set with a null record
    // falls through to run and gets KV_BAD_HANDLE.
    if (set != nullptr && record == nullptr) return set->set.answer(KV_INVALID_ARGUMENT);
    return run(set, op);
}

}  // namespace

extern "C" {

// No set exists yet, so exceptions become plain return codes here instead of passing through
// answer; any exception other than bad_alloc is reported as an invalid argument.
KvStatus csCreate(KvLink link, KvFile file, const KvTableHeader* header, const KvFieldEntry* fields,
                  const uint16_t* keys, KvChangeSet** out) {
    try {
        return kv::changeset::createChangeSet(header, fields, keys,
                                              kv::changeset::makeDbTableSource(link, file), out);
    } catch (const std::bad_alloc&) {
        return KV_MEMORY;
    } catch (...) {
        return KV_INVALID_ARGUMENT;
    }
}

// Deleting a null set does nothing, and the catch keeps any exception from crossing into a C
// caller.
void csRelease(KvChangeSet* set) {
    try {
        delete set;
    } catch (...) {
    }
}

KvStatus csFixSegments(KvChangeSet* set, int16_t count) {
    return run(set, [&](kv::changeset::ChangeSet& s) { return s.fixSegments(count); });
}

KvStatus csSetOption(KvChangeSet* set, int32_t option, int32_t value) {
    return run(set, [&](kv::changeset::ChangeSet& s) -> KvStatus {
        // Only the order option is handled; any other option number is answered with
        // KV_NOT_SUPPORTED, and that answer is recorded as the set's status.
        if (option == KV_CS_OPTION_ORDER) return s.setOrder(value);
        return KV_NOT_SUPPORTED;
    });
}

KvStatus csBrowseStart(KvChangeSet* set, void* record, int16_t prefixSegments, int32_t flags,
                       const KvFilter* filter) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) {
        return s.browseStart(record, prefixSegments, flags, filter);
    });
}

KvStatus csNext(KvChangeSet* set, void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.next(record); });
}

KvStatus csRead(KvChangeSet* set, int16_t key, void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.read(key, record); });
}

KvStatus csExists(KvChangeSet* set, int16_t key, const void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.exists(key, record); });
}

KvStatus csInsert(KvChangeSet* set, const void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.insert(record); });
}

KvStatus csUndoInsert(KvChangeSet* set, const void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.undoInsert(record); });
}

KvStatus csUpdate(KvChangeSet* set, const void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.update(record); });
}

KvStatus csDelete(KvChangeSet* set, const void* record) {
    return runOnRecord(set, record, [&](kv::changeset::ChangeSet& s) { return s.remove(record); });
}

// A null set counts as having no changes, so this returns only 0 or 1 and never an error.
int csHasChanges(const KvChangeSet* set) { return set != nullptr && set->set.hasChanges() ? 1 : 0; }

// Listing does not go through run, so its result is not recorded as the set's status, and any
// exception becomes KV_MEMORY.
KvStatus csList(const KvChangeSet* set, KvChangeVisitor visit, void* user) {
    if (set == nullptr) return KV_BAD_HANDLE;
    if (visit == nullptr) return KV_INVALID_ARGUMENT;
    try {
        return set->set.list(visit, user);
    } catch (...) {
        return KV_MEMORY;
    }
}

KvStatus csPost(KvChangeSet* set) {
    return run(set, [](kv::changeset::ChangeSet& s) { return s.post(); });
}

KvStatus csDiscard(KvChangeSet* set) {
    return run(set, [](kv::changeset::ChangeSet& s) { return s.discard(); });
}

// This reports what the last recorded operation answered; it performs no new check.
KvStatus csStatus(const KvChangeSet* set) {
    if (set == nullptr) return KV_BAD_HANDLE;
    return set->set.status();
}

// The call succeeds whenever both pointers are non-null; the set's last status and text are copied
// into the caller's struct.
KvStatus csLastError(const KvChangeSet* set, KvDbError* error) {
    if (set == nullptr) return KV_BAD_HANDLE;
    if (error == nullptr) return KV_INVALID_ARGUMENT;
    set->set.lastError(error);
    return KV_OK;
}

}  // extern "C"
