// A database link's state: its connection, owner, open tables, transaction
// depth, last error and read memory; and the registry that maps KvLink
// handles to links.  Internal to the storage component.
//
// A link is used by one thread at a time (it owns one engine connection);
// the registry itself may be used from any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "kestav/db.h"
#include "storage/backend.h"
#include "storage/field_codec.h"
#include "storage/links.h"
#include "storage/read_memory.h"
#include "storage/table_def.h"

namespace kv::storage {

struct BrowseState;  // browse.h

// Error categories of KvDbError.
enum Category : int16_t {
    kStorage = 1,
    kConstraint = 2,
    kLock = 3,
    kFilterCategory = 4,
    kDefinition = 5
};

// One table as a link knows it; shared by the link's handles on the table.
struct TableState {
    std::shared_ptr<const TableDef> def;
    uint64_t generation = 0;  // counts writes through this link (browses refetch after one)
};

struct OpenTable {
    std::shared_ptr<TableState> table;
    bool dbFilterMode = false;
    std::unique_ptr<BrowseState> browse;
    OpenTable();
    ~OpenTable();
    OpenTable(OpenTable&&) noexcept;
    OpenTable& operator=(OpenTable&&) noexcept;
};

class Link {
public:
    Link(std::unique_ptr<Connection> connection, LinkOwner owner);
    ~Link();

    Connection& conn() { return *conn_; }
    const Dialect& dialect() const { return conn_->dialect(); }
    const LinkOwner& owner() const { return owner_; }

    // Record a failure for dbLastError and answer its status.
    KvStatus fail(KvStatus status, int16_t category, int32_t code, const std::string& text);
    // Record the engine's last failure: duplicates, busy and other failures
    // get their statuses; what names the operation for the text.
    KvStatus failBackend(const std::string& what);
    const KvDbError& lastError() const { return error_; }

    // The open table of a handle; null (and the failure recorded) when unknown.
    OpenTable* file(KvFile handle);
    KvStatus addFile(OpenTable table, KvFile* handle);
    void removeFile(KvFile handle) { files_.erase(handle); }

    // The link's state of table name (loaded from the catalog when first met);
    // null with the failure recorded when it does not exist.
    std::shared_ptr<TableState> table(const std::string& name, KvStatus* status);
    void forgetTable(const std::string& name);
    // A write changed the data behind browses: every table of the link.
    void touchAll();

    // Transactions.  A record lock taken outside a transaction on an engine
    // with row locks opens an implicit transaction that holds it (and the
    // further locks taken before it ends).  It is committed by dbUnlock and
    // by the link's next write (a write outside a transaction is durable at
    // once), rolled back when a link closes, and becomes level 1 when the
    // caller begins a transaction, so the locks then last until that ends.
    // depth() does not count it.
    int depth() const { return depth_; }
    bool rowLocks() const { return !dialect().rowLockClause().empty(); }
    // Before a locking read: opens the implicit transaction when one is needed.
    KvStatus beginLockScope(bool* opened);
    // Ends the implicit transaction, if there is one (commit or roll back).
    KvStatus endLockScope(bool commit);
    // After a successful write: a write outside a transaction ends the implicit one.
    KvStatus afterWrite() { return depth_ == 0 && implicit_ ? endLockScope(true) : KvStatus{KV_OK}; }
    KvStatus begin(int32_t* handle);
    KvStatus commit(int32_t handle);
    KvStatus rollback(int32_t handle);
    void rollbackAll();

    // Runs fn inside its own savepoint level: committed when fn answers a
    // non-stopping status, rolled back otherwise; fn's status is answered.
    template <class Fn>
    KvStatus atomically(Fn fn) {
        int32_t level = 0;
        KvStatus s = begin(&level);
        if (s != KV_OK) return s;
        KvStatus r;
        try {
            r = fn();
        } catch (...) {
            rollback(level);
            throw;
        }
        if (kvStatusStops(r)) {
            KvDbError saved = error_;
            rollback(level);
            error_ = saved;  // the operation's failure is the one to report
            return r;
        }
        KvStatus c = commit(level);
        return c != KV_OK ? c : r;
    }

