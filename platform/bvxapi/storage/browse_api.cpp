// dbBrowseStart, dbBrowseNext, dbBrowseEnd: browses over a key of an open
// table, in either direction, bounded by a key prefix, with an optional
// compiled filter whose database part is evaluated in the query.
#include "kestav/db.h"
#include "storage/api.h"
#include "storage/browse.h"

using namespace kv::storage;

// The record is both the anchor and the output. It is copied by browseOpen before browseNext
// writes the first record into it.
extern "C" KvStatus dbBrowseStart(KvLink handle, KvFile file, int16_t key, void* record,
                                  int16_t prefixSegments, int32_t flags, const KvFilter* filter) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        // The key is checked before it indexes def.keys below.
        if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
        const auto segments = static_cast<int16_t>(def.keys[static_cast<std::size_t>(key)].segments.size());
        // The prefix may be 0 up to all segments of the key, inclusive; a longer prefix is
        // refused.
        if (!record || prefixSegments < 0 || prefixSegments > segments)
            return link.fail(KV_INVALID_ARGUMENT, kStorage, 0,
                             "A browse of key " + std::to_string(key) + " of " + def.name +
                                 " needs a record and a prefix of 0 to " + std::to_string(segments) +
                                 " segments.");
        // This runs before t.browse is replaced, so the previous browse's last row reaches
        // ReadMemory and an update of it is still checked.
        keepHandedOut(link, t);
        t.browse = std::make_unique<BrowseState>();
        // Whether the SQL covers the whole filter is not asked for here.
        pushDown(def, link.dialect(), filter, *t.browse, nullptr);
        BrowseSpec plan;
        plan.key = key;
        plan.backward = (flags & KV_BROWSE_BACKWARD) != 0;
        plan.after = (flags & KV_BROWSE_AFTER) != 0;
        plan.fromStart = (flags & KV_BROWSE_FIRST) != 0;
        plan.lock = (flags & KV_BROWSE_LOCK) != 0;
        plan.prefix = prefixSegments;
        plan.anchor = static_cast<const unsigned char*>(record);
        browseOpen(link, *t.table, *t.browse, plan);
        return browseNext(link, *t.table, *t.browse, static_cast<unsigned char*>(record));
    });
}

extern "C" KvStatus dbBrowseNext(KvLink handle, KvFile file, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        // A browse that was never started, or was ended, is refused with a reason rather than
        // reading anything.
        if (!t.browse || !record)
            return link.fail(KV_INVALID_ARGUMENT, kStorage, 0,
                             "No browse is active on table " + t.table->def->name +
                                 "; start one before asking for the next record.");
        return browseNext(link, *t.table, *t.browse, static_cast<unsigned char*>(record));
    });
}

extern "C" KvStatus dbBrowseEnd(KvLink handle, KvFile file) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        // Ending with no active browse is accepted: keepHandedOut returns early, and resetting an
        // empty pointer does nothing.
        keepHandedOut(link, t);
        t.browse.reset();
        return KV_OK;
    });
}
