// Browse and fetch: filters, key ranges, orders, the filter operations and
// TableEmpty.
//
// Where a browse ends: the platform answers 121 (or 32764) at the end of a
// range.  Fetch translates both into 1020 ("no further record"), the answer
// that callers and the header's delete cascade take for the end of a browse;
// every other status of the platform passes unchanged.
//
// Where a restarted browse begins: after Browse, Order, Init or Cancel at the
// first record of the range; after a Put into a key segment at that key; after
// a record was read, inserted, updated or deleted just after its key.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "instance.h"
#include "kestav/decimal.h"

namespace kv::vt {

namespace {

// Filter errors are raised in this category, with the step constant as the error code, so the
// error tells which filter step failed.
constexpr int16_t kCatFilter = 4;
constexpr int32_t kStepCompile = 128, kStepRange = 129, kStepMatch = 131, kStepPrime = 132,
                  kStepSplit = 135;

// ---- filter callbacks into the instance -------------------------------------------------------------

int32_t cbFieldByName(void* user, const char* name) {
    // Field names are fixed 10-character blocks padded with spaces; trailing spaces are trimmed
    // and the rest is compared case-insensitively, so "amt" finds a field named "AMT       ".
    // Answers the 1-based field number, or 0 when no view field matches.
    auto* inst = static_cast<Instance*>(user);
    const int n = fieldCount(inst);
    const size_t len = std::strlen(name);
    for (int f = 1; f <= n; ++f) {
        if (!isViewField(inst, f)) continue;
        const char* fname = tableField(inst, f).name;
        size_t flen = 10;
        while (flen > 0 && fname[flen - 1] == ' ') --flen;
        if (flen != len) continue;
        bool same = true;
        for (size_t i = 0; i < len && same; ++i)
            same = std::toupper(static_cast<unsigned char>(fname[i])) == std::toupper(static_cast<unsigned char>(name[i]));
        if (same) return f;
    }
    return 0;
}

// Answers 0 for a number that is not a view field, leaving the outputs untouched; otherwise fills
// type, size and decimals and answers 1.
int cbFieldType(void* user, int32_t field, int16_t* type, int16_t* size, int16_t* dec) {
    auto* inst = static_cast<Instance*>(user);
    if (!isViewField(inst, field)) return 0;
    const KvFieldEntry& e = tableField(inst, field);
    *type = static_cast<int16_t>(e.type);
    *size = static_cast<int16_t>(e.size);
    *dec = static_cast<int16_t>(e.decimals);
    return 1;
}

KvStatus cbFieldGet(void* user, int32_t field, void* buf, int16_t size) {
    auto* inst = static_cast<Instance*>(user);
    if (!isViewField(inst, field)) return KV_FILTER_FIELD;
    const KvFieldEntry& e = tableField(inst, field);
    // Copies the smaller of the buffer size and the field size, so a shorter buffer gets only the
    // field's leading bytes.
    std::memcpy(buf, fieldPtr(inst, field), static_cast<size_t>(size < e.size ? size : e.size));
    return 0;
}

KvStatus cbFieldPut(void* user, int32_t field, const void* value, int16_t size) {
    auto* inst = static_cast<Instance*>(user);
    if (!isViewField(inst, field)) return KV_FILTER_FIELD;
    const KvFieldEntry& e = tableField(inst, field);
    // A value shorter than the field overwrites only its leading bytes; the rest of the field
    // keeps its old contents.
    std::memcpy(fieldPtr(inst, field), value, static_cast<size_t>(size < e.size ? size : e.size));
    return 0;
}

// A view that recalculates fields on every fetch lets the database evaluate
// terms on its key fields only: their stored values are what the view shows.
bool isKeyField(const Instance* inst, int32_t field) {
    // True when the field is a segment of any order, not only the current one.
    for (int k = 0; k < inst->def->orderCount; ++k) {
        const ViewKey& key = inst->def->orders[k];
        for (int i = 0; i < key.segmentCount; ++i)
            if (key.fields[static_cast<size_t>(i)] == field) return true;
    }
    return false;
}

int cbFieldColumn(void* user, int32_t field, char* column) {
    auto* inst = static_cast<Instance*>(user);
    if (!isViewField(inst, field)) return 0;
    const char* name = tableField(inst, field).name;
    // Writes the trimmed name plus a terminating zero, so the column buffer needs room for 11
    // bytes.
    size_t n = 10;
    while (n > 0 && name[n - 1] == ' ') --n;
    std::memcpy(column, name, n);
    column[n] = 0;
    // Pending changes of a view with change sets are tested by the view (the
    // change set hands them out whatever the filter says); only the stored
    // records are left to the database.
    return !inst->def->hooks.recalc || isKeyField(inst, field);
}

// user is the instance itself, so each callback reads and writes inst->record through fieldPtr.
KvFilterFields callbacksFor(Instance* inst) {
    KvFilterFields f{};
    f.user = inst;
    f.fieldByName = cbFieldByName;
    f.fieldType = cbFieldType;
    f.fieldGet = cbFieldGet;
    f.fieldPut = cbFieldPut;
    f.fieldColumn = cbFieldColumn;
    return f;
}

KvStatus raiseFilterError(Instance* inst, int32_t step, KvStatus status) {
    // An earlier stopping error is answered instead and no second error is raised, so the first
    // stopping failure of a call is the one reported.
    if (stops(inst->call.pendingError)) return inst->call.pendingError;
    KvDbError e{};
    e.size = sizeof e;
    e.category = kCatFilter;
    e.code = step;
    e.status = status;
    textCopy(e.text, sizeof e.text, filterLastError());
    raiseError(sessionOf(inst), inst->def->app, inst->def->descriptionString + 1, kCatFilter, step, status, &e);
    inst->call.messageRaised = status;
    if (stops(status)) inst->call.pendingError = status;
    return status;
}

// Answers null both for a null text and for a failed allocation; the copy is freed with delete[]
// in releaseFilters.
char* copyText(const char* text) {
    if (!text) return nullptr;
    const size_t n = std::strlen(text);
    auto* out = new (std::nothrow) char[n + 1];
    if (out) std::memcpy(out, text, n + 1);
    return out;
}

}  // namespace

// Renders a field's current value as a literal for database filter text. Characters use the whole
// field, padding included, with quote and backslash escaped: a"b gives "a\"b". Dates are
// zero-padded to eight digits, booleans print as 16-bit integers, and unknown types give "0".
std::string fieldLiteral(Instance* inst, int32_t field) {
    const KvFieldEntry& e = tableField(inst, field);
    const unsigned char* v = fieldPtr(inst, field);
    char buf[64];
    switch (e.type) {
        case KV_TYPE_CHAR: {
            std::string s = "\"";
            for (int i = 0; i < e.size; ++i) {
                if (v[i] == '"' || v[i] == '\\') s += '\\';
                s += static_cast<char>(v[i]);
            }
            return s + "\"";
        }
        case KV_TYPE_DECIMAL:
            decToText(v, static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals), buf, sizeof buf);
            return buf;
        case KV_TYPE_DATE:
            std::snprintf(buf, sizeof buf, "%08ld", static_cast<long>(dateToNumber(v)));
            return buf;
        case KV_TYPE_TIME:
            std::snprintf(buf, sizeof buf, "%ld", static_cast<long>(timeToNumber(v)));
            return buf;
        case KV_TYPE_INT16: case KV_TYPE_BOOL: {
            int16_t x;
            std::memcpy(&x, v, 2);
            return std::to_string(x);
        }
        case KV_TYPE_INT32: {
            int32_t x;
            std::memcpy(&x, v, 4);
            return std::to_string(x);
        }
        default:
            return "0";
    }
}

