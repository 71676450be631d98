// Text filters on a table's own fields: dbFilterBrowse with dbFetchBlock,
// dbFilterDelete, dbFilterCount, and dbEmptyTable.
//
// A filter text is compiled against the table's stored fields; its database
// part becomes the WHERE clause (bound parameters only) and, unless SQL
// expresses all of it, the whole filter is also evaluated on each record.
#include <cstring>

#include "kestav/db.h"
#include "storage/api.h"
#include "storage/browse.h"
#include "storage/record_io.h"

using namespace kv::storage;

namespace {

// Compile text into state: database part pushed down, residual kept when needed.
KvStatus prepareFilter(Link& link, const TableDef& def, const char* text, BrowseState& st,
                       bool* whole) {
    // The text is compiled against the table's stored fields, and pushDown then fills st's SQL
    // text and parameters and sets *whole. When SQL expresses the whole filter, the compiled
    // filter is released. Otherwise st takes both the filter and the field table it was compiled
    // against, so each record can be tested in memory.
    KvFilter* filter = nullptr;
    std::unique_ptr<kv::TableFilterFields> fields;
    if (KvStatus s = compileTableFilter(link, def, text, &filter, fields); s != KV_OK) return s;
    pushDown(def, link.dialect(), filter, st, whole);
    if (*whole) {
        filterRelease(filter);
    } else {
        // The filter and its fields move together: the filter was compiled against those fields,
        // so it needs them for as long as st keeps it.
        st.residual = filter;
        st.residualFields = std::move(fields);
    }
    return KV_OK;
}

// Binds the filter parameters of st to s.
KvStatus bindFilter(Link& link, const TableDef& def, Statement& s, const BrowseState& st) {
    // The scratch is sized for every filter parameter before any is bound. A value that bindParam
    // refuses stops the loop and is reported as KV_FILTER_VALUE naming the table; the parameters
    // already bound stay on the statement.
    link.scratch().prepare(st.params.size());
    for (std::size_t i = 0; i < st.params.size(); ++i)
        if (!bindParam(s, static_cast<int>(i), st.params[i], st.patterns[i], link.scratch()))
            return link.fail(KV_FILTER_VALUE, kFilterCategory, 0,
                             "A filter value for table " + def.name + " cannot be used; correct the filter.");
    return KV_OK;
}

// An empty filterSql gives no WHERE at all. That is why a null or empty filter text counts or
// deletes every record, as the tests expect with 11 for both.
std::string whereOf(const BrowseState& st) {
    return st.filterSql.empty() ? std::string() : " WHERE " + st.filterSql;
}

// Walk the records that satisfy the filter in st (key 0 order), calling visit(record).
template <class Visit>
KvStatus forEachMatch(Link& link, TableState& table, BrowseState& st, Visit visit) {
    // The plan keeps its defaults and the state comes from prepareFilter. The single record buffer
    // is reused for every row, so a visitor that keeps a record must copy it, as dbFilterDelete
    // does. KV_END_OF_RANGE ends the walk as success. Any other failure, or any non-OK status from
    // visit, stops the walk and is returned.
    BrowseSpec plan;
    browseOpen(link, table, st, plan);
    std::vector<unsigned char> record(table.def->recordLength());
    for (;;) {
        KvStatus s = browseNext(link, table, st, record.data());
        if (s == KV_END_OF_RANGE) return KV_OK;
        if (s != KV_OK) return s;
        if (KvStatus v = visit(record.data()); v != KV_OK) return v;
    }
}

}  // namespace

// Only the KV_BROWSE_BACKWARD bit of flags is read. The state is built on the heap and moved into
// t.browse, so it outlives this call and serves the following dbFetchBlock calls. A browse already
// held by t is replaced by the new one.
extern "C" KvStatus dbFilterBrowse(KvLink handle, KvFile file, int16_t key, const char* filterText,
                                   int32_t flags) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
        auto st = std::make_unique<BrowseState>();
        bool whole = false;
        if (KvStatus s = prepareFilter(link, def, filterText, *st, &whole); s != KV_OK) return s;
        BrowseSpec plan;
        plan.key = key;
        plan.backward = (flags & KV_BROWSE_BACKWARD) != 0;
        browseOpen(link, *t.table, *st, plan);
        st->rememberEach = true;  // handed out in blocks: the caller holds many
        keepHandedOut(link, t);
        t.browse = std::move(st);
        return KV_OK;
    });
}

extern "C" KvStatus dbFetchBlock(KvLink handle, KvFile file, void* buffer, int16_t count,
                                 int16_t* loaded) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        if (loaded) *loaded = 0;
        // *loaded is zeroed before the checks, so a refused call reports 0. A count of 0 loads
        // nothing and still returns KV_OK.
        if (!t.browse || !buffer || !loaded || count < 0)
            return link.fail(KV_INVALID_ARGUMENT, kStorage, 0,
                             "No filtered browse is active on table " + t.table->def->name +
                                 "; start one (and give a buffer) before fetching a block.");
        const std::size_t len = t.table->def->recordLength();
        auto* out = static_cast<unsigned char*>(buffer);
        int16_t n = 0;
        // Records are written back to back, record i at offset i * len. A block shorter than count
        // means the end was reached. For example, 10 matches fetched 4 at a time come as 4, 4 and
        // 2. If browseNext fails partway, the records already copied stay in the buffer, but
        // *loaded keeps 0.
        while (n < count) {
            KvStatus s = browseNext(link, *t.table, *t.browse, out + static_cast<std::size_t>(n) * len);
            if (s == KV_END_OF_RANGE) break;
            if (s != KV_OK) return s;
            ++n;
        }
        *loaded = n;
        return KV_OK;
    });
}

