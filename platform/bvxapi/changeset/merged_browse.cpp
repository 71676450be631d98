// Browsing a change set: the pending entries merged with the table's browse in
// the set's order, in either direction.
//
// The table side is the table's own browse over the order key, one record
// ahead (the record it will hand out next); records whose key 0 the set holds
// are skipped there, because the set deletes them or shows its own version
// at that version's place.  The pending side is found anew at every step by
// searching the ordered entries beyond the last record handed out, so changes
// to the set between steps can neither invalidate the browse nor repeat a
// record.  The range: the order key's first prefixSegments segments equal the
// start record's, and so do the fixed segments of key 0.
//
// A filter given to the browse goes to the table's side only: the database
// leaves out the stored records it rejects (a stored record the set holds is
// skipped there anyway), and the pending records are handed out for the
// caller to test, as every record it is handed.
#include <algorithm>
#include <cstring>

#include "changeset/change_set.h"

namespace kv::changeset {

int ChangeSet::fixedInOrder() const {
    // The fixed segments bound the table's browse only where the order key begins with them.
    if (fixed_ == 0 || layout_.segmentCount(order_) < fixed_) return 0;
    for (int s = 0; s < fixed_; ++s) {
        if (layout_.segmentField(order_, s) != layout_.segmentField(0, s)) return 0;
    }
    return fixed_;
}

bool ChangeSet::inRange(const void* record) const {
    const Bytes& start = browse_->start;
    return layout_.compareKey(order_, record, start.data(), browse_->prefix) == 0 &&
           layout_.compareKey(0, record, start.data(), fixed_) == 0;
}

const Entry* ChangeSet::nextPending() const {
    const Browse& b = *browse_;
    const void* start = b.start.data();
    auto keyBefore = [this](const Entry* e, const void* r) {
        return layout_.compareKey(order_, e->record.data(), r) < 0;
    };
    auto keyAfter = [this](const void* r, const Entry* e) {
        return layout_.compareKey(order_, r, e->record.data()) < 0;
    };
    auto fullBefore = [this](const Entry* e, const void* r) {
        return compareOrder(e->record.data(), r) < 0;
    };
    auto fullAfter = [this](const void* r, const Entry* e) {
        return compareOrder(r, e->record.data()) < 0;
    };
    // From the first (or last) record of the range: only the prefix counts.
    auto rangeBefore = [this, &b](const Entry* e, const void* r) {
        return layout_.compareKey(order_, e->record.data(), r, b.prefix) < 0;
    };
    auto rangeAfter = [this, &b](const void* r, const Entry* e) {
        return layout_.compareKey(order_, r, e->record.data(), b.prefix) < 0;
    };
    // Entries of the prefix range stand together around the start record, so
    // the first one outside it in the browse direction ends the range.
    auto usable = [&](const Entry* e, bool* pastRange) {
        *pastRange = layout_.compareKey(order_, e->record.data(), start, b.prefix) != 0;
        return !*pastRange && e->kind != KV_CS_DELETED && inRange(e->record.data());
    };
    bool past = false;
    if (!b.backward) {
        auto it = !b.last.empty() ? std::upper_bound(ordered_.begin(), ordered_.end(),
                                                     b.last.data(), fullAfter)
                  : b.first ? std::lower_bound(ordered_.begin(), ordered_.end(), start, rangeBefore)
                  : b.after ? std::upper_bound(ordered_.begin(), ordered_.end(), start, keyAfter)
                            : std::lower_bound(ordered_.begin(), ordered_.end(), start, keyBefore);
        for (; it != ordered_.end(); ++it) {
            if (usable(*it, &past)) return *it;
            if (past) break;
        }
        return nullptr;
    }
    auto end = !b.last.empty() ? std::lower_bound(ordered_.begin(), ordered_.end(),
                                                  b.last.data(), fullBefore)
               : b.first ? std::upper_bound(ordered_.begin(), ordered_.end(), start, rangeAfter)
               : b.after ? std::lower_bound(ordered_.begin(), ordered_.end(), start, keyBefore)
                         : std::upper_bound(ordered_.begin(), ordered_.end(), start, keyAfter);
    while (end != ordered_.begin()) {
        --end;
        if (usable(*end, &past)) return *end;
        if (past) break;
    }
    return nullptr;
}

KvStatus ChangeSet::advanceTable() {
    Browse& b = *browse_;
    while (b.tableOpen) {
        if (b.tableAdvance) {
            b.tableAdvance = false;
            KvStatus s = table_->browseNext(b.tableRecord.data());
            if (s == KV_END_OF_RANGE) {
                b.tableOpen = false;
                break;
            }
            if (kvStatusStops(s)) {
                b.tableOpen = false;
                return failFromTable(s);
            }
        }
        if (findByKey0(b.tableRecord.data()) == nullptr && inRange(b.tableRecord.data())) break;
        b.tableAdvance = true;
    }
    return KV_OK;
}

void ChangeSet::endBrowse() {
    if (browse_ && browse_->tableStarted) table_->browseEnd();
    browse_.reset();
}

KvStatus ChangeSet::browseStart(void* record, int16_t prefixSegments, int32_t flags, const KvFilter* filter) {
    endBrowse();
    if (prefixSegments < 0 || prefixSegments > layout_.segmentCount(order_)) {
        return fail(KV_INVALID_ARGUMENT, 5,
                    "Key " + std::to_string(order_) + " of table " + layout_.tableName() +
                        " has " + std::to_string(layout_.segmentCount(order_)) +
                        " segments; a browse cannot be bounded by " +
                        std::to_string(prefixSegments) + " of them.");
    }
    auto b = std::make_unique<Browse>();
    b->backward = (flags & KV_BROWSE_BACKWARD) != 0;
    b->after = (flags & KV_BROWSE_AFTER) != 0;
    b->first = (flags & KV_BROWSE_FIRST) != 0;
    b->prefix = prefixSegments;
    const auto* bytes = static_cast<const unsigned char*>(record);
    b->start.assign(bytes, bytes + layout_.recordLength());
    b->tableRecord = b->start;

    // Pending records take no locks: the set writes them at its post, where
    // the table checks them against other users' changes.
    const int32_t tableFlags = flags & (KV_BROWSE_BACKWARD | KV_BROWSE_AFTER | KV_BROWSE_FIRST);
    const auto tablePrefix = static_cast<int16_t>(std::max<int>(prefixSegments, fixedInOrder()));
    KvStatus s = table_->browseStart(static_cast<int16_t>(order_), b->tableRecord.data(),
                                     tablePrefix, tableFlags, filter);
    if (s != KV_END_OF_RANGE && kvStatusStops(s)) return failFromTable(s);
    b->tableStarted = true;
    b->tableOpen = s != KV_END_OF_RANGE;
    browse_ = std::move(b);
    return next(record);
}

KvStatus ChangeSet::next(void* record) {
    if (!browse_) {
        return fail(KV_END_OF_RANGE, 1,
                    "No browse of the pending changes to table " + layout_.tableName() +
                        " is open; start one before asking for the next record.");
    }
    if (KvStatus s = advanceTable(); s != KV_OK) return s;
    Browse& b = *browse_;
    const Entry* pending = nextPending();
    const unsigned char* stored = b.tableOpen ? b.tableRecord.data() : nullptr;
    if (pending == nullptr && stored == nullptr) {
        return fail(KV_END_OF_RANGE, 1,
                    "No further record in this range of table " + layout_.tableName() + ".");
    }
    bool takePending = stored == nullptr;
    if (pending != nullptr && stored != nullptr) {
        const int c = compareOrder(pending->record.data(), stored);
        takePending = b.backward ? c >= 0 : c <= 0;
    }
    const unsigned char* chosen = takePending ? pending->record.data() : stored;
    b.last.assign(chosen, chosen + layout_.recordLength());
    if (!takePending) b.tableAdvance = true;
    std::memcpy(record, b.last.data(), b.last.size());
    return KV_OK;
}

}  // namespace kv::changeset
