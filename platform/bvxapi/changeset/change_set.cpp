// The change set's pending entries: reads and existence checks over the
// table, the folding of inserts, updates and deletes, listing and posting.
#include "changeset/change_set.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

namespace kv::changeset {
namespace {

// Categories stored in the error record: storage for records not found, constraint for duplicate
// keys, definition for bad key or segment arguments; refuse in the header passes 1, the storage
// value.
enum Category : int16_t { kStorage = 1, kConstraint = 2, kDefinition = 5 };

}  // namespace

// The set owns its table source; order_ starts at 0, so entries are first ordered by key 0 alone.
ChangeSet::ChangeSet(RecordLayout layout, std::unique_ptr<TableSource> table)
    : layout_(std::move(layout)), table_(std::move(table)) {}

// Ending the browse releases a started table browse; dropping posted groups unwatches their
// transactions, whose callbacks capture this and must not run after the set is gone.
ChangeSet::~ChangeSet() {
    endBrowse();
    dropPosted();
}

// ---- order and lookup ---------------------------------------------------------------

int ChangeSet::compareOrder(const void* a, const void* b) const {
    // Ties on the order key fall back to key 0, so two entries only compare equal when they share
    // key 0. For example, entries with equal key-1 values and key 0 of 5 and 3 list 3 first.
    int c = layout_.compareKey(order_, a, b);
    if (c == 0 && order_ != 0) c = layout_.compareKey(0, a, b);
    return c;
}

// Binary search over byKey0_, which add keeps ascending. It returns an entry of any kind, DELETED
// included, so callers check kind themselves.
Entry* ChangeSet::findByKey0(const void* record) const {
    auto it = std::lower_bound(byKey0_.begin(), byKey0_.end(), record,
                               [this](const std::unique_ptr<Entry>& e, const void* r) {
                                   return layout_.compareKey(0, e->record.data(), r) < 0;
                               });
    // lower_bound yields the first entry not below the record, so equality must still be tested.
    if (it == byKey0_.end() || layout_.compareKey(0, (*it)->record.data(), record) != 0) {
        return nullptr;
    }
    return it->get();
}

// Only inserted and updated entries count; a pending delete must not make a key value look taken.
Entry* ChangeSet::findLive(int key, const void* record) const {
    auto live = [&](const Entry* e) {
        return e->kind != KV_CS_DELETED && layout_.compareKey(key, e->record.data(), record) == 0;
    };
    // ordered_ is sorted only by the current order key, so any other key needs a linear scan.
    if (key != order_) {
        auto it = std::find_if(ordered_.begin(), ordered_.end(), live);
        return it == ordered_.end() ? nullptr : *it;
    }
    // Entries with equal order keys stand together; a deleted one may precede the live one.
    auto it = std::lower_bound(ordered_.begin(), ordered_.end(), record,
                               [this](const Entry* e, const void* r) {
                                   return layout_.compareKey(order_, e->record.data(), r) < 0;
                               });
    // Walks the run of entries equal on the order key and returns the first one that is not
    // deleted.
    for (; it != ordered_.end() && layout_.compareKey(order_, (*it)->record.data(), record) == 0;
         ++it) {
        if ((*it)->kind != KV_CS_DELETED) return *it;
    }
    return nullptr;
}

void ChangeSet::add(std::unique_ptr<Entry> entry) {
    Entry* e = entry.get();
    ordered_.reserve(ordered_.size() + 1);  // so that the second insert below cannot fail
    // Both positions are found before either vector changes, since inserting shifts elements and
    // would invalidate the iterators.
    auto at = std::lower_bound(byKey0_.begin(), byKey0_.end(), e->record.data(),
                               [this](const std::unique_ptr<Entry>& x, const void* r) {
                                   return layout_.compareKey(0, x->record.data(), r) < 0;
                               });
    auto pos = std::upper_bound(ordered_.begin(), ordered_.end(), e,
                                [this](const Entry* a, const Entry* b) {
                                    return compareOrder(a->record.data(), b->record.data()) < 0;
                                });
    byKey0_.insert(at, std::move(entry));
    ordered_.insert(pos, e);
}

// The entry is unlinked from ordered_ first, then byKey0_ frees it; any pointer the caller holds
// dangles afterwards.
void ChangeSet::erase(Entry* entry) {
    ordered_.erase(std::find(ordered_.begin(), ordered_.end(), entry));
    byKey0_.erase(std::find_if(byKey0_.begin(), byKey0_.end(),
                               [entry](const std::unique_ptr<Entry>& e) { return e.get() == entry; }));
}

void ChangeSet::replaceRecord(Entry* entry, const void* record) {
    // The key-0 value stays (it is the entry's identity); the order key may move.
    ordered_.erase(std::find(ordered_.begin(), ordered_.end(), entry));
    // Copies the entry's own size, the layout's record length, so the caller's record must be at
    // least that long.
    std::memcpy(entry->record.data(), record, entry->record.size());
    auto pos = std::upper_bound(ordered_.begin(), ordered_.end(), entry,
                                [this](const Entry* a, const Entry* b) {
                                    return compareOrder(a->record.data(), b->record.data()) < 0;
                                });
    ordered_.insert(pos, entry);
}

// The buffer starts as a copy of the record so that it carries the values of key `key` for the
// table read, which then fills it with the stored record.
KvStatus ChangeSet::readTable(int16_t key, const void* record, Bytes* buffer) {
    const auto* bytes = static_cast<const unsigned char*>(record);
    buffer->assign(bytes, bytes + layout_.recordLength());
    return table_->read(key, buffer->data());
}

// Insert and update pass 1, checking key 0 themselves. For each key, a pending entry wins over the
// table. Example: the new record has key 0 = 7 and key 1 = "A", and the table holds key 0 = 3 with
// key 1 = "A". If the set has an entry for key 0 = 3, the table's copy is ignored; a live entry 3
// still holding "A" is caught by findLive instead.
KvStatus ChangeSet::checkUnique(const void* record, int fromKey) {
    Bytes stored;
    for (int key = fromKey; key < layout_.keyCount(); ++key) {
        const Entry* pending = findLive(key, record);
        // A live entry with the same key value but another key 0 is a different record, so this
        // one would duplicate it.
        if (pending != nullptr && layout_.compareKey(0, pending->record.data(), record) != 0) {
            return fail(KV_DUPLICATE_KEY, kConstraint,
                        "Another pending record in table " + layout_.tableName() +
                            " has the same values of key " + std::to_string(key) +
                            "; change those fields or edit that record instead.");
        }
        KvStatus s = readTable(static_cast<int16_t>(key), record, &stored);
        if (s == KV_NOT_FOUND) continue;
        if (s != KV_OK) return failFromTable(s);
        // The table's record counts unless it is this record or the set deletes or changes it.
        if (layout_.compareKey(0, stored.data(), record) != 0 && findByKey0(stored.data()) == nullptr) {
            return fail(KV_DUPLICATE_KEY, kConstraint,
                        "A record in table " + layout_.tableName() +
                            " already has the same values of key " + std::to_string(key) +
                            "; change those fields or edit that record instead.");
        }
    }
    return KV_OK;
}

// ---- errors ---------------------------------------------------------------------------

KvStatus ChangeSet::fail(KvStatus status, int16_t category, const std::string& text) {
    // The error record is cleared before filling, so no field of an earlier failure survives;
    // snprintf cuts the text to fit the buffer.
    error_ = KvDbError{};
    error_.size = sizeof(KvDbError);
    error_.category = category;
    error_.status = status;
    std::snprintf(error_.text, sizeof error_.text, "%s", text.c_str());
    return status;
}

// The size is set before the call so the table knows the buffer, and again after in case the table
// overwrote it; the status is forced to the one the set received.
KvStatus ChangeSet::failFromTable(KvStatus status) {
    error_ = KvDbError{};
    error_.size = sizeof(KvDbError);
    table_->lastError(&error_);
    error_.size = sizeof(KvDbError);
    error_.status = status;
    if (error_.text[0] == '\0') {
        std::snprintf(error_.text, sizeof error_.text,
                      "Table %s answered status %d to the change set.", layout_.tableName().c_str(),
                      status);
    }
    return status;
}

// ---- options ------------------------------------------------------------------------------

KvStatus ChangeSet::fixSegments(int16_t count) {
    // Allowed counts run from 0 to all segments of key 0; the value is kept in fixed_ for the
    // browse code.
    if (count < 0 || count > layout_.segmentCount(0)) {
        return fail(KV_INVALID_ARGUMENT, kDefinition,
                    "Key 0 of table " + layout_.tableName() + " has " +
                        std::to_string(layout_.segmentCount(0)) + " segments; " +
                        std::to_string(count) + " of them cannot be fixed.");
    }
    fixed_ = count;
    return KV_OK;
}

KvStatus ChangeSet::setOrder(int32_t key) {
    if (key < 0 || key >= layout_.keyCount()) {
        return fail(KV_INVALID_ARGUMENT, kDefinition,
                    "Table " + layout_.tableName() + " has keys 0 to " +
                        std::to_string(layout_.keyCount() - 1) + "; key " + std::to_string(key) +
                        " cannot order its pending changes.");
    }
    // Asking for the current order keeps a browse in progress running.
    if (key == order_) return KV_OK;
    // A browse walks ordered_ by position, so it is ended before the re-sort moves entries.
    endBrowse();
    order_ = key;
    std::stable_sort(ordered_.begin(), ordered_.end(), [this](const Entry* a, const Entry* b) {
        return compareOrder(a->record.data(), b->record.data()) < 0;
    });
    return KV_OK;
}

// ---- reads --------------------------------------------------------------------------------

KvStatus ChangeSet::read(int16_t key, void* record) {
    // Key 0 consults any entry, so a pending delete answers not found. Other keys consult only
    // live entries, and the table is used when no entry matches.
    if (key < 0 || key >= layout_.keyCount()) {
        return fail(KV_INVALID_ARGUMENT, kDefinition,
                    "Table " + layout_.tableName() + " has no key " + std::to_string(key) + ".");
    }
    const std::string missing = "No record with this key is in table " + layout_.tableName() +
                                " or among its pending changes.";
    if (key == 0) {
        if (const Entry* e = findByKey0(record)) {
            if (e->kind == KV_CS_DELETED) return fail(KV_NOT_FOUND, kStorage, missing);
            std::memcpy(record, e->record.data(), e->record.size());
            return KV_OK;
        }
    } else if (const Entry* e = findLive(key, record)) {
        std::memcpy(record, e->record.data(), e->record.size());
        return KV_OK;
    }
    Bytes stored;
    // A table miss also goes through failFromTable, so the caller gets the table's status and
    // text.
    if (KvStatus s = readTable(key, record, &stored); s != KV_OK) return failFromTable(s);
    // Found by another key, the table's record may be one the set deletes or changes.
    if (key != 0 && findByKey0(stored.data()) != nullptr) {
        return fail(KV_NOT_FOUND, kStorage, missing);
    }
    std::memcpy(record, stored.data(), stored.size());
    return KV_OK;
}

// Reads into a copy so the caller's record is left as it was; the statuses are those of read.
KvStatus ChangeSet::exists(int16_t key, const void* record) {
    Bytes copy(static_cast<const unsigned char*>(record),
               static_cast<const unsigned char*>(record) + layout_.recordLength());
    return read(key, copy.data());
}

// ---- changes -----------------------------------------------------------------------------

KvStatus ChangeSet::insert(const void* record) {
    // A pending delete does not block an insert; only a live entry with the same key 0 does.
    Entry* e = findByKey0(record);
    if (e != nullptr && e->kind != KV_CS_DELETED) {
        return fail(KV_DUPLICATE_KEY, kConstraint,
                    "A record with this key is already among the pending changes to table " +
                        layout_.tableName() + "; change the key or edit that record instead.");
    }
    // Without an entry the table is the only place key 0 could be taken. With a DELETED entry the
    // table does hold it, so the read is skipped.
    if (e == nullptr) {
        Bytes stored;
        KvStatus s = readTable(0, record, &stored);
        if (s == KV_OK) {
            return fail(KV_DUPLICATE_KEY, kConstraint,
                        "A record with this key already exists in table " + layout_.tableName() +
                            "; change the key or edit that record instead.");
        }
        if (s != KV_NOT_FOUND) return failFromTable(s);
    }
    if (KvStatus s = checkUnique(record, 1); s != KV_OK) return s;

    // The deleted field keeps the record the delete hid, so undoInsert or remove can bring that
    // delete back.
    if (e != nullptr) {
        // Inserting over a pending delete replaces the table's record.
        e->deleted = e->record;
        e->kind = KV_CS_UPDATED;
        replaceRecord(e, record);
        return KV_OK;
    }
    auto entry = std::make_unique<Entry>();
    entry->kind = KV_CS_INSERTED;
    const auto* bytes = static_cast<const unsigned char*>(record);
    entry->record.assign(bytes, bytes + layout_.recordLength());
    add(std::move(entry));
    return KV_OK;
}

// A missing entry, a pending delete, or an update not made over a delete is left as it is and
// answers OK.
KvStatus ChangeSet::undoInsert(const void* record) {
    Entry* e = findByKey0(record);
    if (e == nullptr) return KV_OK;
    if (e->kind == KV_CS_INSERTED) {
        erase(e);
    } else if (e->kind == KV_CS_UPDATED && !e->deleted.empty()) {
        Bytes before = std::move(e->deleted);
        e->deleted.clear();
        e->kind = KV_CS_DELETED;
        replaceRecord(e, before.data());
    }
    return KV_OK;
}

// Without an entry, the table must hold the record's key 0, otherwise there is nothing to update
// and the table's status is returned.
KvStatus ChangeSet::update(const void* record) {
    Entry* e = findByKey0(record);
    if (e != nullptr && e->kind == KV_CS_DELETED) {
        return fail(KV_NOT_FOUND, kStorage,
                    "The record was deleted among the pending changes to table " +
                        layout_.tableName() + "; insert it again instead of updating it.");
    }
    if (e == nullptr) {
        Bytes stored;
        if (KvStatus s = readTable(0, record, &stored); s != KV_OK) return failFromTable(s);
    }
    if (KvStatus s = checkUnique(record, 1); s != KV_OK) return s;

    // An UPDATED entry made over a delete keeps its deleted field, so undoInsert still works.
    if (e != nullptr) {  // a pending insert stays an insert, a pending update takes the new values
        replaceRecord(e, record);
        return KV_OK;
    }
    auto entry = std::make_unique<Entry>();
    entry->kind = KV_CS_UPDATED;
    const auto* bytes = static_cast<const unsigned char*>(record);
    entry->record.assign(bytes, bytes + layout_.recordLength());
    add(std::move(entry));
    return KV_OK;
}

// With no entry, the table's stored record is read and kept as the deleted entry, not the caller's
// copy.
KvStatus ChangeSet::remove(const void* record) {
    Entry* e = findByKey0(record);
    if (e == nullptr) {
        Bytes stored;
        if (KvStatus s = readTable(0, record, &stored); s != KV_OK) return failFromTable(s);
        auto entry = std::make_unique<Entry>();
        entry->kind = KV_CS_DELETED;
        entry->record = std::move(stored);
        add(std::move(entry));
        return KV_OK;
    }
    switch (e->kind) {
    case KV_CS_INSERTED:  // the table never saw it
        erase(e);
        return KV_OK;
    case KV_CS_UPDATED:
        e->kind = KV_CS_DELETED;
        // An UPDATED entry made over a pending delete returns to that delete with the hidden
        // record. A plain update simply becomes a delete.
        if (!e->deleted.empty()) {  // back to the delete the insert had replaced
            Bytes before = std::move(e->deleted);
            e->deleted.clear();
            replaceRecord(e, before.data());
        }
        return KV_OK;
    // Only DELETED remains, so removing it twice answers not found.
    default:
        return fail(KV_NOT_FOUND, kStorage,
                    "The record is already deleted among the pending changes to table " +
                        layout_.tableName() + ".");
    }
}

// ---- listing and posting ---------------------------------------------------------------

KvStatus ChangeSet::list(KvChangeVisitor visit, void* user) const {
    // Visits in the current order and stops at the first status the visitor returns that stops
    // processing.
    if (visit == nullptr) return KV_INVALID_ARGUMENT;
    for (const Entry* e : ordered_) {
        KvStatus s = visit(user, e->kind, e->record.data());
        if (kvStatusStops(s)) return s;
    }
    return KV_OK;
}

KvStatus ChangeSet::post() {
    endBrowse();
    // Deletes first, then updates, then inserts: a key a delete frees or an
    // update leaves may be taken by a later write, never the other way round.
    // Each write gets a copy, since the table stamps its audit fields into it;
    // the entries stay as they are until every write has succeeded.
    Bytes work;
    KvStatus result = KV_OK;
    posting_ = true;
    // On the first failed write the loops stop and the entries stay in the set. Writes already
    // made remain in the table, subject to the enclosing transaction.
    for (int32_t kind : {KV_CS_DELETED, KV_CS_UPDATED, KV_CS_INSERTED}) {
        for (const Entry* e : ordered_) {
            if (e->kind != kind) continue;
            work = e->record;
            KvStatus s = kind == KV_CS_DELETED   ? table_->remove(work.data())
                         : kind == KV_CS_UPDATED ? table_->update(work.data())
                                                 : table_->insert(work.data());
            if (kvStatusStops(s)) {
                result = failFromTable(s);
                break;
            }
        }
        if (result != KV_OK) break;
    }
    posting_ = false;
    if (result == KV_OK) {
        // Written, but durable only when the transaction around the post
        // commits: until then the entries wait outside the set.
        Posted p;
        // Each post gets its own serial so that settle can find this group among several posts
        // waiting on transactions.
        p.serial = ++serial_;
        p.entries = std::move(byKey0_);
        byKey0_.clear();
        ordered_.clear();
        const uint64_t serial = p.serial;
        p.watch = table_->watchTransaction([this, serial](bool committed) { settle(serial, committed); });
        // When the table returns a watch of 0 the group is not kept, and its entries are freed
        // together with p.
        if (p.watch != 0) posted_.push_back(std::move(p));
    }
    // Outcomes the table reported while writes were under way are settled only now, after posting_
    // is cleared.
    for (const auto& [serial, committed] : std::exchange(deferred_, {})) settle(serial, committed);
    return result;
}

// An unknown serial, already settled or dropped, is ignored. On commit the entries are simply
// freed; on rollback they are restored.
void ChangeSet::settle(uint64_t serial, bool committed) {
    if (posting_) {  // the walk over the entries must not see them change
        deferred_.emplace_back(serial, committed);
        return;
    }
    auto it = std::find_if(posted_.begin(), posted_.end(), [serial](const Posted& p) { return p.serial == serial; });
    if (it == posted_.end()) return;
    std::vector<std::unique_ptr<Entry>> entries = std::move(it->entries);
    posted_.erase(it);
    if (!committed) restore(std::move(entries));
}

// Each posted entry is merged with any newer entry for the same key 0. Example: the receipt's
// header write fails after its lines posted, and a line was edited since. The rollback turns that
// UPDATED entry back into INSERTED with the edited values, because the table no longer holds it.
// Pairs not listed keep the newer entry and drop the older one.
void ChangeSet::restore(std::vector<std::unique_ptr<Entry>> entries) {
    endBrowse();
    for (std::unique_ptr<Entry>& older : entries) {
        Entry* newer = findByKey0(older->record.data());
        if (newer == nullptr) {
            add(std::move(older));
        } else if (older->kind == KV_CS_INSERTED && newer->kind == KV_CS_UPDATED) {
            newer->kind = KV_CS_INSERTED;  // the table does not hold it after all
            newer->deleted.clear();
        } else if (older->kind == KV_CS_INSERTED && newer->kind == KV_CS_DELETED) {
            erase(newer);
        } else if (older->kind == KV_CS_DELETED && newer->kind == KV_CS_INSERTED) {
            newer->kind = KV_CS_UPDATED;  // the table holds it again
            newer->deleted = older->record;
        }
    }
}

// Unwatching stops later outcomes from reaching the set; the groups' entries are freed with
// posted_.
void ChangeSet::dropPosted() {
    for (const Posted& p : posted_) table_->unwatchTransaction(p.watch);
    posted_.clear();
}

// Dropping posted groups as well means a later rollback will no longer bring their entries back.
KvStatus ChangeSet::discard() {
    endBrowse();
    ordered_.clear();
    byKey0_.clear();
    dropPosted();
    return KV_OK;
}

}  // namespace kv::changeset
