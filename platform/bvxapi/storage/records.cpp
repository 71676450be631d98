// Record routines: dbRead, dbReadLock, dbExists, dbInsert, dbUpdate, dbDelete,
// dbReconcile, dbUnlock.
//
// Change detection: every row carries a revision, raised by each update.  A
// link remembers the revision of each record it reads or writes, and the
// image of the records read by key or handed out by a browse (read_memory.h,
// recall() in record_io.h); dbUpdate writes only when the stored revision is
// still the remembered one, else answers 122, and dbReconcile merges the
// stored record with this session's changes against the remembered image.
//
// Locks: dbReadLock reads with the engine's row lock (SELECT ... FOR UPDATE
// on PostgreSQL), held until the transaction ends; outside a transaction the
// link opens an implicit one for the lock's life (link.h).  A record another
// session holds is waited for up to the lock timeout, then answered 106 with
// the record named.  SQLite has no row locks: inside a transaction the link
// holds the database's write lock (BEGIN IMMEDIATE), which covers every
// record; outside one dbReadLock reads, and the revisions above find another
// session's change when this one writes.
#include <chrono>
#include <cstring>
#include <ctime>

#include "kestav/db.h"
#include "kestav/decimal.h"
#include "storage/api.h"
#include "storage/record_io.h"

using namespace kv::storage;

namespace {

void stampText(unsigned char* field, std::size_t size, const std::string& text) {
    std::memset(field, ' ', size);
    std::memcpy(field, text.data(), text.size() < size ? text.size() : size);
}

// The audit fields: today's date and the time now (local), the link's user and company.
void stampAudit(const Link& link, const TableDef& def, unsigned char* record) {
    using namespace std::chrono;
    const auto now = system_clock::now();
    const std::time_t t = system_clock::to_time_t(now);
    // The local calendar is looked up once a second, not once a record.
    thread_local std::time_t second = -1;
    thread_local int64_t date = 0, hms = 0;
    if (t != second) {
        std::tm tm{};
        localtime_r(&t, &tm);
        date = (tm.tm_year + 1900) * 10000 + (tm.tm_mon + 1) * 100 + tm.tm_mday;
        hms = tm.tm_hour * 1000000 + tm.tm_min * 10000 + tm.tm_sec * 100;
        second = t;
    }
    const auto hundredths = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000 / 10;
    auto field = [&](int index) { return def.fields[static_cast<std::size_t>(index)]; };
    if (def.auditDate >= 0) {
        const FieldDef f = field(def.auditDate);
        packedFromInteger(date, record + f.offset, f.size);
    }
    if (def.auditTime >= 0) {
        const FieldDef f = field(def.auditTime);
        packedFromInteger(hms + hundredths, record + f.offset, f.size);
    }
    if (def.auditUser >= 0) {
        const FieldDef f = field(def.auditUser);
        stampText(record + f.offset, f.size, link.owner().user);
    }
    if (def.auditOrg >= 0) {
        const FieldDef f = field(def.auditOrg);
        stampText(record + f.offset, f.size, link.owner().company);
    }
}

// Found (KV_OK), not found (KV_NOT_FOUND), or a failure.
KvStatus exists(Link& link, const TableDef& def, int key, const unsigned char* record) {
    Statement* s = link.conn().statement(def.sqlExistsByKey[static_cast<std::size_t>(key)]);
    if (!s) return link.failBackend("Looking up a record of table " + def.name);
    StatementUse use(s);
    link.scratch().prepare(def.keys[static_cast<std::size_t>(key)].segments.size());
    if (!bindKey(*s, 0, def, key, 0, static_cast<int>(def.keys[static_cast<std::size_t>(key)].segments.size()),
                 record, link.scratch()))
        return failBadValue(link, def, record);
    Step r = s->step();
    if (r == Step::Error) return link.failBackend("Looking up a record of table " + def.name);
    return r == Step::Row ? KV_OK : KV_NOT_FOUND;
}

// The text of a duplicate: which key of record already exists.
KvStatus failDuplicate(Link& link, const TableDef& def, const unsigned char* record) {
    const BackendError saved = link.conn().lastError();
    for (std::size_t k = 0; k < def.keys.size(); ++k)
        if (exists(link, def, static_cast<int>(k), record) == KV_OK)
            return link.fail(KV_DUPLICATE_KEY, kConstraint, saved.code,
                             "A record with key " + keyText(def, static_cast<int>(k), record) +
                                 " already exists in " + def.name + ".");
    return link.fail(KV_DUPLICATE_KEY, kConstraint, saved.code,
                     "A record with the same key already exists in " + def.name + ".");
}

KvStatus readRecord(Link& link, OpenTable& t, int16_t key, void* record, bool lock) {
    const TableDef& def = *t.table->def;
    if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
    unsigned char* out = link.work(0, def.recordLength());
    int64_t revision = 0;
    KvStatus s = lock ? fetchLocked(link, def, key, static_cast<unsigned char*>(record), out, &revision)
                      : fetchByKey(link, def, key, static_cast<unsigned char*>(record), out, &revision);
    if (s != KV_OK) return s;
    std::memcpy(record, out, def.recordLength());
    rememberRecord(link, def, out, revision);
    return KV_OK;
}

bool sameValue(const FieldDef& f, const unsigned char* a, const unsigned char* b) {
    return kvFieldCompare(f.type, static_cast<int16_t>(f.size), f.decimals, a + f.offset,
                          b + f.offset) == 0;
}

}  // namespace