namespace {

std::string fieldName(const Instance* inst, int32_t field) {
    std::string n(tableField(inst, field).name, 10);
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
}

// The key-range clause of a database-side browse: the inherited segments
// equal, and when continuing, the records after the current key.
std::string keyRangeText(Instance* inst, bool continuing) {
    // For segments A, B, C with one inherited and continuing ascending, this builds: A = a AND ((B
    // > b) OR (B = b AND C > c)), i.e. strictly after the current key; descending uses <.
    const ViewKey& k = inst->def->orders[inst->order];
    std::string out;
    // The loop stops at the key's segment count, even if more segments count as inherited.
    for (int i = 0; i < inst->inherited && i < k.segmentCount; ++i) {
        if (!out.empty()) out += " AND ";
        const int32_t f = k.fields[static_cast<size_t>(i)];
        out += fieldName(inst, f) + " = " + fieldLiteral(inst, f);
    }
    if (continuing) {
        const char* op = inst->ascending ? " > " : " < ";
        std::string after;
        for (int i = inst->inherited; i < k.segmentCount; ++i) {
            std::string term;
            for (int j = inst->inherited; j < i; ++j) {
                const int32_t f = k.fields[static_cast<size_t>(j)];
                term += fieldName(inst, f) + " = " + fieldLiteral(inst, f) + " AND ";
            }
            const int32_t f = k.fields[static_cast<size_t>(i)];
            term += fieldName(inst, f) + op + fieldLiteral(inst, f);
            after += (after.empty() ? "(" : " OR (") + term + ")";
        }
        // When every segment is inherited, no after-clause exists and only the equalities remain.
        if (!after.empty()) out += (out.empty() ? "(" : " AND (") + after + ")";
    }
    return out;
}

KvStatus startTableBrowse(Instance* inst, bool lock) {
    // The browse prefix is the larger of the inherited segments and the prefix the filter fixed.
    int16_t prefix = static_cast<int16_t>(inst->inherited);
    if (inst->filter && filterKeyPrefix(inst->filter) > prefix) prefix = filterKeyPrefix(inst->filter);
    int32_t flags = inst->ascending ? 0 : KV_BROWSE_BACKWARD;
    if (lock) flags |= KV_BROWSE_LOCK;
    // restartMode 0 starts at the first record of the range, 2 just after the current record; any
    // other value sets neither flag.
    if (inst->restartMode == 0) flags |= KV_BROWSE_FIRST;        // fresh browse
    else if (inst->restartMode == 2) flags |= KV_BROWSE_AFTER;   // after the current record
    // A view with revisions browses its change set instead of the table.
    if (inst->revisions) return csBrowseStart(inst->changeSet, inst->record, prefix, flags, inst->filter);
    return dbBrowseStart(inst->link, inst->file, static_cast<int16_t>(inst->order), inst->record, prefix, flags,
                         inst->filter);
}

KvStatus nextFromPrefetch(Instance* inst) {
    // Records come in blocks of prefetchCount; a block shorter than that marks the last one. With
    // a count of 50 and 20 loaded, the 21st call answers end of range without asking the database
    // again.
    if (inst->prefetchPos >= inst->prefetchLoaded) {
        if (inst->prefetchLast) return KV_END_OF_RANGE;
        int16_t loaded = 0;
        KvStatus s = dbFetchBlock(inst->link, inst->file, inst->prefetch, static_cast<int16_t>(inst->prefetchCount), &loaded);
        // End of range from the block fetch is not an error here: the records it did load are
        // still handed out.
        if (stops(s) && s != KV_END_OF_RANGE) return s;
        inst->prefetchLoaded = loaded;
        inst->prefetchPos = 0;
        inst->prefetchLast = loaded < inst->prefetchCount;
        if (loaded == 0) return KV_END_OF_RANGE;
    }
    std::memcpy(inst->record, inst->prefetch + static_cast<size_t>(inst->prefetchPos++) * inst->recordLength,
                inst->recordLength);
    return 0;
}

KvStatus startDbFilterBrowse(Instance* inst) {
    const bool continuing = inst->restartMode == 2;
    std::string combined;
    // Each non-empty part is wrapped in parentheses and joined with AND; empty parts are skipped,
    // so no filter and no range give an empty clause.
    auto add = [&](const std::string& clause) {
        if (clause.empty()) return;
        if (!combined.empty()) combined += " AND ";
        combined += "(" + clause + ")";
    };
    add(inst->residualPart ? inst->residualPart : "");
    add(keyRangeText(inst, continuing));
    add(inst->dbFilterPart ? inst->dbFilterPart : "");
    int32_t flags = inst->ascending ? 0 : KV_BROWSE_BACKWARD;
    KvStatus s = dbFilterBrowse(inst->link, inst->file, static_cast<int16_t>(inst->order), combined.c_str(), flags);
    // Emptying the prefetch state makes the next call fetch a fresh block for this browse.
    inst->prefetchLoaded = inst->prefetchPos = 0;
    inst->prefetchLast = false;
    if (stops(s)) return s;
    return nextFromPrefetch(inst);
}

// Compares the raw bytes of every key-0 segment of the current record with the record as it was
// before the fetch.
bool sameKey0(const Instance* inst) {
    const ViewKey& k0 = inst->def->orders[0];
    for (int i = 0; i < k0.segmentCount; ++i) {
        const KvFieldEntry& e = tableField(inst, k0.fields[static_cast<size_t>(i)]);
        if (std::memcmp(inst->record + e.offset, inst->saved + e.offset, e.size) != 0) return false;
    }
    return true;
}

}  // namespace

