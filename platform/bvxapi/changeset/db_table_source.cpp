// TableSource over the db routines: a change set's table on a link.
#include "changeset/table_source.h"

#include "storage/link.h"

namespace kv::changeset {
namespace {

// DbTableSource passes each TableSource call to the db routine of the same role, adding the link
// and table handle it was built with. It keeps no records or browse position of its own, so a
// browse's state lives behind the handle.
class DbTableSource final : public TableSource {
public:
    DbTableSource(KvLink link, KvFile file) : link_(link), file_(file) {}

    KvStatus read(int16_t key, void* record) override { return dbRead(link_, file_, key, record); }
    KvStatus browseStart(int16_t key, void* record, int16_t prefixSegments, int32_t flags,
                         const KvFilter* filter) override {
        return dbBrowseStart(link_, file_, key, record, prefixSegments, flags, filter);
    }
    KvStatus browseNext(void* record) override { return dbBrowseNext(link_, file_, record); }
    void browseEnd() override { dbBrowseEnd(link_, file_); }
    KvStatus insert(void* record) override { return dbInsert(link_, file_, record); }
    KvStatus update(void* record) override { return dbUpdate(link_, file_, record); }
    KvStatus remove(const void* record) override { return dbDelete(link_, file_, record); }
    void lastError(KvDbError* error) override {
        // The size field is set to the whole KvDbError before dbLastError is called, on every
        // call.
        error->size = sizeof(KvDbError);
        dbLastError(link_, error);
    }
    // The link object is looked up anew on each call. A handle that names no link answers 0, which
    // the interface takes as no open transaction, so fn is not kept.
    uint64_t watchTransaction(std::function<void(bool)> fn) override {
        kv::storage::Link* link = kv::storage::findLink(link_);
        return link ? link->watch(std::move(fn)) : 0;
    }
    void unwatchTransaction(uint64_t id) override {
        // When the link is gone there is nothing to unwatch, and the call does nothing.
        if (kv::storage::Link* link = kv::storage::findLink(link_)) link->unwatch(id);
    }

private:
    KvLink link_;
    KvFile file_;
};

}  // namespace

std::unique_ptr<TableSource> makeDbTableSource(KvLink link, KvFile file) {
    return std::make_unique<DbTableSource>(link, file);
}

}  // namespace kv::changeset
