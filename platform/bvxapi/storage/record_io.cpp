// Moving whole records and keys between statements and the record format,
// and remembering what a link read.
#include "storage/record_io.h"

#include <cstring>

#include "storage/browse.h"

#include "kestav/view.h"

namespace kv::storage {

// The fields fill the columns from 0 to n - 1, so the revision is read from column n, the one
// after the last field. For a table of 5 fields, the revision is column 5. A null revision pointer
// skips that read.
void readRow(Statement& st, const TableDef& def, unsigned char* record, int64_t* revision) {
    const int n = static_cast<int>(def.fields.size());
    st.readFields(def.fields.data(), def.fields.size(), record);
    if (revision) *revision = st.columnInt(n);
}

// Segment s goes to parameter first + s - from. With from 1, to 3 and first 4, segment 1 binds
// parameter 4 and segment 2 binds parameter 5. The loop stops at the first segment that cannot be
// bound, and the segments bound before it stay bound.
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

// The identity is the table name, a zero byte, then each key-0 segment in canonical form, so two
// tables with equal keys never share an identity. assign clears whatever a reused buffer held
// before.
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
    // The entry is stored at the link's current depth, so that dropLevel and mergeLevel act on it.
    // It gets a fresh sequence number, so recall can weigh it against the rows that browses handed
    // out.
    link.memory().remember(identity, revision, record, def.recordLength(), link.depth(), link.nextSeq());
}

// recall starts from the ReadMemory entry's seq, or 0 when there is none. Every browse of this
// table whose copy is later than the best seq so far, and not undone, replaces the answer. So
// after all browses are checked, the latest source wins, and a seq still 0 means nothing was
// found.
bool recall(Link& link, const TableState& table, const std::string& identity, Recalled& out) {
    const ReadMemory::Entry* e = link.memory().find(identity);
    uint64_t seq = 0;
    if (e) {
        out.revision = e->revision;
        out.image = reinterpret_cast<const unsigned char*>(e->image.data());
        seq = e->seq;
    }
    const TableDef& def = *table.def;
    const std::size_t len = def.recordLength();
    std::string rowIdentity;
    // A read is still good unless it happened inside a transaction level
    // that has been rolled back since.
    auto undone = [&](int level, uint64_t rollbacks) { return level > 0 && rollbacks != link.rollbacks(); };
    link.forEachFile([&](OpenTable& t) {
        if (t.table.get() != &table || !t.browse) return;
        const BrowseState& st = *t.browse;
        // The browse's last handed-out row is tried first. A match returns from this browse only,
        // so its block is skipped, but later browses can still win with a larger seq.
        if (st.haveOut && st.outSeq > seq && !undone(st.outLevel, st.outRollbacks)) {
            recordIdentity(def, st.outRow, rowIdentity);
            if (rowIdentity == identity) {
                out.revision = st.outRevision;
                out.image = st.outRow;
                seq = st.outSeq;
                return;
            }
        }
        // The rows of the current block handed out before the last one.
        if (!st.started || st.blockSeq <= seq || undone(st.blockLevel, st.blockRollbacks)) return;
        // Only rows below pos were handed out. Bounding by count as well keeps i inside the rows
        // actually in the block.
        for (std::size_t i = 0; i < st.pos && i < st.count; ++i) {
            const unsigned char* row = st.rows.data() + i * len;
            recordIdentity(def, row, rowIdentity);
            if (rowIdentity != identity) continue;
            out.revision = st.revisions[i];
            out.image = row;
            seq = st.blockSeq;
            return;
        }
    });
    return seq != 0;
}