void releaseFilters(Instance* inst) {
    // Each pointer is nulled after it is freed, so a second call frees nothing again.
    if (inst->filter) filterRelease(inst->filter);
    inst->filter = nullptr;
    if (inst->dbFilterPart) textFree(inst->dbFilterPart);
    if (inst->residualPart) textFree(inst->residualPart);
    inst->dbFilterPart = inst->residualPart = nullptr;
    delete[] inst->filterText;
    inst->filterText = nullptr;
}

void endBrowse(Instance* inst) {
    // Only an open table without revisions has a database browse to end.
    if (inst->tableOpen && !inst->revisions) dbBrowseEnd(inst->link, inst->file);
}

// ---- Browse -------------------------------------------------------------------------------------------

KvStatus opBrowse(Instance* inst, const char* filter, bool ascending, bool fromSelect) {
    KvStatus status = 0;
    // A call from a filter select while filterSelect is set passes mode 1 or 0 for ascending or
    // descending, any other call 3 or 2; a stopping answer to event 12 leaves the browse exactly
    // as it was.
    const int32_t mode = (fromSelect && inst->filterSelect) ? (ascending ? 1 : 0) : (ascending ? 3 : 2);
    merge(status, raiseEvent(inst, 12, mode, reinterpret_cast<intptr_t>(filter)));
    if (stops(status)) return status;
    // A plain browse clears the select flag; a select keeps the value opFilterSelect just set.
    if (!fromSelect) inst->filterSelect = false;
    releaseFilters(inst);
    inst->filterText = copyText(filter);
    inst->ascending = ascending;
    inst->positioned = false;
    inst->mustRestart = true;
    inst->restartMode = 0;
    // With these reset, the next fetch starts at the first record of the range under the new
    // filter.
    inst->browseFailed = 0;
    // Without a schema, or for a Process view, the filter text is kept but never compiled.
    if (!inst->def->schema || inst->def->variant == Variant::Process) return status;
    KvFilterFields cb = callbacksFor(inst);
    KvStatus s = filterCompile(filter, &cb, &inst->filter);
    if (stops(s)) {
        inst->filter = nullptr;
        // browseFailed keeps the error so later fetches return it.
        return inst->browseFailed = raiseFilterError(inst, kStepCompile, s);
    }
    if (inst->def->orderCount > 0) {
        const ViewKey& k = inst->def->orders[inst->order];
        s = filterChooseRange(inst->filter, k.fields.data(), static_cast<int16_t>(k.segmentCount));
        if (stops(s)) return inst->browseFailed = raiseFilterError(inst, kStepRange, s);
    }
    if (inst->dbFilterMode) {
        // Only in database-filter mode is the filter split into the part the database evaluates
        // and the residual part.
        s = filterSplit(inst->filter, &inst->dbFilterPart, &inst->residualPart);
        if (stops(s)) return inst->browseFailed = raiseFilterError(inst, kStepSplit, s);
    }
    return status;
}