// *count is reset to 0 before the filter is compiled, so every failure leaves 0 in it. There are
// two ways to count. When SQL holds the whole filter, the database counts. Otherwise the records
// are walked and the residual filter decides.
extern "C" KvStatus dbFilterCount(KvLink handle, KvFile file, const char* filterText, int32_t* count) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        if (!count)
            return link.fail(KV_INVALID_ARGUMENT, kStorage, 0, "Counting records needs a place for the count.");
        *count = 0;
        BrowseState st;
        bool whole = false;
        if (KvStatus s = prepareFilter(link, def, filterText, st, &whole); s != KV_OK) return s;
        // n is copied to *count only when the walk ended normally.
        if (!whole) {
            int32_t n = 0;
            KvStatus s = forEachMatch(link, *t.table, st, [&](const unsigned char*) {
                ++n;
                return KvStatus{KV_OK};
            });
            if (s == KV_OK) *count = n;
            return s;
        }
        // The statement text is the table's count query plus the WHERE clause. Each differently
        // shaped filter therefore gives a different text for the connection's statement handling.
        Statement* s = link.conn().statement(def.sqlCountAll + whereOf(st));
        if (!s) return link.failBackend("Counting the records of table " + def.name);
        StatementUse use(s);
        if (KvStatus b = bindFilter(link, def, *s, st); b != KV_OK) return b;
        // A count query must return a row. Done counts as a backend failure here, just like Error.
        // The 64-bit column is narrowed to int32_t.
        if (s->step() != Step::Row) return link.failBackend("Counting the records of table " + def.name);
        *count = static_cast<int32_t>(s->columnInt(0));
        return KV_OK;
    });
}

// The range counted is the records whose first prefixSegments key segments equal those of record,
// narrowed by filter and, when given, by the accept callback. The count uses SQL when there is no
// callback, or when SQL expresses the whole filter and KV_COUNT_ASK_EVERY is not set. Otherwise
// the range is browsed and accept is asked about each record.
extern "C" KvStatus dbCountRange(KvLink handle, KvFile file, int16_t key, const void* record,
                                 int16_t prefixSegments, const KvFilter* filter, KvRecordTest accept,
                                 void* user, int32_t flags, int32_t* count) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        if (KvStatus s = checkKey(link, def, key); s != KV_OK) return s;
        const KeyDef& k = def.keys[static_cast<std::size_t>(key)];
        // prefixSegments may run from 0 to the key's segment count; with three segments, 0 to 3
        // are accepted. A record is needed only when the prefix is non-empty.
        if (!count || (prefixSegments > 0 && !record) || prefixSegments < 0 ||
            static_cast<std::size_t>(prefixSegments) > k.segments.size())
            return link.fail(KV_INVALID_ARGUMENT, kStorage, 0,
                             "Counting records of " + def.name + " needs a place for the count and a record "
                             "with a key prefix of 0 to " + std::to_string(k.segments.size()) + " segments.");
        *count = 0;
        // A browse state of its own: the handle's browse stays where it is.
        BrowseState st;
        bool whole = false;
        pushDown(def, link.dialect(), filter, st, &whole);
        const auto* rec = static_cast<const unsigned char*>(record);
        if (!accept || (whole && !(flags & KV_COUNT_ASK_EVERY))) {
            std::string sql = def.sqlCountAll;
            std::vector<std::string> terms;
            if (!st.filterSql.empty()) terms.push_back("(" + st.filterSql + ")");
            // Key placeholders are numbered after the filter's parameters. For example, a filter
            // with 2 parameters and a prefix of 2 segments uses placeholders 0 and 1 for the
            // filter and 2 and 3 for the key columns.
            std::size_t p = st.params.size();
            for (int i = 0; i < prefixSegments; ++i)
                terms.push_back(link.dialect().column(def.fields[static_cast<std::size_t>(k.segments[static_cast<std::size_t>(i)])].name) +
                                " = " + link.dialect().placeholder(p++));
            // The first term gets WHERE and the rest get AND. The filter SQL was put in
            // parentheses so that its OR still groups inside it: "A OR B" with a prefix becomes
            // "(A OR B) AND col = ?".
            for (std::size_t i = 0; i < terms.size(); ++i) sql += (i ? " AND " : " WHERE ") + terms[i];
            Statement* s = link.conn().statement(sql);
            if (!s) return link.failBackend("Counting the records of table " + def.name);
            StatementUse use(s);
            // One scratch for both: the filter's values and the prefix's stay bound together.
            link.scratch().prepare(st.params.size() + static_cast<std::size_t>(prefixSegments));
            for (std::size_t i = 0; i < st.params.size(); ++i)
                if (!bindParam(*s, static_cast<int>(i), st.params[i], st.patterns[i], link.scratch()))
                    return link.fail(KV_FILTER_VALUE, kFilterCategory, 0,
                                     "A filter value for table " + def.name + " cannot be used; correct the filter.");
            // The prefix values go in from index st.params.size(), after the filter's values. A
            // key value that cannot be bound is reported through failBadValue with the caller's
            // record.
            if (prefixSegments > 0 && !bindKey(*s, static_cast<int>(st.params.size()), def, key, 0, prefixSegments,
                                               rec, link.scratch()))
                return failBadValue(link, def, rec);
            if (s->step() != Step::Row) return link.failBackend("Counting the records of table " + def.name);
            *count = static_cast<int32_t>(s->columnInt(0));
            return KV_OK;
        }
        // The browse starts at the beginning of the range and is anchored on the caller's record
        // when there is a prefix. The row buffer starts as a copy of that record.
        BrowseSpec plan;
        plan.key = key;
        plan.prefix = prefixSegments;
        plan.fromStart = true;
        plan.anchor = prefixSegments > 0 ? rec : nullptr;
        browseOpen(link, *t.table, st, plan);
        std::vector<unsigned char> row(def.recordLength());
        if (prefixSegments > 0) std::memcpy(row.data(), rec, row.size());
        int32_t n = 0;
        for (;;) {
            KvStatus s = browseNext(link, *t.table, st, row.data());
            if (s == KV_END_OF_RANGE) break;
            if (s != KV_OK) return s;
            // accept answers KV_OK to count the record or KV_FILTER_NO_MATCH to skip it. Any other
            // status ends the count and is returned, leaving *count at 0.
            KvStatus a = accept(user, row.data());
            if (a == KV_OK) ++n;
            else if (a != KV_FILTER_NO_MATCH) return a;
        }
        *count = n;
        return KV_OK;
    });
}