extern "C" KvStatus dbRead(KvLink handle, KvFile file, int16_t key, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) {
        return readRecord(link, t, key, record, false);
    });
}

extern "C" KvStatus dbReadLock(KvLink handle, KvFile file, int16_t key, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) {
        return readRecord(link, t, key, record, true);
    });
}

extern "C" KvStatus dbExists(KvLink handle, KvFile file, int16_t key, const void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
        const auto* rec = static_cast<const unsigned char*>(record);
        KvStatus s = exists(link, def, key, rec);
        if (s == KV_NOT_FOUND)  // for a caller that reports it
            return link.fail(KV_NOT_FOUND, kStorage, 0,
                             "No record with key " + keyText(def, key, rec) + " exists in " + def.name + ".");
        return s;
    });
}

extern "C" KvStatus dbInsert(KvLink handle, KvFile file, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        const std::size_t len = def.recordLength();
        // Stamped in a copy: the caller's record receives the stamps only when the insert succeeds.
        unsigned char* row = link.work(0, len);
        std::memcpy(row, record, len);
        stampAudit(link, def, row);
        Statement* s = link.conn().statement(def.sqlInsert);
        if (!s) return link.failBackend("Adding a record to table " + def.name);
        StatementUse use(s);
        link.scratch().prepare(def.fields.size());
        for (std::size_t i = 0; i < def.fields.size(); ++i)
            if (!bindField(*s, static_cast<int>(i), def.fields[i], row, link.scratch()))
                return failBadValue(link, def, row);
        const Step r = s->step();
        if (r == Step::Error) {
            if (link.conn().lastError().kind == Failure::Duplicate) return failDuplicate(link, def, row);
            if (link.conn().lastError().kind == Failure::Busy) return failLocked(link, def, row);
            return link.failBackend("Adding a record to table " + def.name);
        }
        if (def.insertAnswersRow && r == Step::Done) return failDuplicate(link, def, row);  // nothing inserted
        ++t.table->generation;
        std::memcpy(record, row, len);
        // With its image: a later change by another session merges.
        rememberWrite(link, *t.table, recordIdentity(def, row), row, 1);
        return link.afterWrite();
    });
}

extern "C" KvStatus dbUpdate(KvLink handle, KvFile file, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        const std::size_t len = def.recordLength();
        unsigned char* row = link.work(0, len);
        std::memcpy(row, record, len);
        stampAudit(link, def, row);
        const std::string identity = recordIdentity(def, row);
        Recalled read;
        const bool seen = recall(link, *t.table, identity, read);
        Statement* s = link.conn().statement(seen ? def.sqlUpdateChecked : def.sqlUpdate);
        if (!s) return link.failBackend("Changing a record of table " + def.name);
        StatementUse use(s);
        const std::size_t n = def.fields.size();
        const std::size_t segs = def.keys[0].segments.size();
        link.scratch().prepare(n + segs);
        for (std::size_t i = 0; i < n; ++i)
            if (!bindField(*s, static_cast<int>(i), def.fields[i], row, link.scratch()))
                return failBadValue(link, def, row);
        bindKey(*s, static_cast<int>(n), def, 0, 0, static_cast<int>(segs), row, link.scratch());
        if (seen) s->bindInt(static_cast<int>(n + segs), read.revision);
        Step r = s->step();
        if (r == Step::Error) {
            if (link.conn().lastError().kind == Failure::Duplicate) return failDuplicate(link, def, row);
            if (link.conn().lastError().kind == Failure::Busy) return failLocked(link, def, row);
            return link.failBackend("Changing a record of table " + def.name);
        }
        if (r == Step::Done) {
            KvStatus e = exists(link, def, 0, row);
            if (e == KV_NOT_FOUND)
                return link.fail(KV_NOT_FOUND, kStorage, 0,
                                 "The record with key " + keyText(def, 0, row) + " no longer exists in " +
                                     def.name + "; another session deleted it.");
            if (e != KV_OK) return e;
            return link.fail(KV_CHANGED_BY_OTHER, kLock, 0,
                             "The record with key " + keyText(def, 0, row) + " in " + def.name +
                                 " was changed by another session since you read it.");
        }
        const int64_t revision = s->columnInt(0);
        ++t.table->generation;
        std::memcpy(record, row, len);
        rememberWrite(link, *t.table, identity, row, revision);
        return link.afterWrite();
    });
}