// ---- Fetch ----------------------------------------------------------------------------------------------

KvStatus opFetch(Instance* inst, bool lock, bool filterFetch) {
    KvStatus status = needRight(inst, 8, filterFetch ? 20969 : (lock ? 31053 : 31039));
    if (stops(status)) return status;
    if (!inst->def->schema || inst->def->variant == Variant::Process) return 0;
    // A refused Browse leaves no range to fetch from: never the whole table instead.
    if (stops(inst->browseFailed)) return inst->browseFailed;
    const int32_t op = filterFetch ? KV_OP_FILTER_FETCH : (lock ? KV_OP_FETCH_LOCK : KV_OP_FETCH);
    // The record before the fetch is kept to restore it on failure and for the key-0 comparison of
    // a filter fetch.
    std::memcpy(inst->saved, inst->record, inst->recordLength);
    KvStatus s = 0;
    for (;;) {
        if (inst->mustRestart) {
            // A restart writes the inherited segments into the record, primes the filter and
            // starts a new browse; the loop then treats a successful start as having read a
            // record.
            s = copyInheritedSegments(inst);
            if (stops(s)) break;
            if (inst->filter) {
                KvStatus p = filterPrime(inst->filter);
                if (stops(p)) {
                    s = raiseFilterError(inst, kStepPrime, p);
                    break;
                }
            }
            s = inst->dbFilterMode ? startDbFilterBrowse(inst) : startTableBrowse(inst, lock);
            inst->mustRestart = false;
            // After any start, later restarts continue just after the current record.
            inst->restartMode = 2;
        } else {
            s = inst->dbFilterMode ? nextFromPrefetch(inst)
                : inst->revisions  ? csNext(inst->changeSet, inst->record)
                                   : dbBrowseNext(inst->link, inst->file, inst->record);
        }
        if (s == KV_END_OF_RANGE || s == KV_NO_MORE_RECORDS) {
            s = KV_BROWSE_END;
            break;
        }
        if (stops(s)) {
            s = inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
            break;
        }
        // A filter fetch skips records whose key 0 equals the record held before the fetch.
        if (filterFetch && sameKey0(inst)) continue;
        // Calculated fields are filled before matching, so the filter sees them as the view shows
        // them.
        if (inst->def->hooks.recalc) inst->def->hooks.recalc(inst);
        if (!inst->filter) break;
        KvStatus m = filterMatch(inst->filter);
        if (m == 0) break;
        // Both no-match answers only skip the record; the browse goes on until the range itself
        // ends.
        if (m == KV_FILTER_NO_MATCH || m == KV_FILTER_NO_MATCH_END) continue;
        s = raiseFilterError(inst, kStepMatch, m);
        break;
    }
    if (stops(s)) {
        std::memcpy(inst->record, inst->saved, inst->recordLength);
        // The record is restored; a restart answer also forces the next fetch to start a new
        // browse.
        if (s == KV_BROWSE_RESTART) inst->mustRestart = true;
        return s;
    }
    status = afterRecordRead(inst, op, inst->def->hooks.recalc != nullptr);
    inst->mustRestart = false;
    // A child with revisions is cancelled after each header record read.
    if (childSlot(inst) >= 0 && inst->def->childRevisions) merge(status, childCall(inst, KV_OP_CANCEL));
    return status;
}

