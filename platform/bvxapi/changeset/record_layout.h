// A table's record layout as a change set needs it: where each field lies and
// how its values compare, and which fields make up each key.
//
// The layout is read from the table definition records of view.h (the header,
// the 18-byte field entries and the key words: flags, segment count, field
// indexes).  Keys compare segment by segment with kvFieldCompare, so that a
// pending record sorts exactly where the table would put it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "kestav/view.h"

namespace kv::changeset {

class RecordLayout {
public:
    // Reads and checks the definition; on a fault answers false and says why.
    static bool build(const KvTableHeader* header, const KvFieldEntry* fields,
                      const uint16_t* keys, RecordLayout* out, std::string* why);

    uint16_t recordLength() const { return recordLength_; }
    int keyCount() const { return static_cast<int>(keys_.size()); }
    int segmentCount(int key) const { return static_cast<int>(keys_[key].size()); }
    // The table name without its padding blanks, for messages.
    const std::string& tableName() const { return tableName_; }

    // Compares the first `segments` segments of key `key` (-1 = all of them).
    int compareKey(int key, const void* a, const void* b, int segments = -1) const;
    // Compares one field of two records.
    int compareField(uint16_t field, const void* a, const void* b) const;
    // The field index of segment `segment` of key `key`.
    uint16_t segmentField(int key, int segment) const { return keys_[key][segment]; }

private:
    struct Field {
        uint16_t offset;
        int16_t size;
        int16_t type;
        int16_t decimals;
    };
    uint16_t recordLength_ = 0;
    std::string tableName_;
    std::vector<Field> fields_;
    std::vector<std::vector<uint16_t>> keys_;  // per key, its segments' field indexes
};

}  // namespace kv::changeset
