// Moving whole records and keys between statements and the record format,
// and remembering what a link read.
#include "storage/record_io.h"

#include <cstring>

#include "kestav/view.h"

namespace kv::storage {

void readRow(Statement& st, const TableDef& def, unsigned char* record, int64_t* revision) {
    const int n = static_cast<int>(def.fields.size());
    for (int i = 0; i < n; ++i) readField(st, i, def.fields[static_cast<std::size_t>(i)], record);
    if (revision) *revision = st.columnInt(n);
}

bool bindKey(Statement& st, int first, const TableDef& def, int key, int from, int to,
             const unsigned char* record, BindScratch& scratch) {
    const KeyDef& k = def.keys[static_cast<std::size_t>(key)];
    for (int s = from; s < to; ++s)
        if (!bindField(st, first + s - from,
                       def.fields[static_cast<std::size_t>(k.segments[static_cast<std::size_t>(s)])], record,
                       scratch))
            return false;
    return true;
}

void recordIdentity(const TableDef& def, const unsigned char* record, std::string& out) {
    out.assign(def.name);
    out += '\0';
    for (int seg : def.keys[0].segments) appendCanonical(out, def.fields[static_cast<std::size_t>(seg)], record);
}

std::string recordIdentity(const TableDef& def, const unsigned char* record) {
    std::string id;
    recordIdentity(def, record, id);
    return id;
}

void rememberRecord(Link& link, const TableDef& def, const unsigned char* record, int64_t revision) {
    // One identity buffer per thread: remembering costs no allocation once warm.
    thread_local std::string identity;
    recordIdentity(def, record, identity);
    link.memory().remember(identity, revision, record, def.recordLength(), link.depth());
}

KvStatus failBadValue(Link& link, const TableDef& def, const unsigned char* record) {
    std::string field;
    for (const FieldDef& f : def.fields) {
        if (f.type != KV_TYPE_DATE && f.type != KV_TYPE_TIME && f.type != KV_TYPE_DECIMAL) continue;
        __int128 x;
        if (!packedToInteger(record + f.offset, f.size, x)) {
            field = f.name;
            break;
        }
    }
    return link.fail(KV_BAD_VALUE, kStorage, 0,
                     "Field " + field + " of table " + def.name +
                         " does not hold a valid number; correct the value and try again.");
}

}  // namespace kv::storage