// ---- Order and the filter operations ----------------------------------------------------------------------

KvStatus opOrder(Instance* inst, int32_t key) {
    // Asking for the current order changes nothing and does not restart the browse.
    if (key == inst->order) return 0;
    if (key < 0 || key >= inst->def->orderCount) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(key));
        // The key number is passed as text; 16 bytes hold any 32-bit value.
        return raiseViewMessage(inst, 31000, reinterpret_cast<uintptr_t>(text), 0, 1121);
    }
    // Called before inst->order changes, so it still sees both the old and the new key.
    markKeyAttributes(inst, inst->order, key);
    inst->order = key;
    updateInheritedCount(inst);
    KvStatus status = copyInheritedSegments(inst);
    // The change set is told the order only when the view has more than one key.
    if (inst->revisions && inst->changeSet && inst->keyCount > 1)
        merge(status, csSetOption(inst->changeSet, KV_CS_OPTION_ORDER, key));
    if (inst->filter && inst->def->orderCount > 0) {
        const ViewKey& k = inst->def->orders[inst->order];
        filterChooseRange(inst->filter, k.fields.data(), static_cast<int16_t>(k.segmentCount));
    }
    // The next fetch starts at the first record of the range in the new order.
    inst->mustRestart = true;
    inst->restartMode = 0;
    return status;
}

