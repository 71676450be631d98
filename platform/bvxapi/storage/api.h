// The shape shared by the C routines of db.h: find the link, run the
// operation, and never let an exception cross the C boundary.
#pragma once

#include <new>
#include <string>

#include "storage/link.h"

namespace kv::storage {

template <class Fn>
KvStatus withLink(KvLink handle, Fn fn) {
    Link* link = findLink(handle);
    if (!link) return KV_BAD_HANDLE;
    try {
        return fn(*link);
    } catch (const std::bad_alloc&) {
        return link->fail(KV_MEMORY, kStorage, 0, "Memory ran out; close other work and try again.");
    } catch (const std::exception& e) {
        return link->fail(KV_DB_ERROR, kStorage, 0, std::string("Unexpected failure: ") + e.what());
    }
}

// As withLink, for routines on an open table.
template <class Fn>
KvStatus withTable(KvLink handle, KvFile file, Fn fn) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        OpenTable* t = link.file(file);
        if (!t) return KV_BAD_HANDLE;
        return fn(link, *t);
    });
}

// Check a key number against the table; records the failure.
inline KvStatus checkKey(Link& link, const TableDef& def, int key) {
    if (key >= 0 && static_cast<std::size_t>(key) < def.keys.size()) return KV_OK;
    return link.fail(KV_INVALID_ARGUMENT, kDefinition, 0,
                     "Table " + def.name + " has no key " + std::to_string(key) + "; it has " +
                         std::to_string(def.keys.size()) + " key(s), numbered from 0.");
}

}  // namespace kv::storage
