// Browsing a table in key order: keyset pagination in blocks.
//
// A browse reads blocks of records with one query each (kBlockRows first,
// each further block twice the one before up to kMaxBlockRows, so that a
// long browse needs few queries and a short one reads little), ordered by
// the browse key, bounded by the key prefix (k1 = ? AND k2 = ?) and by the
// start key or, after the first block, the last key handed out, on the
// segments after the prefix: (k3, k4) > (?, ?) ascending, < descending.  No query stays open between calls, so writes between steps
// (fetch, delete, fetch) are safe; when the table was written through the
// link since a block was read, the rest of the block is dropped and the next
// block is read after the last key handed out: kResumeRows first, doubling
// as the browse goes on (as after a restart after a given record).
//
// A filter's database part is joined into the WHERE clause as bound
// parameters only; text filters (dbFilterBrowse and friends) are also
// evaluated on every record for what SQL cannot express.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "filter/filter_sql.h"
#include "storage/link.h"

namespace kv::storage {

inline constexpr std::size_t kBlockRows = 64;
inline constexpr std::size_t kMaxBlockRows = 1024;
inline constexpr std::size_t kResumeRows = 4;

struct BrowseSpec {
    int key = 0;
    bool backward = false;
    int prefix = 0;                          // leading key segments fixed to anchor's values
    bool after = false;                      // start after anchor's key instead of at it
    bool fromStart = false;                  // start at the range's first record (anchor gives the prefix only)
    const unsigned char* anchor = nullptr;   // null: the whole range (prefix must be 0)
    bool lock = false;                       // lock each record handed out (engines with row locks)
};

struct BrowseState {
    BrowseSpec plan;
    std::vector<unsigned char> anchor;
    // The filter's database part (params first in the query), as written for
    // an unbounded query and for a key-bounded one (see Dialect::columnNotIndexed).
    std::string filterSql, filterSqlBounded;
    std::vector<kv::SqlParam> params;
    std::vector<std::string> patterns;  // engine pattern per param (pattern params only)
    // A text filter evaluated on every record (owned), with its field callbacks.
    KvFilter* residual = nullptr;
    std::unique_ptr<kv::TableFilterFields> residualFields;

    std::string sqlFirst, sqlAfter;  // without their LIMIT
    std::size_t blockRows = 0;       // rows asked for by the last block read
    std::vector<unsigned char> rows;
    std::vector<int64_t> revisions;
    std::size_t count = 0, pos = 0;
    std::vector<unsigned char> last;
    bool haveLast = false, started = false, exhausted = false;
    uint64_t generation = 0;
    // The row handed out last, the one the caller holds: remembered here
    // instead of in the link's ReadMemory, at no cost per row (recall() in
    // record_io.h finds it when the caller updates).  Points into rows, or
    // at outCopy once rows were read anew.
    bool haveOut = false;
    const unsigned char* outRow = nullptr;
    std::vector<unsigned char> outCopy;
    int64_t outRevision = 0;
    uint64_t outSeq = 0, outRollbacks = 0;
    int outLevel = 0;
    // When the current block was read (Link::nextSeq), in which transaction
    // level and after how many rollbacks: recall() also finds the rows of the
    // block handed out before the last one, as read then.
    uint64_t blockSeq = 0, blockRollbacks = 0;
    int blockLevel = 0;
    // Every row handed out goes to the link's ReadMemory at once (blocks of
    // rows handed out together, where the caller may update any of them).
    bool rememberEach = false;

    BrowseState() = default;
    BrowseState(const BrowseState&) = delete;
    BrowseState& operator=(const BrowseState&) = delete;
    ~BrowseState();
};

// Render the database part of filter for table def into state (nothing when
// the filter names columns the table does not have).  whole tells whether the
// SQL expresses the entire filter.
void pushDown(const TableDef& def, const Dialect& dialect, const KvFilter* filter,
              BrowseState& state, bool* whole);

// Compile text (null or blank = no condition) against the table's own fields.
// Records KV_FILTER_* failures on the link.
KvStatus compileTableFilter(Link& link, const TableDef& def, const char* text, KvFilter** filter,
                            std::unique_ptr<kv::TableFilterFields>& fields);

// Prepare state for a browse (after pushDown / residual are set).
void browseOpen(Link& link, const TableState& table, BrowseState& state, const BrowseSpec& plan);
// The next record into out (record length bytes): KV_OK, KV_END_OF_RANGE or a failure.
KvStatus browseNext(Link& link, TableState& table, BrowseState& state, unsigned char* out);
// Before the handle's browse ends or is replaced: its last row handed out
// goes to the link's ReadMemory, so that an update of it is still checked.
void keepHandedOut(Link& link, OpenTable& t);

}  // namespace kv::storage