KvStatus opFilterSelect(Instance* inst, KvCallBlock* b) {
    // Bit 2 of number clear turns filterSelect on and bit 1 selects ascending: number 1 gives a
    // select browse in ascending order, number 2 a plain descending one; handle is the order key.
    inst->filterSelect = !(b->number & 2);
    KvStatus status = opOrder(inst, static_cast<int32_t>(b->handle));
    if (stops(status)) return status;
    merge(status, opBrowse(inst, static_cast<const char*>(b->data), (b->number & 1) != 0, true));
    return status;
}

namespace {

// What a count walks: the filter, the instance whose record evaluates it, and
// the pending changes (key-0 values and records) that stand for table rows.
struct CountWalk {
    // Each tested row is copied into this instance's record; opFilterCount restores it afterwards.
    Instance* inst;
    KvFilter* filter;
    std::vector<std::vector<unsigned char>> pending;  // live pending records
    std::vector<std::vector<unsigned char>> held;     // every pending record (its key 0 hides the row)
    bool failed = false;                              // the filter could not be evaluated
};

bool sameKey0Prefix(const Instance* inst, const unsigned char* a, const unsigned char* b, int segments) {
    const ViewKey& k0 = inst->def->orders[0];
    // Compares the first segments of key 0 by typed comparison, capped at the key's segment count;
    // 0 segments always compare equal.
    for (int i = 0; i < segments && i < k0.segmentCount; ++i) {
        const KvFieldEntry& e = tableField(inst, k0.fields[static_cast<size_t>(i)]);
        if (kvFieldCompare(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size),
                           static_cast<int16_t>(e.decimals), a + e.offset, b + e.offset) != 0)
            return false;
    }
    return true;
}

// The record as the view shows it (calculated fields too) tested by the filter.
KvStatus matches(CountWalk& w, const void* record) {
    Instance* inst = w.inst;
    std::memcpy(inst->record, record, inst->recordLength);
    if (inst->def->hooks.recalc) inst->def->hooks.recalc(inst);
    // Without a filter, every record counts as a match.
    if (!w.filter) return 0;
    KvStatus m = filterMatch(w.filter);
    // End-of-range no-match is folded into plain no-match so the count goes on over the whole
    // range.
    return m == KV_FILTER_NO_MATCH_END ? KvStatus{KV_FILTER_NO_MATCH} : m;
}

KvStatus acceptRow(void* user, const void* record) {
    auto& w = *static_cast<CountWalk*>(user);
    const int keySegments = w.inst->def->orders[0].segmentCount;
    // A stored row whose full key 0 equals any held pending record is not counted: the pending
    // version, or its deletion, stands for it.
    for (const auto& p : w.held)
        if (sameKey0Prefix(w.inst, p.data(), static_cast<const unsigned char*>(record), keySegments))
            return KV_FILTER_NO_MATCH;  // the pending version counts instead
    KvStatus m = matches(w, record);
    // Marks an evaluation error so the caller reports it as a filter error rather than a database
    // error.
    if (m != 0 && m != KV_FILTER_NO_MATCH) w.failed = true;
    return m;
}

}  // namespace