// The write is stored in the ReadMemory at the current depth. Then every copy that a browse of
// this table handed out is brought up to date as well, so recall gives the written version
// whichever source it ends up choosing.
void rememberWrite(Link& link, const TableState& table, const std::string& identity, const unsigned char* record,
                   int64_t revision) {
    const TableDef& def = *table.def;
    const std::size_t len = def.recordLength();
    link.memory().remember(identity, revision, record, len, link.depth(), link.nextSeq());
    thread_local std::string held;
    link.forEachFile([&](OpenTable& t) {
        if (t.table.get() != &table || !t.browse) return;
        BrowseState& st = *t.browse;
        // Both point into storage the browse owns (its block or its copy).
        if (st.haveOut) {
            recordIdentity(def, st.outRow, held);
            if (held == identity) {
                std::memcpy(const_cast<unsigned char*>(st.outRow), record, len);
                st.outRevision = revision;
            }
        }
        // Unlike recall, this loop checks neither seq nor rolled-back levels: every handed-out row
        // with this identity is overwritten, and so are its duplicates.
        if (!st.started) return;
        for (std::size_t i = 0; i < st.pos && i < st.count; ++i) {
            unsigned char* row = st.rows.data() + i * len;
            recordIdentity(def, row, held);
            if (held != identity) continue;
            std::memcpy(row, record, len);
            st.revisions[i] = revision;
        }
    });
}

namespace {

// fetchWith binds every segment of the key from record to parameters starting at 0, then steps
// once. A Busy error means the lock timeout ran out and becomes KV_LOCKED. Done means no row
// matched.
KvStatus fetchWith(Link& link, const TableDef& def, int key, const std::string& sql,
                   const unsigned char* record, unsigned char* out, int64_t* revision) {
    Statement* s = link.conn().statement(sql);
    if (!s) return link.failBackend("Reading a record of table " + def.name);
    StatementUse use(s);
    const int segs = static_cast<int>(def.keys[static_cast<std::size_t>(key)].segments.size());
    link.scratch().prepare(static_cast<std::size_t>(segs));
    if (!bindKey(*s, 0, def, key, 0, segs, record, link.scratch())) return failBadValue(link, def, record);
    Step r = s->step();
    if (r == Step::Error) {
        if (link.conn().lastError().kind == Failure::Busy) return failLocked(link, def, record, key);
        return link.failBackend("Reading a record of table " + def.name);
    }
    if (r == Step::Done)
        return link.fail(KV_NOT_FOUND, kStorage, 0,
                         "No record with key " + keyText(def, key, record) + " exists in " + def.name + ".");
    std::memcpy(out, record, def.recordLength());  // bytes outside the fields stay as given
    readRow(*s, def, out, revision);
    return KV_OK;
}

}  // namespace

KvStatus fetchByKey(Link& link, const TableDef& def, int key, const unsigned char* record,
                    unsigned char* out, int64_t* revision) {
    return fetchWith(link, def, key, def.sqlSelectByKey[static_cast<std::size_t>(key)], record, out, revision);
}

// beginLockScope sets opened when it started an implicit scope just for this read.
KvStatus fetchLocked(Link& link, const TableDef& def, int key, const unsigned char* record,
                     unsigned char* out, int64_t* revision) {
    bool opened = false;
    if (KvStatus s = link.beginLockScope(&opened); s != KV_OK) return s;
    KvStatus s = fetchWith(link, def, key, def.sqlSelectByKeyLock[static_cast<std::size_t>(key)], record,
                           out, revision);
    if (s != KV_OK && opened) {
        // A lock scope opened for this read alone holds nothing now.
        KvDbError saved = link.lastError();
        link.endLockScope(false);
        link.fail(saved.status, saved.category, saved.code, saved.text);
    }
    return s;
}

// key picks the key whose values name the record in the message. The default, 0, names it by its
// primary key.
KvStatus failLocked(Link& link, const TableDef& def, const unsigned char* record, int key) {
    // Without row locks (SQLite) the whole database is locked, not a record.
    if (!link.rowLocks())
        return link.fail(KV_LOCKED, kLock, link.conn().lastError().code,
                         "The company database is busy: another session holds a write transaction; "
                         "try again when that session has saved or cancelled its work.");
    return link.fail(KV_LOCKED, kLock, link.conn().lastError().code,
                     "The record with key " + keyText(def, key, record) + " in " + def.name +
                         " is locked by another session; try again when that session has saved its work.");
}

// Only date, time and decimal fields are tested here, each by packedToInteger. The first one that
// fails is named; when none fails, the field name in the text stays empty.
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
