// Reading a table definition into a RecordLayout and comparing records by key.
#include "changeset/record_layout.h"

#include <algorithm>

#include "kestav/decimal.h"

namespace kv::changeset {

// Everything is built into a local layout and moved into out only after every check passes, so out
// is left as it was on any failure and why holds the reason.
bool RecordLayout::build(const KvTableHeader* header, const KvFieldEntry* fields,
                         const uint16_t* keys, RecordLayout* out, std::string* why) {
    if (header == nullptr || fields == nullptr || keys == nullptr) {
        *why = "The change set needs the table's header, field entries and key entries.";
        return false;
    }
    RecordLayout layout;
    layout.recordLength_ = header->recordLength;
    layout.tableName_.assign(header->name, sizeof header->name);
    // The stored name is blank-padded to a fixed width, so trailing blanks are cut. An all-blank
    // name gives npos, and npos + 1 wraps to 0, so the whole string is erased and the name is
    // empty.
    layout.tableName_.erase(layout.tableName_.find_last_not_of(' ') + 1);
    if (header->recordLength == 0 || header->fieldCount == 0 || header->keyCount == 0) {
        *why = "The definition of table " + layout.tableName_ +
               " has no record length, fields or keys; a change set needs all three.";
        return false;
    }
    for (uint16_t i = 0; i < header->fieldCount; ++i) {
        const KvFieldEntry& f = fields[i];
        // A field must end inside the record. In a 32-byte record, offset 21 with size 11 ends at
        // 32 and is accepted; size 12 would be refused.
        if (f.size == 0 || f.offset + f.size > header->recordLength) {
            std::string name(f.name, sizeof f.name);
            name.erase(name.find_last_not_of(' ') + 1);
            *why = "Field " + name + " of table " +
                   layout.tableName_ + " lies outside the record; correct the table definition.";
            return false;
        }
        layout.fields_.push_back({f.offset, static_cast<int16_t>(f.size),
                                  static_cast<int16_t>(f.type), static_cast<int16_t>(f.decimals)});
    }
    const uint16_t* key = keys;
    // Key entries are runs of words of varying length, so kvKeyNext steps from one key to the next
    // rather than a fixed stride.
    for (uint16_t k = 0; k < header->keyCount; ++k, key = kvKeyNext(key)) {
        // The words are flags, segment count, then the field indexes. {0, 3, 0, 1, 2} gives count
        // 3 and segments 0, 1, 2.
        std::vector<uint16_t> segments(key + 2, key + 2 + key[1]);
        for (uint16_t field : segments) {
            // Field indexes are checked before the empty case, so a key fails on whichever fault
            // it has; both end the build.
            if (field >= header->fieldCount) {
                *why = "Key " + std::to_string(k) + " of table " + layout.tableName_ +
                       " names a field that the table does not have; correct the key entries.";
                return false;
            }
        }
        if (segments.empty()) {
            *why = "Key " + std::to_string(k) + " of table " + layout.tableName_ +
                   " has no segments; correct the key entries.";
            return false;
        }
        layout.keys_.push_back(std::move(segments));
    }
    *out = std::move(layout);
    return true;
}

// Both records must follow this layout: the same offset is applied to each, and kvFieldCompare
// orders the bytes by the field's type, size and decimals.
int RecordLayout::compareField(uint16_t field, const void* a, const void* b) const {
    const Field& f = fields_[field];
    const auto* pa = static_cast<const unsigned char*>(a) + f.offset;
    const auto* pb = static_cast<const unsigned char*>(b) + f.offset;
    return kvFieldCompare(f.type, f.size, f.decimals, pa, pb);
}

int RecordLayout::compareKey(int key, const void* a, const void* b, int segments) const {
    const std::vector<uint16_t>& fields = keys_[key];
    // A negative count means every segment; a larger one is clamped to the key's length. A count
    // of 0 compares nothing, so any two records compare equal.
    const size_t count = segments < 0 ? fields.size()
                                      : std::min(fields.size(), static_cast<size_t>(segments));
    for (size_t s = 0; s < count; ++s) {
        // The first unequal segment decides, and its result is reduced to -1 or 1 whatever size
        // kvFieldCompare returned.
        if (int c = compareField(fields[s], a, b); c != 0) return c < 0 ? -1 : 1;
    }
    return 0;
}

}  // namespace kv::changeset