KvStatus opFilterCount(Instance* inst, KvCallBlock* b) {
    int32_t count = 0;
    KvStatus status = 0;
    // The answer is zeroed first, so every early return leaves a count of 0.
    if (b->data2) *static_cast<int32_t*>(b->data2) = 0;
    if (!inst->def->schema || inst->def->variant == Variant::Process || !inst->tableOpen) return 0;
    // Counted in storage, as the records would show (pending changes, the
    // parent's key and calculated fields), without fetching through the view:
    // no observer hears of it, no child is cascaded to, and the browse, the
    // record and its attributes stay as they were.
    KvFilterFields cb = callbacksFor(inst);
    CountWalk w{inst, nullptr, {}, {}};
    // Compiled into its own filter, so the browse's filter and range stay untouched.
    KvStatus s = filterCompile(static_cast<const char*>(b->data), &cb, &w.filter);
    if (stops(s)) return raiseFilterError(inst, kStepCompile, s);
    const int n = fieldCount(inst);
    std::vector<unsigned char> keep(inst->record, inst->record + inst->recordLength);
    // Attributes run from index 0 to the field count, hence n + 1 entries.
    std::vector<uint32_t> keepAttributes(inst->attributes, inst->attributes + n + 1);
    status = copyInheritedSegments(inst);
    // The record with the parent's key written in is the start of the counted range and the
    // reference for pending records.
    const std::vector<unsigned char> range(inst->record, inst->record + inst->recordLength);
    if (!stops(status) && inst->revisions && inst->changeSet && csHasChanges(inst->changeSet)) {
        s = csList(
            inst->changeSet,
            [](void* user, int32_t kind, const void* record) -> KvStatus {
                auto& walk = *static_cast<CountWalk*>(user);
                const auto* r = static_cast<const unsigned char*>(record);
                walk.held.emplace_back(r, r + walk.inst->recordLength);
                // Deleted records are held so they hide their stored row, but are never counted.
                if (kind != KV_CS_DELETED) walk.pending.emplace_back(r, r + walk.inst->recordLength);
                return 0;
            },
            &w);
        if (stops(s)) status = raiseChangeSetError(inst, s);
    }
    if (!stops(status)) {
        // The flag is passed only when held pending records exist to hide stored rows.
        s = dbCountRange(inst->link, inst->file, 0, range.data(), static_cast<int16_t>(inst->inherited), w.filter,
                         acceptRow, &w, w.held.empty() ? 0 : KV_COUNT_ASK_EVERY, &count);
        if (stops(s)) status = w.failed ? raiseFilterError(inst, kStepMatch, s) : raiseDbError(inst, s);
    }
    for (const auto& p : w.pending) {
        if (stops(status)) break;
        // A pending record is counted only when its inherited key-0 segments equal the range's:
        // with 5 stored matches, one updated pending record hides its stored row and counts again
        // if it matches, and one new matching record makes 6 or 7.
        if (!sameKey0Prefix(inst, p.data(), range.data(), inst->inherited)) continue;
        KvStatus m = matches(w, p.data());
        if (m == 0) ++count;
        else if (m != KV_FILTER_NO_MATCH) status = raiseFilterError(inst, kStepMatch, m);
    }
    if (w.filter) filterRelease(w.filter);
    std::memcpy(inst->record, keep.data(), keep.size());
    std::copy(keepAttributes.begin(), keepAttributes.end(), inst->attributes);
    // Any failure answers a count of 0, not a partial one.
    if (stops(status)) count = 0;
    if (b->data2) *static_cast<int32_t*>(b->data2) = count;
    return status;
}

