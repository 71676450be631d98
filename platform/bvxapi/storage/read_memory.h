// What a link remembers of the records it read by key, inserted or wrote:
// the revision and the before-image of each, by table and key-0 value.
// dbUpdate compares the revision to detect a change by another session
// (122); dbReconcile merges against the before-image.  The rows a browse
// hands out are not copied here one by one: the browse keeps its block of
// rows and a copy of the row it handed out last, which is the one its caller
// holds (browse.h); recall() in record_io.h looks in both places.  Rows of a
// browse's earlier blocks are not remembered: they are updated without the
// check, as a record pushed out of this memory is (the callers update the
// record they hold, or read it again first).
//
// Bounded: a fixed number of slots, each identity hashed to one slot, so the
// memory never grows and remembering costs no allocation once slots are warm.
// A record pushed out by a later one is updated without the check, as a
// record that was never read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::storage {

class ReadMemory {
public:
    struct Entry {
        bool used = false;
        std::string identity;
        int64_t revision = 0;
        std::string image;  // the record as read (record length bytes)
        int level = 0;      // transaction level the read or write happened in
        uint64_t seq = 0;   // when (Link::nextSeq), to tell the later of two reads
    };

    explicit ReadMemory(std::size_t slots = 2048) : slots_(slots) {}

    void remember(const std::string& identity, int64_t revision, const unsigned char* record,
                  std::size_t length, int level, uint64_t seq) {
        Entry& e = slots_[slotOf(identity)];
        e.level = level;
        e.used = true;
        e.identity.assign(identity);
        e.revision = revision;
        e.seq = seq;
        e.image.assign(reinterpret_cast<const char*>(record), length);
    }
    const Entry* find(const std::string& identity) const {
        const Entry& e = slots_[slotOf(identity)];
        return (e.used && e.identity == identity) ? &e : nullptr;
    }
    void forget(const std::string& identity) {
        Entry& e = slots_[slotOf(identity)];
        if (e.used && e.identity == identity) e.used = false;
    }
    void clear() {
        for (Entry& e : slots_) e.used = false;
    }
    // Level `level` was rolled back: what was remembered in it may be undone.
    void dropLevel(int level) {
        for (Entry& e : slots_)
            if (e.level >= level) e.used = false;
    }
    // Level `level` was committed into the level around it.
    void mergeLevel(int level) {
        for (Entry& e : slots_)
            if (e.level >= level) e.level = level - 1;
    }

private:
    std::size_t slotOf(const std::string& identity) const {
        return std::hash<std::string>{}(identity) % slots_.size();
    }
    std::vector<Entry> slots_;
};

}  // namespace kv::storage