    // Outcome watchers: fn is called once, with true when the level open at
    // registration reaches the database (the outermost level commits), with
    // false when it or a level around it is rolled back.  Answers 0 (fn not
    // kept) when no transaction is open.  Ids are unique across links.
    uint64_t watch(std::function<void(bool committed)> fn);
    void unwatch(uint64_t id);

    ReadMemory& memory() { return memory_; }
    // Orders the reads of the link (ReadMemory::Entry::seq, browses' last row).
    uint64_t nextSeq() { return ++seq_; }
    // Counts rollbacks: a row read before one may have been undone by it.
    uint64_t rollbacks() const { return rollbacks_; }
    template <class Fn>
    void forEachFile(Fn fn) {
        for (auto& [handle, t] : files_) fn(t);
    }
    BindScratch& scratch() { return scratch_; }
    // Rows the engine handed to this link's browses (see browsedRows in links.h).
    void countBrowsedRows(std::size_t n) { browsedRows_ += n; }
    uint64_t browsedRows() const { return browsedRows_; }
    // Whether the table of document numbers is known to exist, so that
    // numbers need not look for it (numbers.cpp).
    bool numbersTable() const { return numbersTable_; }
    void setNumbersTable(bool known) { numbersTable_ = known; }
    // A work record of length bytes (which = 0 or 1), kept between calls.
    unsigned char* work(int which, std::size_t length) {
        std::vector<unsigned char>& w = work_[which];
        if (w.size() < length) w.resize(length);
        return w.data();
    }

private:
    std::unique_ptr<Connection> conn_;
    LinkOwner owner_;
    KvDbError error_{};
    int depth_ = 0;
    bool implicit_ = false;  // the implicit transaction of locks is open
    struct Watcher {
        uint64_t id;
        int level;
        std::function<void(bool)> fn;
    };
    std::vector<Watcher> watchers_;  // in registration order
    // Tell the watchers of levels from `level` up that they were rolled back (newest first).
    void rolledBack(int level);
    std::map<KvFile, OpenTable> files_;
    std::unordered_map<std::string, std::shared_ptr<TableState>> tables_;  // by upper-case name
    ReadMemory memory_;
    uint64_t seq_ = 0;
    uint64_t rollbacks_ = 0;
    uint64_t browsedRows_ = 0;
    bool numbersTable_ = false;
    BindScratch scratch_;
    std::vector<unsigned char> work_[2];
};

// The link of a handle, or null.
Link* findLink(KvLink handle);

// The platform's own tables in every company database: the catalog of table
// definitions (link.cpp), the last document number of each series
// (numbers.cpp), and which company the database holds (company_data.cpp).
inline constexpr const char* kCatalogTable = "kv_catalog";
inline constexpr const char* kNumbersTable = "kv_numbers";
inline constexpr const char* kIdentityTable = "kv_company";

// Whether table name exists in the link's database; the failure recorded
// (the connection's lastError tells the engine's reason) when that cannot be read.
KvStatus tableExists(Link& link, const std::string& name, bool* exists);
// Drops table name made through dbCreateTable with its definition, in a
// savepoint of its own; once dropped, the link forgets it, its browses
// refetch and no prepared statement of it outlives it.
KvStatus dropTable(Link& link, const std::string& name);

// The catalog of table definitions kept in every company database, and
// beside it the table of document numbers for a link that may change data.
KvStatus ensureCatalog(Link& link);
// Makes the table of document numbers on connection c (the link's own or its
// numbering connection) unless it exists; false (c's lastError tells why)
// when it cannot be made.
bool ensureNumbersTable(Link& link, Connection& c);
// Load a definition from the catalog: KV_TABLE_MISSING (recorded) when absent.
KvStatus loadDefinition(Link& link, const std::string& name, TableDef& def);
KvStatus storeDefinition(Link& link, const TableDef& def);
KvStatus eraseDefinition(Link& link, const std::string& name);

std::string upperName(std::string name);

// Compares the company a database records (company_data.cpp) with the
// link's owner: KV_OK, or a refusal with its text in why.
KvStatus checkCompanyIdentity(Link& link, const std::string& where, std::string& why);

}  // namespace kv::storage