extern "C" KvStatus dbDelete(KvLink handle, KvFile file, const void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        const auto* rec = static_cast<const unsigned char*>(record);
        Statement* s = link.conn().statement(def.sqlDelete);
        if (!s) return link.failBackend("Deleting a record of table " + def.name);
        StatementUse use(s);
        const int segs = static_cast<int>(def.keys[0].segments.size());
        link.scratch().prepare(static_cast<std::size_t>(segs));
        if (!bindKey(*s, 0, def, 0, 0, segs, rec, link.scratch())) return failBadValue(link, def, rec);
        Step r = s->step();
        if (r == Step::Error) {
            if (link.conn().lastError().kind == Failure::Busy) return failLocked(link, def, rec);
            return link.failBackend("Deleting a record of table " + def.name);
        }
        if (r == Step::Done)
            return link.fail(KV_NOT_FOUND, kStorage, 0,
                             "The record with key " + keyText(def, 0, rec) + " no longer exists in " +
                                 def.name + ".");
        ++t.table->generation;
        link.memory().forget(recordIdentity(def, rec));
        return link.afterWrite();
    });
}

extern "C" KvStatus dbReconcile(KvLink handle, KvFile file, int16_t key, void* record) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        if (key == -1) key = 0;
        if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
        auto* mine = static_cast<unsigned char*>(record);
        const std::size_t len = def.recordLength();
        unsigned char* theirs = link.work(1, len);
        int64_t revision = 0;
        // Read under the row lock: the update that follows then writes over
        // exactly this version, with no third change slipping in between.
        if (KvStatus s = fetchLocked(link, def, key, mine, theirs, &revision); s != KV_OK) return s;
        const std::string identity = recordIdentity(def, theirs);
        Recalled read;
        if (!recall(link, *t.table, identity, read) || !read.image)
            return link.fail(KV_RECONCILE_CONFLICT, kLock, 0,
                             "The record with key " + keyText(def, 0, theirs) + " in " + def.name +
                                 " was changed by another session and your original is no longer known; "
                                 "read the record again and repeat your change.");
        const std::vector<unsigned char> original(read.image, read.image + len);  // before remembering anew
        const unsigned char* base = original.data();
        std::vector<unsigned char> merged(theirs, theirs + len);
        for (std::size_t i = 0; i < def.fields.size(); ++i) {
            const int index = static_cast<int>(i);
            if (index == def.auditDate || index == def.auditTime || index == def.auditUser ||
                index == def.auditOrg)
                continue;  // stamped again by the update that follows
            const FieldDef& f = def.fields[i];
            const bool mineChanged = !sameValue(f, mine, base);
            const bool theirsChanged = !sameValue(f, theirs, base);
            if (mineChanged && theirsChanged && !sameValue(f, mine, theirs))
                return link.fail(KV_RECONCILE_CONFLICT, kLock, 0,
                                 "Another session changed field " + f.name + " of the record with key " +
                                     keyText(def, 0, theirs) + " in " + def.name +
                                     " to a different value; read the record again and repeat your change.");
            if (mineChanged) std::memcpy(merged.data() + f.offset, mine + f.offset, f.size);
        }
        std::memcpy(mine, merged.data(), len);
        // The next update is checked against the stored record just merged.
        rememberRecord(link, def, theirs, revision);
        return KV_OK;
    });
}

extern "C" KvStatus dbUnlock(KvLink handle, KvFile file, const void* /*record*/) {
    // Inside a transaction a row lock lasts until the transaction ends (the
    // engines release none earlier); outside one, the implicit transaction
    // that holds the link's locks ends here (see the top of this file).
    return withTable(handle, file, [](Link& link, OpenTable&) { return link.endLockScope(true); });
}
