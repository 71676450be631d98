// Test support: an in-memory table behind the TableSource interface, with the
// db routines' answers (119, 121, 104 on any key) and a write fault on demand.
// Records are kept unordered; every lookup and browse step scans them, which
// keeps the table obviously right at the sizes tests use.
#pragma once

#include <cstdio>
#include <cstring>
#include <vector>

#include "changeset/change_set.h"
#include "changeset/record_layout.h"
#include "changeset/table_source.h"

namespace kv::changeset::testing {

class MemoryTable final : public TableSource {
public:
    explicit MemoryTable(const RecordLayout& layout) : layout_(layout) {}

    std::vector<Bytes> rows;  // the table's records
    int writes = 0;           // successful writes so far
    int failAtWrite = -1;     // the write with this number (0-based) answers KV_DB_ERROR

    KvStatus read(int16_t key, void* record) override {
        for (const Bytes& r : rows) {
            if (layout_.compareKey(key, r.data(), record) == 0) {
                std::memcpy(record, r.data(), r.size());
                return KV_OK;
            }
        }
        return setError(KV_NOT_FOUND, "No such record in the memory table.");
    }

    // The filter is not applied: the set's caller tests every record anyway.
    KvStatus browseStart(int16_t key, void* record, int16_t prefix, int32_t flags, const KvFilter*) override {
        key_ = key;
        prefix_ = prefix;
        backward_ = (flags & KV_BROWSE_BACKWARD) != 0;
        start_.assign(static_cast<unsigned char*>(record),
                      static_cast<unsigned char*>(record) + layout_.recordLength());
        const Bytes* first = step(start_, (flags & KV_BROWSE_AFTER) == 0, false);
        return hand(first, record);
    }

    KvStatus browseNext(void* record) override {
        return hand(step(last_, false, true), record);
    }

    void browseEnd() override { ++browseEnds; }
    int browseEnds = 0;

    KvStatus insert(void* record) override {
        if (KvStatus s = fault(); s != KV_OK) return s;
        for (const Bytes& r : rows) {
            for (int k = 0; k < layout_.keyCount(); ++k) {
                if (layout_.compareKey(k, r.data(), record) == 0) {
                    return setError(KV_DUPLICATE_KEY, "Duplicate key in the memory table.");
                }
            }
        }
        const auto* b = static_cast<const unsigned char*>(record);
        rows.emplace_back(b, b + layout_.recordLength());
        ++writes;
        return KV_OK;
    }

    KvStatus update(void* record) override {
        if (KvStatus s = fault(); s != KV_OK) return s;
        for (Bytes& r : rows) {
            if (layout_.compareKey(0, r.data(), record) == 0) {
                std::memcpy(r.data(), record, r.size());
                ++writes;
                return KV_OK;
            }
        }
        return setError(KV_NOT_FOUND, "No such record to update in the memory table.");
    }

    KvStatus remove(const void* record) override {
        if (KvStatus s = fault(); s != KV_OK) return s;
        for (auto it = rows.begin(); it != rows.end(); ++it) {
            if (layout_.compareKey(0, it->data(), record) == 0) {
                rows.erase(it);
                ++writes;
                return KV_OK;
            }
        }
        return setError(KV_NOT_FOUND, "No such record to delete in the memory table.");
    }

    void lastError(KvDbError* error) override { *error = error_; }

private:
    KvStatus fault() {
        if (writes == failAtWrite) return setError(KV_DB_ERROR, "Injected write failure.");
        return KV_OK;
    }

    KvStatus setError(KvStatus status, const char* text) {
        error_ = KvDbError{};
        error_.size = sizeof(KvDbError);
        error_.category = 1;
        error_.status = status;
        std::snprintf(error_.text, sizeof error_.text, "%s", text);
        return status;
    }

    // The nearest record beyond `from` in the browse direction (at it when
    // inclusive), within the prefix range; full is the order key then key 0.
    const Bytes* step(const Bytes& from, bool inclusive, bool full) const {
        const Bytes* best = nullptr;
        for (const Bytes& r : rows) {
            if (layout_.compareKey(key_, r.data(), start_.data(), prefix_) != 0) continue;
            int c = compare(r.data(), from.data(), full);
            if (backward_) c = -c;
            if (c < 0 || (c == 0 && !inclusive)) continue;
            if (best == nullptr || (backward_ ? compare(r.data(), best->data(), true) > 0
                                              : compare(r.data(), best->data(), true) < 0)) {
                best = &r;
            }
        }
        return best;
    }

    int compare(const void* a, const void* b, bool full) const {
        int c = layout_.compareKey(key_, a, b);
        if (c == 0 && full) c = layout_.compareKey(0, a, b);
        return c;
    }

    KvStatus hand(const Bytes* row, void* record) {
        if (row == nullptr) return setError(KV_END_OF_RANGE, "End of range.");
        last_ = *row;
        std::memcpy(record, row->data(), row->size());
        return KV_OK;
    }

    const RecordLayout& layout_;
    KvDbError error_{};
    int16_t key_ = 0;
    int16_t prefix_ = 0;
    bool backward_ = false;
    Bytes start_, last_;
};

}  // namespace kv::changeset::testing