// All the work runs inside link.atomically. The tests show that inside a caller's transaction the
// change is undone with it, and that the depth is back at 1 afterwards. With a whole-SQL filter,
// one DELETE with the WHERE clause does the job. Otherwise the matching records are collected and
// then deleted one by one by key.
extern "C" KvStatus dbFilterDelete(KvLink handle, KvFile file, const char* filterText) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        BrowseState st;
        bool whole = false;
        if (KvStatus s = prepareFilter(link, def, filterText, st, &whole); s != KV_OK) return s;
        KvStatus result = link.atomically([&]() -> KvStatus {
            if (whole) {
                Statement* s = link.conn().statement(def.sqlDeleteAll + whereOf(st));
                if (!s) return link.failBackend("Deleting records of table " + def.name);
                StatementUse use(s);
                if (KvStatus b = bindFilter(link, def, *s, st); b != KV_OK) return b;
                // Only Step::Error is a failure; a DELETE normally ends with Done.
                if (s->step() == Step::Error) return link.failBackend("Deleting records of table " + def.name);
                return KV_OK;
            }
            // Collect first, then delete: the walk never reads a table it is changing.
            std::vector<std::vector<unsigned char>> doomed;
            KvStatus s = forEachMatch(link, *t.table, st, [&](const unsigned char* record) {
                doomed.emplace_back(record, record + def.recordLength());
                return KvStatus{KV_OK};
            });
            if (s != KV_OK) return s;
            // Each collected record is deleted through sqlDelete, bound with all segments of key 0
            // taken from the copied record. bindKey's result is not checked here.
            const int segs = static_cast<int>(def.keys[0].segments.size());
            for (const auto& record : doomed) {
                Statement* d = link.conn().statement(def.sqlDelete);
                if (!d) return link.failBackend("Deleting records of table " + def.name);
                StatementUse use(d);
                link.scratch().prepare(static_cast<std::size_t>(segs));
                bindKey(*d, 0, def, 0, 0, segs, record.data(), link.scratch());
                if (d->step() == Step::Error) return link.failBackend("Deleting records of table " + def.name);
            }
            return KV_OK;
        });
        // The table's generation goes up after the atomic block, whether result is success or
        // failure.
        ++t.table->generation;
        return result;
    });
}

// Every record goes, inside link.atomically, through the table's delete-all statement without a
// WHERE. The generation goes up even when the delete fails.
extern "C" KvStatus dbEmptyTable(KvLink handle, KvFile file) {
    return withTable(handle, file, [&](Link& link, OpenTable& t) -> KvStatus {
        const TableDef& def = *t.table->def;
        KvStatus result = link.atomically([&]() -> KvStatus {
            Statement* s = link.conn().statement(def.sqlDeleteAll);
            if (!s) return link.failBackend("Emptying table " + def.name);
            StatementUse use(s);
            if (s->step() == Step::Error) return link.failBackend("Emptying table " + def.name);
            return KV_OK;
        });
        ++t.table->generation;
        return result;
    });
}
