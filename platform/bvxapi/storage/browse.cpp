// Browsing a table in key order by keyset pagination (see browse.h).
#include "storage/browse.h"

#include <algorithm>
#include <cstring>

#include "kestav/filter.h"
#include "storage/record_io.h"

namespace kv::storage {

namespace {

// The engine's dialect with the columns limited to the table's fields: a
// filter naming anything else is not pushed down at all (the caller still
// tests every record with the filter).
class TableDialect final : public kv::SqlDialect {
public:
    // Both references are kept, not copied, so the dialect and table definition must outlive this
    // object. bounded picks Dialect::columnNotIndexed over Dialect::column for every column the
    // filter names.
    TableDialect(const Dialect& base, const TableDef& def, bool bounded)
        : base_(base), def_(def), bounded_(bounded) {}
    // Matches the name against every field of the table, ignoring case through upperName. An
    // unknown name still gets a rendered column, so the filter SQL is built in full; the flag
    // tells pushDown to throw that SQL away.
    std::string column(const std::string& name) const override {
        bool known = false;
        for (const FieldDef& f : def_.fields)
            if (upperName(f.name) == upperName(name)) known = true;
        // The flag is sticky: one unknown name anywhere in the filter marks the whole rendering,
        // and nothing clears it.
        if (!known) unknown_ = true;
        return bounded_ ? base_.columnNotIndexed(name) : base_.column(name);
    }
    // Placeholders and pattern handling go to the base dialect unchanged, so parameter numbering
    // and pattern syntax are the engine's own.
    std::string placeholder(std::size_t index) const override { return base_.placeholder(index); }
    std::string patternMatch(const std::string& column, const std::string& placeholder,
                             bool negated) const override {
        return base_.patternMatch(column, placeholder, negated);
    }
    bool patternExact(std::string_view pattern) const override { return base_.patternExact(pattern); }
    bool unknown() const { return unknown_; }

private:
    const Dialect& base_;
    const TableDef& def_;
    bool bounded_;
    // Mutable because column() is const in the SqlDialect interface and still has to record what
    // it saw.
    mutable bool unknown_ = false;
};

// SELECT ... WHERE [filter] AND [prefix equalities] AND [(rest of key) > (bound)]
// ORDER BY key (LIMIT added per block).  Parameters: the filter's, the prefix segments, the
// bound's segments.
std::string browseSql(const TableDef& def, const Dialect& d, const BrowseState& st, bool first) {
    const BrowseSpec& plan = st.plan;
    const KeyDef& key = def.keys[static_cast<std::size_t>(plan.key)];
    // Key columns always go through d.column, also in the bounded query; only the filter's columns
    // use the bounded dialect.
    auto segName = [&](std::size_t s) { return d.column(def.fields[static_cast<std::size_t>(key.segments[s])].name); };
    // Placeholder numbering starts after the filter's parameters: first the filter's, then the
    // prefix segments, then the bound segments. fillBlock binds in this same order.
    std::size_t p = st.params.size();
    // Every later block is bounded by the last key handed out. The first block is bounded only
    // when an anchor exists and fromStart is off; with fromStart the prefix equalities still apply
    // but no start key does.
    const bool bounded = !first || (plan.anchor != nullptr && !plan.fromStart);
    std::vector<std::string> terms;
    // The filter text must match the query's boundedness; both forms were rendered by pushDown
    // with the same parameters.
    const std::string& filter = bounded ? st.filterSqlBounded : st.filterSql;
    if (!filter.empty()) terms.push_back("(" + filter + ")");
    for (int s = 0; s < plan.prefix; ++s) terms.push_back(segName(static_cast<std::size_t>(s)) + " = " + d.placeholder(p++));
    if (bounded) {
        const bool inclusive = first && !plan.after;
        // With the whole key as prefix, no segments remain for a row-value comparison. The
        // equalities alone select the one record, which the inclusive case keeps and the exclusive
        // case empties.
        if (static_cast<std::size_t>(plan.prefix) == key.segments.size()) {
            // The whole key is fixed: the range is that one record, or nothing after it.
            if (!inclusive) terms.push_back("1 = 0");
        } else {
            // Row values compare segment by segment in order, as the index sorts.
            std::string cols, values;
            // For the key (FREIGHTNO, PONUMBER, LINENO) with prefix 1, this builds (PONUMBER,
            // LINENO) and (?, ?) with two placeholders.
            for (std::size_t s = static_cast<std::size_t>(plan.prefix); s < key.segments.size(); ++s) {
                if (!cols.empty()) {
                    cols += ", ";
                    values += ", ";
                }
                cols += segName(s);
                values += d.placeholder(p++);
            }
            // Backward browses compare with < or <=, matching the DESC order below.
            const char* op = plan.backward ? (inclusive ? " <= " : " < ") : (inclusive ? " >= " : " > ");
            terms.push_back("(" + cols + ")" + op + "(" + values + ")");
        }
    }
    std::string sql = "SELECT " + def.columnList + " FROM " + d.table(def.name);
    // Without terms the query has no WHERE at all; otherwise the first term opens WHERE and the
    // rest are joined by AND.
    for (std::size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
    sql += " ORDER BY ";
    // All key segments are ordered, prefix ones too, in the browse direction. The LIMIT is
    // appended per block by fillBlock.
    for (std::size_t s = 0; s < key.segments.size(); ++s) {
        if (s) sql += ", ";
        sql += d.column(def.fields[static_cast<std::size_t>(key.segments[s])].name) +
               (plan.backward ? " DESC" : " ASC");
    }
    return sql;
}

// Read the next block: the first (from the anchor) or after `from`.
KvStatus fillBlock(Link& link, const TableState& table, BrowseState& st, const unsigned char* from) {
    const TableDef& def = *table.def;
    const std::size_t len = def.recordLength();
    // rows is about to be overwritten, and outRow may point into it. The row the caller holds is
    // copied to outCopy first. The comparison skips the copy when outRow already points there.
    if (st.haveOut && st.outRow != st.outCopy.data()) {  // the rows are read anew: keep the caller's
        st.outCopy.assign(st.outRow, st.outRow + len);
        st.outRow = st.outCopy.data();
    }
    // browseNext passes null until some row of a block has been consumed. A stale browse that had
    // consumed nothing therefore reads its first block again.
    const bool first = from == nullptr;
    const bool stale = st.started && st.generation != table.generation;
    // A browse that goes on after a write, or after a record the caller
    // names, starts with a small block: a caller that writes each record it
    // is handed reads the next one anew every time, and a whole block each
    // time would make every record cost as many reads as the block holds.
    const bool resumed = stale || (first && st.plan.after);
    // Sizes run 64, 128, 256, 512, 1024, 1024, … from a normal start. A resumed browse runs 4, 8,
    // 16, … and then doubles from there up to the same ceiling.
    st.blockRows = resumed ? kResumeRows : first ? kBlockRows : std::min(st.blockRows * 2, kMaxBlockRows);
    // The buffers only grow; revisions.size() is the capacity in rows. The LIMIT keeps each read
    // within blockRows, so the loop below stays inside them.
    if (st.revisions.size() < st.blockRows) {
        st.rows.resize(st.blockRows * len);
        st.revisions.resize(st.blockRows);
    }
    Statement* s = link.conn().statement((first ? st.sqlFirst : st.sqlAfter) + " LIMIT " +
                                         std::to_string(st.blockRows));
    if (!s) return link.failBackend("Browsing table " + def.name);
    StatementUse use(s);
    BindScratch& scratch = link.scratch();
    const int keySegs = static_cast<int>(def.keys[static_cast<std::size_t>(st.plan.key)].segments.size());
    // There are enough slots for the filter parameters, the prefix and every key segment, which is
    // at least as many as are bound below.
    scratch.prepare(st.params.size() + static_cast<std::size_t>(st.plan.prefix + keySegs));
    int p = 0;
    // The filter parameters are bound first, each with its engine pattern from pushDown, matching
    // the placeholder order of browseSql.
    for (std::size_t i = 0; i < st.params.size(); ++i, ++p)
        if (!bindParam(*s, p, st.params[i], st.patterns[i], scratch))
            return link.fail(KV_FILTER_VALUE, kFilterCategory, 0,
                             "A filter value for table " + def.name + " cannot be used; correct the filter.");
    // The anchor is empty only when the browse had none, and browseOpen then forced prefix to 0,
    // so no prefix binding is attempted from null.
    const unsigned char* anchor = st.anchor.empty() ? nullptr : st.anchor.data();
    if (st.plan.prefix > 0 && !bindKey(*s, p, def, st.plan.key, 0, st.plan.prefix, anchor, scratch))
        return failBadValue(link, def, anchor);
    p += st.plan.prefix;
    // This mirrors the `bounded` choice in browseSql. The first block is bounded by the anchor
    // unless fromStart is set, and later blocks are bounded by `from`. Only the segments after the
    // prefix are bound.
    const unsigned char* bound = first ? (st.plan.fromStart ? nullptr : anchor) : from;
    if (bound && !bindKey(*s, p, def, st.plan.key, st.plan.prefix, keySegs, bound, scratch))
        return failBadValue(link, def, bound);
    // count and pos are reset before reading. A failure partway leaves a partial block, which
    // browseNext clears.
    st.count = 0;
    st.pos = 0;
    for (;;) {
        Step r = s->step();
        if (r == Step::Done) break;
        if (r == Step::Error) return link.failBackend("Browsing table " + def.name);
        readRow(*s, def, st.rows.data() + st.count * len, &st.revisions[st.count]);
        ++st.count;
    }
    link.countBrowsedRows(st.count);
    // A short block means the range has ended. A full block may still be the last, and the next
    // call then reads an empty block.
    st.exhausted = st.count < st.blockRows;
    // These record when, at which transaction depth and after how many rollbacks the block was
    // read, for recall(). The generation is taken as current, so a later write marks the block
    // stale.
    st.blockSeq = link.nextSeq();
    st.blockLevel = link.depth();
    st.blockRollbacks = link.rollbacks();
    st.generation = table.generation;
    st.started = true;
    return KV_OK;
}

}  // namespace

BrowseState::~BrowseState() {
    // The state owns the residual filter and releases it here.
    if (residual) filterRelease(residual);
}

void pushDown(const TableDef& def, const Dialect& dialect, const KvFilter* filter, BrowseState& st,
              bool* whole) {
    // Any earlier pushdown is cleared first. A filter whose SQL is rejected therefore leaves no
    // stale conditions behind.
    st.filterSql.clear();
    st.filterSqlBounded.clear();
    st.params.clear();
    st.patterns.clear();
    bool all = filter == nullptr;
    if (filter) {
        // The filter is rendered twice: once for the unbounded first query and once with
        // columnNotIndexed for key-bounded queries. Only the first rendering's parameters are kept
        // and used for both, and only the first reports whether the SQL covers the whole filter.
        TableDialect td(dialect, def, false), bounded(dialect, def, true);
        std::vector<kv::SqlParam> params, same;
        std::string sql = kv::filterToSql(filter, td, params, &all);
        std::string sqlBounded = kv::filterToSql(filter, bounded, same);
        // If any name is unknown to the table, no SQL is kept, and whole reports that the filter
        // is not covered.
        if (td.unknown()) {
            all = false;
        } else {
            st.filterSql = std::move(sql);
            st.filterSqlBounded = std::move(sqlBounded);
            st.params = std::move(params);
            // patterns runs parallel to params: the engine pattern for pattern parameters, and an
            // empty string for the others.
            for (const kv::SqlParam& p : st.params)
                st.patterns.push_back(p.pattern ? dialect.patternValue(p.bytes) : std::string());
        }
    }
    if (whole) *whole = all;
}

KvStatus compileTableFilter(Link& link, const TableDef& def, const char* text, KvFilter** filter,
                            std::unique_ptr<kv::TableFilterFields>& fields) {
    *filter = nullptr;
    // The field table lives in the caller's unique_ptr, so the callbacks' field pointer stays
    // valid for as long as the caller keeps it beside the compiled filter.
    fields = std::make_unique<kv::TableFilterFields>();
    fields->fields = def.rawFields.data();
    fields->fieldCount = static_cast<int>(def.rawFields.size());
    KvFilterFields callbacks = fields->callbacks();
    KvStatus s = filterCompile(text, &callbacks, filter);
    // The out parameter is nulled again on failure. The message appends the filter compiler's last
    // error text.
    if (s != KV_OK) {
        *filter = nullptr;
        return link.fail(s, kFilterCategory, s,
                         "The filter for table " + def.name + " is not valid: " + filterLastError());
    }
    return KV_OK;
}

void browseOpen(Link& link, const TableState& table, BrowseState& st, const BrowseSpec& plan) {
    const TableDef& def = *table.def;
    st.plan = plan;
    if (plan.anchor) {
        // The anchor is copied into the state because the caller's record usually doubles as the
        // output buffer and is overwritten by the first browseNext.
        st.anchor.assign(plan.anchor, plan.anchor + def.recordLength());
        st.plan.anchor = st.anchor.data();
    } else {
        st.anchor.clear();
        // Without an anchor there are no values to fix the prefix from, so the whole key is the
        // range.
        st.plan.prefix = 0;
    }
    // Both SQL texts are built once here. Their placeholder numbering depends on st.params, so
    // pushDown must run before this.
    st.sqlFirst = browseSql(def, link.dialect(), st, true);
    st.sqlAfter = browseSql(def, link.dialect(), st, false);
    st.rows.assign(kBlockRows * def.recordLength(), 0);
    st.revisions.assign(kBlockRows, 0);
    // blockRows 0 and started false make the first browseNext read a first block, sized by
    // fillBlock.
    st.blockRows = 0;
    st.last.assign(def.recordLength(), 0);
    st.count = st.pos = 0;
    st.haveLast = st.started = st.exhausted = false;
    st.haveOut = false;
}

void keepHandedOut(Link& link, OpenTable& t) {
    if (!t.browse || !t.browse->haveOut) return;
    const BrowseState& st = *t.browse;
    // The row was handed out inside a transaction that has since seen a rollback, so its contents
    // may have been undone, and it is not remembered.
    if (st.outLevel > 0 && st.outRollbacks != link.rollbacks()) return;  // may have been undone
    const TableDef& def = *t.table->def;
    const std::string identity = recordIdentity(def, st.outRow);
    const ReadMemory::Entry* e = link.memory().find(identity);
    // A newer read of the same record already in ReadMemory takes precedence over the browse's
    // copy.
    if (e && e->seq > st.outSeq) return;  // read again since
    link.memory().remember(identity, st.outRevision, st.outRow, def.recordLength(), st.outLevel, st.outSeq);
}

KvStatus browseNext(Link& link, TableState& table, BrowseState& st, unsigned char* out) {
    const TableDef& def = *table.def;
    const std::size_t len = def.recordLength();
    for (;;) {
        // A write through the link bumps table.generation. The rest of the block is then skipped,
        // and a block is read anew after the last key.
        if (st.started && st.pos < st.count && st.generation == table.generation) {
            const unsigned char* row = st.rows.data() + st.pos * len;
            const int64_t revision = st.revisions[st.pos];
            ++st.pos;
            if (st.residual) {
                // The residual filter reads fields through residualFields, so its record pointer
                // is aimed at the current row before each match.
                st.residualFields->record = row;
                KvStatus m = filterMatch(st.residual);
                if (m == KV_FILTER_NO_MATCH) continue;
                // The filter reports that no later record can match. exhausted makes further calls
                // return the end without a query.
                if (m == KV_FILTER_NO_MATCH_END) {
                    st.exhausted = true;
                    st.count = st.pos = 0;
                    return KV_END_OF_RANGE;
                }
                if (m != KV_OK)
                    return link.fail(m, kFilterCategory, m,
                                     "The filter for table " + def.name + " cannot be evaluated.");
            }
            if (st.plan.lock && link.rowLocks()) {
                // The block was read without locks: read the record again with
                // its lock, so the caller holds the version it is given.
                int64_t current = 0;
                // fetchLocked reads the record again by key 0, under a row lock, straight into
                // out. The lock covers the row's current version, not the block's copy.
                KvStatus l = fetchLocked(link, def, 0, row, out, &current);
                if (l == KV_NOT_FOUND) continue;  // deleted since the block was read
                if (l != KV_OK) return l;
                rememberRecord(link, def, out, current);
                return KV_OK;
            }
            // out must hold the full record length.
            std::memcpy(out, row, len);
            if (st.rememberEach) {
                rememberRecord(link, def, row, revision);
            } else {
                // Only a pointer into rows is kept, so a row costs nothing to remember. fillBlock
                // copies it to outCopy before the block is replaced.
                st.haveOut = true;
                st.outRow = row;
                st.outRevision = revision;
                st.outSeq = link.nextSeq();
                st.outLevel = link.depth();
                st.outRollbacks = link.rollbacks();
            }
            return KV_OK;
        }
        // Need a block: keep the last key handed out before the block is overwritten.
        if (st.started && st.pos > 0) {
            // The last row consumed is saved, including rows the residual filter or a missing
            // locked record skipped. The next block then starts after it rather than re-reading
            // those rows.
            std::memcpy(st.last.data(), st.rows.data() + (st.pos - 1) * len, len);
            st.haveLast = true;
        }
        const bool stale = st.started && st.generation != table.generation;
        // A stale browse queries again even after the range ran out, so records inserted ahead of
        // the position since then are still reached.
        if (st.started && !stale && st.exhausted) {
            st.count = st.pos = 0;
            return KV_END_OF_RANGE;
        }
        KvStatus s = fillBlock(link, table, st, st.haveLast ? st.last.data() : nullptr);
        if (s != KV_OK) {
            // A failure clears the block, so the next call tries a new read instead of serving
            // partial rows.
            st.count = st.pos = 0;
            return s;
        }
        // An empty block ends the browse. A block whose rows were all filtered out loops to read
        // the next one.
        if (st.count == 0) return KV_END_OF_RANGE;
    }
}

}  // namespace kv::storage
