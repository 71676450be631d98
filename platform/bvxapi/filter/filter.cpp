// The C routines of kestav/filter.h over the filter component's internals.
//
// Every routine catches what the C++ underneath may throw (only out of memory
// can happen) and answers it as KV_MEMORY; no exception crosses this file.
// Texts handed to the caller are allocated with malloc, which textFree releases.
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "filter_match.h"
#include "filter_parse.h"
#include "filter_range.h"
#include "filter_render.h"
#include "filter_tree.h"
#include "kestav/filter.h"

namespace {

// Each thread keeps the message of its own latest filterCompile, so a filterLastError call reads
// what that thread's last compile left and not another thread's.
thread_local std::string lastError;

// Copies the text with its terminating NUL into malloc'd memory; answers null when malloc fails,
// and the caller must check for that.
char* copyText(const std::string& text) {
    char* out = static_cast<char*>(std::malloc(text.size() + 1));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

extern "C" {

// A null text compiles like blank text. On KV_OK the caller owns *out and releases it with
// filterRelease; on any other status *out is left null.
KvStatus filterCompile(const char* text, const KvFilterFields* fields, KvFilter** out) {
    try {
        lastError.clear();
        // This check comes before anything is written through out, and *out is nulled next, so
        // every later failure leaves the caller's pointer null.
        if (!out) return KV_INVALID_ARGUMENT;
        *out = nullptr;
        if (!fields || !fields->fieldGet) {
            lastError = "Filter error: no fields to compile the filter against.";
            return KV_INVALID_ARGUMENT;
        }
        auto* filter = new KvFilter;
        filter->fields = *fields;
        std::string error;
        // For blank text parseFilter sets empty, and root is then never read by the other
        // routines.
        KvStatus st = kv::filter::parseFilter(text ? text : "", *fields, filter->root, filter->empty, error);
        if (st != KV_OK) {
            delete filter;
            lastError = error;
            return st;
        }
        // Only a non-empty filter gets rendered text, so filterText answers "" for a blank one.
        if (!filter->empty) filter->text = kv::filter::renderText(filter->root);
        *out = filter;
        return KV_OK;
    } catch (const std::bad_alloc&) {
        return KV_MEMORY;
    }
}

// The pointer refers to this thread's message and stays valid until the thread's next
// filterCompile.
const char* filterLastError(void) { return lastError.c_str(); }

// A segCount of 0 may come with a null segFields. The range is recomputed on each call, and a
// blank filter keeps an empty range.
KvStatus filterChooseRange(KvFilter* filter, const int32_t* segFields, int16_t segCount) {
    if (!filter || segCount < 0 || (segCount > 0 && !segFields)) return KV_INVALID_ARGUMENT;
    try {
        filter->range.clear();
        if (!filter->empty) filter->range = kv::filter::chooseRange(filter->root, segFields, segCount);
        return KV_OK;
    } catch (const std::bad_alloc&) {
        // The range is cleared on failure, so filterKeyPrefix answers 0 and filterPrime and
        // filterMatch skip the range.
        filter->range.clear();
        return KV_MEMORY;
    }
}

// The number of range terms, that is, how many leading key segments the range fixes.
int16_t filterKeyPrefix(const KvFilter* filter) {
    return filter ? static_cast<int16_t>(filter->range.size()) : 0;
}

// Writes each range term's value into the record through fieldPut, in range order, and stops at
// the first status that kvStatusStops. An empty range needs no fieldPut.
KvStatus filterPrime(KvFilter* filter) {
    if (!filter) return KV_INVALID_ARGUMENT;
    if (filter->range.empty()) return KV_OK;
    if (!filter->fields.fieldPut) return KV_NOT_SUPPORTED;
    for (const kv::filter::Term* term : filter->range) {
        KvStatus st = filter->fields.fieldPut(filter->fields.user, term->field, term->value.data(), term->size);
        if (kvStatusStops(st)) return st;
    }
    return KV_OK;
}

KvStatus filterMatch(KvFilter* filter) {
    if (!filter) return KV_INVALID_ARGUMENT;
    if (filter->empty) return KV_OK;
    // A record that differs in a fixed key segment lies outside the range,
    // and in key order so does every record after it.
    for (const kv::filter::Term* term : filter->range) {
        KvStatus st = kv::filter::evaluateTerm(filter->fields, *term);
        if (st == KV_FILTER_NO_MATCH) return KV_FILTER_NO_MATCH_END;
        if (st != KV_OK) return st;
    }
    return kv::filter::evaluate(filter->fields, filter->root);
}

// The database and residual parts are each rendered as a conjunction; a blank filter gives two
// empty texts. On success both are the caller's to release with textFree.
KvStatus filterSplit(const KvFilter* filter, char** databasePart, char** residualPart) {
    if (!filter || !databasePart || !residualPart) return KV_INVALID_ARGUMENT;
    *databasePart = nullptr;
    *residualPart = nullptr;
    try {
        std::string database, residual;
        if (!filter->empty) {
            const kv::filter::Split split = kv::filter::splitFilter(filter->fields, filter->root);
            database = kv::filter::renderConjunction(split.database);
            residual = kv::filter::renderConjunction(split.residual);
        }
        *databasePart = copyText(database);
        *residualPart = copyText(residual);
        // When only one copy succeeded, both are freed so that the caller never has to release
        // half a result.
        if (!*databasePart || !*residualPart) {
            std::free(*databasePart);
            std::free(*residualPart);
            *databasePart = *residualPart = nullptr;
            return KV_MEMORY;
        }
        return KV_OK;
    } catch (const std::bad_alloc&) {
        return KV_MEMORY;
    }
}

const char* filterText(const KvFilter* filter) { return filter ? filter->text.c_str() : ""; }

// Deleting a null pointer does nothing, so a null filter is accepted.
void filterRelease(KvFilter* filter) { delete filter; }

}  // extern "C"
