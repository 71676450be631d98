// Link routines of db.h: transactions (txBegin, txCommit, txRollback,
// dbTransactionState), dbLinkInfo, dbLinkHandles and dbLastError.
//
// Transactions nest: level 1 is a database transaction, deeper levels are
// savepoints; a handle is its level's depth.  Rolling back an inner level
// leaves the outer ones open.
#include <cstring>

#include "kestav/db.h"
#include "storage/api.h"

using namespace kv::storage;

extern "C" KvStatus txBegin(KvLink handle, int32_t* level) {
    return withLink(handle, [&](Link& link) { return link.begin(level); });
}

extern "C" KvStatus txCommit(KvLink handle, int32_t level) {
    return withLink(handle, [&](Link& link) { return link.commit(level); });
}

extern "C" KvStatus txRollback(KvLink handle, int32_t level) {
    return withLink(handle, [&](Link& link) { return link.rollback(level); });
}

// The depth counts only levels the caller began; the implicit transaction a record lock opens is
// not counted.
extern "C" KvStatus dbTransactionState(KvLink handle, int32_t* depth) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (!depth) return KV_INVALID_ARGUMENT;
        *depth = link.depth();
        return KV_OK;
    });
}

extern "C" KvStatus dbLinkInfo(KvLink handle, KvLinkInfo* info) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        if (!info) return KV_INVALID_ARGUMENT;
        // Zeroing first makes every copied string NUL-terminated, because put copies at most size
        // - 1 bytes. For example, with a 4-byte field, a 6-character name copies 3 bytes and the
        // zeroed fourth byte ends it.
        std::memset(info, 0, sizeof *info);
        info->capabilities = link.owner().capabilities;
        auto put = [](char* dst, std::size_t size, const std::string& s) {
            std::memcpy(dst, s.data(), s.size() < size - 1 ? s.size() : size - 1);
        };
        put(info->homeCurrency, sizeof info->homeCurrency, link.owner().homeCurrency);
        put(info->company, sizeof info->company, link.owner().company);
        put(info->backend, sizeof info->backend, link.dialect().backendName());
        return KV_OK;
    });
}

extern "C" KvStatus dbLinkHandles(KvLink handle, KvSession** session, void** native) {
    return withLink(handle, [&](Link& link) -> KvStatus {
        // Either out pointer may be null, and a null one is simply skipped.
        if (session) *session = link.owner().session;
        if (native) *native = link.conn().native();
        return KV_OK;
    });
}

extern "C" KvStatus dbLastError(KvLink handle, KvDbError* error) {
    // This check comes before the link lookup, so a null error answers KV_INVALID_ARGUMENT
    // whatever the handle.
    if (!error) return KV_INVALID_ARGUMENT;
    return withLink(handle, [&](Link& link) -> KvStatus {
        // This copies the failure last recorded through fail or failBackend. A link that has
        // recorded none yields the zero-initialized error_.
        std::memcpy(error, &link.lastError(), sizeof *error);
        return KV_OK;
    });
}