KvStatus opFilterDelete(Instance* inst, KvCallBlock* b) {
    KvStatus status = needRight(inst, 4, 20970);
    if (stops(status)) return status;
    if (!inst->def->schema || inst->def->variant == Variant::Process) return 0;
    const char* filter = static_cast<const char*>(b->data);
    // An ascending plain browse with the delete filter; events 33 and 34 bracket the deletion
    // inside a pushed transaction.
    status = opBrowse(inst, filter, true, false);
    if (stops(status)) return status;
    status = txPush(inst);
    if (stops(status)) return status;
    merge(status, raiseEvent(inst, 33, KV_OP_FILTER_DELETE, 0));
    char* dbPart = nullptr;
    char* residual = nullptr;
    // The database deletes in one call only without revisions, children or an onDelete hook, with
    // no inherited segments and a filter the database can evaluate completely.
    const bool whole = !stops(status) && !inst->revisions && childSlot(inst) < 0 && !inst->def->hooks.onDelete &&
                       filterSplit(inst->filter, &dbPart, &residual) == 0 && (!residual || !residual[0]) &&
                       inst->inherited == 0;
    if (!stops(status) && whole) {
        KvStatus s = dbFilterDelete(inst->link, inst->file, filter);
        if (stops(s)) status = raiseDbError(inst, s);
    } else if (!stops(status)) {
        // Record by record: a composed child loses exactly the records under
        // each deleted header, never more.
        for (;;) {
            // A locking filter fetch reads each record; a restart answer just tries again.
            KvStatus s = opFetch(inst, true, true);
            if (s == KV_BROWSE_END) break;
            if (s == KV_BROWSE_RESTART) continue;
            if (stops(s)) {
                status = s;
                break;
            }
            if (childSlot(inst) >= 0) {
                s = cascadeDeleteChildren(inst);
                if (stops(s)) {
                    status = s;
                    break;
                }
            }
            s = inst->revisions ? csDelete(inst->changeSet, inst->record) : dbDelete(inst->link, inst->file, inst->record);
            if (stops(s)) {
                status = inst->revisions ? raiseChangeSetError(inst, s) : raiseDbError(inst, s);
                break;
            }
            inst->mustRestart = true;
            // After each delete, the next fetch continues just after the deleted record's key.
            inst->restartMode = 2;
        }
    }
    if (dbPart) textFree(dbPart);
    if (residual) textFree(residual);
    if (!stops(status)) merge(status, raiseEvent(inst, 34, KV_OP_FILTER_DELETE, 0));
    // The transaction commits only on success; its own status is added only when nothing failed
    // before.
    KvStatus end = txPop(inst, !stops(status));
    if (!stops(status)) merge(status, end);
    inst->mustRestart = true;
    inst->restartMode = 0;
    // Afterwards the next fetch starts a fresh browse with no record positioned, read or changed.
    inst->positioned = inst->recordRead = inst->verified = inst->dirty = false;
    clearChangedBits(inst);
    return status;
}

KvStatus opTableEmpty(Instance* inst) {
    KvStatus status = needRight(inst, 4, 20970);
    if (stops(status)) return status;
    if (!inst->def->schema || inst->def->variant == Variant::Process) return 0;
    status = txPush(inst);
    if (stops(status)) return status;
    merge(status, raiseEvent(inst, 33, KV_OP_TABLE_EMPTY, 0));
    // Children are emptied before the table; the change set is discarded only after the table was
    // emptied.
    if (!stops(status) && childSlot(inst) >= 0) merge(status, childCall(inst, KV_OP_TABLE_EMPTY));
    if (!stops(status)) {
        KvStatus s = dbEmptyTable(inst->link, inst->file);
        if (stops(s)) status = raiseDbError(inst, s);
        else if (inst->changeSet) csDiscard(inst->changeSet);
    }
    if (!stops(status)) merge(status, raiseEvent(inst, 34, KV_OP_TABLE_EMPTY, 0));
    KvStatus end = txPop(inst, !stops(status));
    if (!stops(status)) merge(status, end);
    inst->mustRestart = true;
    inst->restartMode = 0;
    return status;
}

}  // namespace kv::vt
