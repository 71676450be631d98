// Links: the registry of handles, errors for dbLastError, the per-link table
// states, nested transactions, the definition catalog, and opening and
// closing links.
#include "storage/link.h"

#include <atomic>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "storage/browse.h"
#include "storage/postgres/pg_connection.h"
#include "storage/sqlite/sqlite_connection.h"

namespace kv::storage {

namespace {

// Every read and write of gLinks is made under gRegistryMutex. closeLink leaves a null slot, and
// the next registerLink fills the first such slot.
std::mutex gRegistryMutex;
std::vector<std::unique_ptr<Link>> gLinks;  // handle = index + 1

// Kept per thread, so that a failed open on one thread is not overwritten by another before
// lastOpenError reads it.
thread_local std::string tOpenError;

}  // namespace

// Each byte goes through an unsigned char cast before toupper, which keeps negative char values
// out of toupper. Table states are cached under this form, so "kvwords" and "KVWORDS" share one
// entry.
std::string upperName(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

OpenTable::OpenTable() = default;
OpenTable::~OpenTable() = default;
OpenTable::OpenTable(OpenTable&&) noexcept = default;
OpenTable& OpenTable::operator=(OpenTable&&) noexcept = default;

Link::Link(std::unique_ptr<Connection> connection, LinkOwner owner)
    : conn_(std::move(connection)), owner_(std::move(owner)) {
    error_.size = sizeof(KvDbError);
}

Link::~Link() = default;

// Any earlier error is cleared first. The text is cut to sizeof error_.text - 1 bytes and always
// ends with a NUL. The status is returned so that callers can write return link.fail(...).
KvStatus Link::fail(KvStatus status, int16_t category, int32_t code, const std::string& text) {
    error_ = KvDbError{};
    error_.size = sizeof(KvDbError);
    error_.category = category;
    error_.code = code;
    error_.status = status;
    std::size_t n = text.size() < sizeof error_.text - 1 ? text.size() : sizeof error_.text - 1;
    std::memcpy(error_.text, text.data(), n);
    error_.text[n] = '\0';
    return status;
}

KvStatus Link::failBackend(const std::string& what) {
    const BackendError& e = conn_->lastError();
    std::string extra;
    if (implicit_ && !conn_->inTransaction()) implicit_ = false;  // its locks are gone with it
    // When the link believes a transaction is open but the engine has none, the state is unwound
    // as if level 1 had been rolled back. The remembered state is dropped, every table's
    // generation goes up, and every watcher is called with false.
    if (depth_ > 0 && !conn_->inTransaction()) {
        // The engine ended the transaction itself (I/O failure, full disk):
        // every open level is gone.
        memory_.dropLevel(1);
        ++rollbacks_;
        depth_ = 0;
        touchAll();
        rolledBack(1);
        extra = " The open transaction was rolled back; repeat the whole change.";
    }
    // The engine's failure kind picks the status. A duplicate becomes KV_DUPLICATE_KEY, busy
    // becomes KV_LOCKED, and anything else becomes KV_DB_ERROR with the engine's message. The
    // engine's code is kept in every case.
    switch (e.kind) {
    case Failure::Duplicate:
        return fail(KV_DUPLICATE_KEY, kConstraint, e.code,
                    what + ": a record with the same key already exists." + extra);
    case Failure::Busy:
        return fail(KV_LOCKED, kLock, e.code,
                    what + ": the company database is busy with another session's changes; "
                           "try again in a moment." + extra);
    default:
        return fail(KV_DB_ERROR, kStorage, e.code, what + " failed: " + e.message + "." + extra);
    }
}

// An unknown handle records KV_BAD_HANDLE as the link's error and returns null, so the caller only
// needs to return its status.
OpenTable* Link::file(KvFile handle) {
    auto it = files_.find(handle);
    if (it != files_.end()) return &it->second;
    fail(KV_BAD_HANDLE, kStorage, 0,
         "Table handle " + std::to_string(handle) + " is not open on this database link; open the table first.");
    return nullptr;
}

// The lowest free handle from 1 up is taken, so handle 0 is never given out. When every handle
// below INT16_MAX is in use, the call fails with KV_MEMORY.
KvStatus Link::addFile(OpenTable table, KvFile* handle) {
    for (KvFile h = 1; h < INT16_MAX; ++h) {
        if (files_.count(h)) continue;
        files_.emplace(h, std::move(table));
        *handle = h;
        return KV_OK;
    }
    return fail(KV_MEMORY, kStorage, 0, "Too many tables are open on this link; close some first.");
}

// A hit in the cache returns the shared state. On a miss, the definition is read from the catalog
// and its SQL is built for this link's dialect before the state is cached. A failed load caches
// nothing, returns null and leaves the status in *status.
std::shared_ptr<TableState> Link::table(const std::string& name, KvStatus* status) {
    const std::string key = upperName(name);
    auto it = tables_.find(key);
    if (it != tables_.end()) {
        *status = KV_OK;
        return it->second;
    }
    auto def = std::make_shared<TableDef>();
    *status = loadDefinition(*this, name, *def);
    if (*status != KV_OK) return nullptr;
    buildSql(*def, dialect());
    auto state = std::make_shared<TableState>();
    state->def = std::move(def);
    tables_.emplace(key, state);
    return state;
}

// Only the cache entry goes; anyone still holding the shared_ptr keeps the old state.
void Link::forgetTable(const std::string& name) { tables_.erase(upperName(name)); }

// Every cached table's generation goes up, the same counter that dbFilterDelete raises for a
// single table.
void Link::touchAll() {
    for (auto& [name, state] : tables_) ++state->generation;
}

// Outside a transaction nothing is registered and 0 is returned. Ids come from a process-wide
// atomic counter that starts at 1, so 0 never names a watcher. Each watcher records the depth at
// which it was registered.
uint64_t Link::watch(std::function<void(bool)> fn) {
    static std::atomic<uint64_t> next{1};
    if (depth_ == 0) return 0;
    const uint64_t id = next++;
    watchers_.push_back(Watcher{id, depth_, std::move(fn)});
    return id;
}

// Only the first watcher with this id is removed. An unknown id, including 0, changes nothing.
void Link::unwatch(uint64_t id) {
    for (auto it = watchers_.begin(); it != watchers_.end(); ++it)
        if (it->id == id) {
            watchers_.erase(it);
            return;
        }
}

// Every watcher at the given level or deeper is removed and called with false, newest first. For
// example, with watchers at levels 1, 2 and 2, rolling back level 2 calls the two level-2
// watchers, the later one first.
void Link::rolledBack(int level) {
    // Taken out first: a watcher may register or unregister others.
    std::vector<Watcher> gone;
    for (auto it = watchers_.begin(); it != watchers_.end();) {
        if (it->level >= level) {
            gone.push_back(std::move(*it));
            it = watchers_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto it = gone.rbegin(); it != gone.rend(); ++it) it->fn(false);
}

// The new level is depth_ + 1 and is returned as the handle. A pending implicit lock scope is
// adopted as level 1 with no SQL. A read-only owner's outermost level uses the dialect's reading
// begin.
KvStatus Link::begin(int32_t* handle) {
    int level = depth_ + 1;
    if (level == 1 && implicit_) {
        // The caller's transaction takes over the locks held so far.
        implicit_ = false;
        depth_ = 1;
        if (handle) *handle = 1;
        return KV_OK;
    }
    const std::string sql = level == 1 && owner_.readOnly ? dialect().beginReading() : dialect().begin(level);
    if (!conn_->execute(sql)) return failBackend("Starting a transaction");
    depth_ = level;
    if (handle) *handle = level;
    return KV_OK;
}

// Only the innermost level can be committed: at depth 3, commit(2) is refused. After the commit,
// watchers of the closed level move down to the new depth, so a later rollback of the outer level
// still reaches them. When the outermost level closes, every watcher is called with true.
KvStatus Link::commit(int32_t handle) {
    if (depth_ == 0)
        return fail(KV_NO_TRANSACTION, kStorage, 0,
                    "There is no open transaction to commit on this link.");
    if (handle != depth_)
        return fail(KV_INVALID_ARGUMENT, kStorage, 0,
                    "Transaction level " + std::to_string(handle) +
                        " is not the innermost open level (" + std::to_string(depth_) +
                        "); commit the inner levels first.");
    if (!conn_->execute(dialect().commit(depth_))) return failBackend("Committing the transaction");
    memory_.mergeLevel(depth_);
    --depth_;
    if (depth_ > 0) {
        for (Watcher& w : watchers_)
            if (w.level > depth_) w.level = depth_;
    } else {
        // The list is moved out before the calls, so a watcher that registers another one does not
        // change the list being walked.
        std::vector<Watcher> done = std::move(watchers_);
        watchers_.clear();
        for (Watcher& w : done) w.fn(true);
    }
    return KV_OK;
}

// The dialect's follow-up statement runs only when the rollback itself succeeded. Remembered
// state, generations and watchers are unwound even when the SQL failed. depth_ goes down only on
// success, and a failure is reported through failBackend, which may reset the depth itself.
KvStatus Link::rollback(int32_t handle) {
    if (depth_ == 0)
        return fail(KV_NO_TRANSACTION, kStorage, 0,
                    "There is no open transaction to roll back on this link.");
    if (handle != depth_)
        return fail(KV_INVALID_ARGUMENT, kStorage, 0,
                    "Transaction level " + std::to_string(handle) +
                        " is not the innermost open level (" + std::to_string(depth_) +
                        "); roll back the inner levels first.");
    const int level = depth_;
    bool ok = conn_->execute(dialect().rollback(level));
    std::string after = dialect().afterRollback(level);
    if (ok && !after.empty()) ok = conn_->execute(after);
    // What was remembered or fetched in this level may be undone now.
    memory_.dropLevel(level);
    ++rollbacks_;
    touchAll();
    rolledBack(level);
    if (!ok) return failBackend("Rolling back the transaction");
    --depth_;
    return KV_OK;
}

// A level-1 transaction is opened only when row locks are in use and no transaction or implicit
// scope is open. *opened tells the caller whether this call opened it and so must end it.
KvStatus Link::beginLockScope(bool* opened) {
    *opened = false;
    if (!rowLocks() || depth_ > 0 || implicit_) return KV_OK;
    if (!conn_->execute(dialect().begin(1))) return failBackend("Starting a transaction for a record lock");
    implicit_ = true;
    *opened = true;
    return KV_OK;
}

// This does nothing when there is no implicit scope, for example after begin took it over.
// implicit_ is cleared before the SQL runs, so a failed commit or rollback leaves no scope behind.
KvStatus Link::endLockScope(bool commit) {
    if (!implicit_) return KV_OK;
    implicit_ = false;
    if (conn_->execute(commit ? dialect().commit(1) : dialect().rollback(1))) return KV_OK;
    return failBackend(commit ? "Committing the change" : "Releasing the record locks");
}

// The rollback is sent only if the engine still has a transaction, and its result is ignored. The
// link's own state is then reset and every watcher is called with false.
void Link::rollbackAll() {
    if ((depth_ > 0 || implicit_) && conn_->inTransaction()) conn_->execute(dialect().rollback(1));
    implicit_ = false;
    if (depth_ > 0) {
        memory_.dropLevel(1);
        ++rollbacks_;
        touchAll();
    }
    depth_ = 0;
    rolledBack(1);
}

// ---- catalog -----------------------------------------------------------------------

// The catalog: one row per table with its definition records as given.
KvStatus ensureCatalog(Link& link) {
    // The catalog has one row per table: the name as primary key and three blobs for the header,
    // the field entries and the key words.
    const Dialect& d = link.dialect();
    const std::string sql = "CREATE TABLE IF NOT EXISTS " + d.table(kCatalogTable) +
                            " (name TEXT PRIMARY KEY, header " + d.blobType() + " NOT NULL, fields " +
                            d.blobType() + " NOT NULL, keys " + d.blobType() + " NOT NULL)";
    if (!link.conn().execute(sql)) return link.failBackend("Preparing the table catalog");
    // Made here, committed at once, so that a claim on a connection of its
    // own finds it.  A session that may not change data writes nothing: where
    // an older database lacks the table, its numbers look for it until a claim
    // makes it.
    if (link.owner().readOnly || ensureNumbersTable(link, link.conn())) return KV_OK;
    return link.failBackend("Preparing the table of document numbers");
}

// The name is matched case-insensitively: upper(name) is compared with the uppercased lookup name.
// The blob sizes are checked before anything is copied. The header must be exactly one
// KvTableHeader, the fields a whole number of entries, and the keys a whole number of 16-bit
// words. For example, three stored field entries against a fieldCount of 4 are reported as
// damaged.
KvStatus loadDefinition(Link& link, const std::string& name, TableDef& def) {
    const Dialect& d = link.dialect();
    StatementUse st(link.conn().statement("SELECT header, fields, keys FROM " + d.table(kCatalogTable) +
                                          " WHERE upper(name) = " + d.placeholder(0)));
    if (!st) return link.failBackend("Reading the definition of table " + name);
    const std::string key = upperName(name);
    st->bindText(0, key.data(), key.size());
    Step r = st->step();
    if (r == Step::Error) return link.failBackend("Reading the definition of table " + name);
    if (r == Step::Done)
        return link.fail(KV_TABLE_MISSING, kDefinition, 0,
                         "Table " + name + " does not exist in company " + link.owner().company +
                             "; create it (activate the module) first.");
    std::string_view h = st->columnBlob(0), f = st->columnBlob(1), k = st->columnBlob(2);
    if (h.size() != sizeof(KvTableHeader) || f.size() % sizeof(KvFieldEntry) != 0 || k.size() % 2 != 0)
        return link.fail(KV_DEFINITION_MISMATCH, kDefinition, 0,
                         "The stored definition of table " + name + " is damaged; recreate the table.");
    KvTableHeader header;
    std::memcpy(&header, h.data(), sizeof header);
    std::vector<KvFieldEntry> fields(f.size() / sizeof(KvFieldEntry));
    if (!fields.empty()) std::memcpy(fields.data(), f.data(), f.size());
    std::vector<uint16_t> keys(k.size() / 2);
    if (!keys.empty()) std::memcpy(keys.data(), k.data(), k.size());
    std::string message;
    if (fields.size() != header.fieldCount ||
        parseDefinition(&header, fields.data(), keys.data(), def, message) != KV_OK)
        return link.fail(KV_DEFINITION_MISMATCH, kDefinition, 0,
                         "The stored definition of table " + name + " is damaged (" + message +
                             "); recreate the table.");
    return KV_OK;
}

// The name is stored as given, not uppercased; loadDefinition and eraseDefinition compare against
// upper(name).
KvStatus storeDefinition(Link& link, const TableDef& def) {
    const Dialect& d = link.dialect();
    StatementUse st(link.conn().statement("INSERT INTO " + d.table(kCatalogTable) +
                                          " (name, header, fields, keys) VALUES (" + d.placeholder(0) +
                                          ", " + d.placeholder(1) + ", " + d.placeholder(2) + ", " +
                                          d.placeholder(3) + ")"));
    if (!st) return link.failBackend("Recording the definition of table " + def.name);
    st->bindText(0, def.name.data(), def.name.size());
    st->bindBlob(1, &def.header, sizeof def.header);
    st->bindBlob(2, def.rawFields.data(), def.rawFields.size() * sizeof(KvFieldEntry));
    st->bindBlob(3, def.rawKeys.data(), def.rawKeys.size() * sizeof(uint16_t));
    if (st->step() == Step::Error) return link.failBackend("Recording the definition of table " + def.name);
    return KV_OK;
}

KvStatus eraseDefinition(Link& link, const std::string& name) {
    const Dialect& d = link.dialect();
    StatementUse st(link.conn().statement("DELETE FROM " + d.table(kCatalogTable) +
                                          " WHERE upper(name) = " + d.placeholder(0)));
    if (!st) return link.failBackend("Removing the definition of table " + name);
    const std::string key = upperName(name);
    st->bindText(0, key.data(), key.size());
    if (st->step() == Step::Error) return link.failBackend("Removing the definition of table " + name);
    return KV_OK;
}

// ---- registry ------------------------------------------------------------------------

Link* findLink(KvLink handle) {
    // 0, a handle past the end, and a closed slot all give null. The pointer is used after the
    // lock is released.
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    if (handle == 0 || handle > gLinks.size()) return nullptr;
    return gLinks[handle - 1].get();
}

const std::string& lastOpenError() { return tOpenError; }

namespace {

// Make conn a registered link (its catalog ready); the failure's text in tOpenError.
KvStatus registerLink(std::unique_ptr<Connection> conn, const LinkOwner& owner, KvLink* out,
                      const std::string& where) {
    // For an existing database, the catalog must exist and the company identity must check out
    // before the engine is configured, so nothing is written to a database that failed these
    // checks. Each failure leaves its text in tOpenError and discards the link.
    auto link = std::make_unique<Link>(std::move(conn), owner);
    if (owner.existing) {
        bool catalog = false;
        if (tableExists(*link, kCatalogTable, &catalog) != KV_OK) {
            tOpenError = "The company database " + where + " cannot be read: " + link->conn().lastError().message + ".";
            return KV_DB_ERROR;
        }
        if (!catalog) {
            tOpenError = "The company database " + where +
                         " holds no company's data: it was emptied or replaced. Restore it from a "
                         "backup; it is not set up anew by itself.";
            return KV_DEFINITION_MISMATCH;
        }
        std::string why;
        if (KvStatus st = checkCompanyIdentity(*link, where, why); st != KV_OK) {
            tOpenError = why;
            return st;
        }
    }
    // Only now may the engine's settings write to the file.
    if (!link->conn().configure()) {
        tOpenError = "The company database " + where + " cannot be opened: " + link->conn().lastError().message +
                     ". Check that the file is a company database and that you may write to its folder.";
        return KV_DB_ERROR;
    }
    if (ensureCatalog(*link) != KV_OK) {
        // The link is discarded on return, so its recorded error is copied into tOpenError.
        tOpenError = link->lastError().text;
        return link->lastError().status;
    }
    std::lock_guard<std::mutex> lock(gRegistryMutex);
    // The first free slot is reused; otherwise the link is appended, up to UINT16_MAX links.
    for (std::size_t i = 0; i < gLinks.size(); ++i) {
        if (!gLinks[i]) {
            gLinks[i] = std::move(link);
            *out = static_cast<KvLink>(i + 1);
            return KV_OK;
        }
    }
    if (gLinks.size() >= UINT16_MAX) {
        tOpenError = "Too many database links are open; close some first.";
        return KV_MEMORY;
    }
    gLinks.push_back(std::move(link));
    *out = static_cast<KvLink>(gLinks.size());
    return KV_OK;
}

// The shape of the open routines: out checked, exceptions turned into statuses.
template <class Fn>
KvStatus opening(KvLink* out, Fn fn) {
    // tOpenError is cleared and *out is zeroed before any work, so every failure leaves 0 in it.
    // Memory exhaustion becomes KV_MEMORY, and any other standard exception becomes KV_DB_ERROR
    // with its text.
    try {
        tOpenError.clear();
        if (!out) {
            tOpenError = "No place for the link handle was given.";
            return KV_INVALID_ARGUMENT;
        }
        *out = 0;
        return fn();
    } catch (const std::bad_alloc&) {
        tOpenError = "Memory ran out while opening the company database.";
        return KV_MEMORY;
    } catch (const std::exception& e) {
        tOpenError = std::string("Opening the company database failed: ") + e.what();
        return KV_DB_ERROR;
    }
}

}  // namespace

KvStatus openSqliteLink(const std::string& path, const LinkOwner& owner, KvLink* out) {
    return opening(out, [&]() -> KvStatus {
        BackendError err;
        std::unique_ptr<Connection> conn = openSqliteConnection(path, !owner.existing, err);
        if (!conn) {
            tOpenError = "The company database " + path + " cannot be opened: " + err.message +
                         ". Check that the file is a company database and that you may write to its folder.";
            return KV_DB_ERROR;
        }
        return registerLink(std::move(conn), owner, out, path);
    });
}

KvStatus openPostgresLink(const std::string& conninfo, const LinkOwner& owner, KvLink* out) {
    return opening(out, [&]() -> KvStatus {
        BackendError err;
        std::unique_ptr<Connection> conn = openPostgresConnection(conninfo, err);
        if (!conn) {
            // The server's text names host, port and user; the connection string is not repeated.
            tOpenError = "The PostgreSQL company database cannot be reached: " + err.message +
                         ". Check that the server runs and that the connection string, the pgpass "
                         "file or PGPASSWORD are right.";
            return KV_DB_ERROR;
        }
        return registerLink(std::move(conn), owner, out, "on the PostgreSQL server");
    });
}

// An unknown or closed handle reports 0.
uint64_t browsedRows(KvLink handle) {
    const Link* link = findLink(handle);
    return link ? link->browsedRows() : 0;
}

// The link is taken out of its slot under the lock, and the slot stays null for reuse. The open
// transaction is rolled back outside the lock. Any exception becomes KV_DB_ERROR.
KvStatus closeLink(KvLink handle) {
    try {
        std::unique_ptr<Link> link;
        {
            std::lock_guard<std::mutex> lock(gRegistryMutex);
            if (handle == 0 || handle > gLinks.size() || !gLinks[handle - 1]) return KV_BAD_HANDLE;
            link = std::move(gLinks[handle - 1]);
        }
        link->rollbackAll();
        return KV_OK;  // the connection closes with the link
    } catch (...) {
        return KV_DB_ERROR;
    }
}

}  // namespace kv::storage
