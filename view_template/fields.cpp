// Field operations of the view template: count, lookup, attributes, type,
// Get and Put (single and list), key and field descriptions, presentations,
// record verification and the initial field values.
//
// Get and Put never allocate on the heap: Put converts into a stack buffer
// (a fixed one below 256 bytes, a stack block of the field's size above).
#include <alloca.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "instance.h"
#include "kestav/decimal.h"

namespace kv::vt {

namespace {

constexpr int32_t kOptionA = 999999994;
constexpr int32_t kAlwaysOne = 999999995;
constexpr int32_t kHasRevision = 999999996;
constexpr int32_t kOptionB = 999999997;
constexpr int32_t kOptionC = 999999993;
constexpr int32_t kBeyondRecord = 999999999;
constexpr int32_t kViewPseudoField = 999999998;
constexpr int32_t kNeverInList = 0x77778888;

// Returns the message handle of a view field's description, which the raised messages below pass
// as their first argument; the caller must already have checked the field number.
uintptr_t fieldDescription(const Instance* inst, int32_t field) {
    return schema(inst).viewFields[field].description;
}

// Copies exactly 10 bytes of the table field's name with no terminator added, so `out` must hold
// at least 10 bytes and the caller gets a fixed-width name.
void copyName(const Instance* inst, int32_t field, char* out) {
    std::memcpy(out, tableField(inst, field).name, 10);
}

// Formats the refused field number as decimal text for the message and hands back the status
// chosen by the caller, so each operation keeps its own status for a bad number.
KvStatus badFieldNumber(Instance* inst, int32_t field, KvStatus status) {
    char text[16];
    std::snprintf(text, sizeof text, "%ld", static_cast<long>(field));
    return raiseViewMessage(inst, 31002, reinterpret_cast<uintptr_t>(text), 0, status);
}

// Sizes and counts come from the caller's call block.  A negative one, or
// one that would be cut short when narrowed, would send the copies below
// backwards or far beyond the caller's buffer: it is refused with a message.
KvStatus badSize(Instance* inst, int64_t size) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(size));
    return raiseViewMessage(inst, 31018, reinterpret_cast<uintptr_t>(text), 0, KV_INVALID_ARGUMENT);
}

KvStatus badCount(Instance* inst, int64_t count) {
    char text[24];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(count));
    return raiseViewMessage(inst, 31019, reinterpret_cast<uintptr_t>(text), 0, KV_INVALID_ARGUMENT);
}

// Clears a Get buffer by the field's type; buffers beyond what a 16-bit
// size can say are cleared here rather than cut short.
void clearBuffer(const KvFieldEntry& e, void* buf, int32_t size) {
    // Sizes up to INT16_MAX go to kvFieldClear, which takes 16-bit sizes; larger buffers are
    // filled directly, blanks for character fields and zero bytes for every other type.
    if (size <= INT16_MAX)
        kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(size), buf);
    else
        std::memset(buf, e.type == KV_TYPE_CHAR ? ' ' : 0, static_cast<size_t>(size));
}

// The count and sizes of a Get or Put list, checked before any field is
// touched: every size at least `least`, their sum within one buffer the
// platform can address (32-bit sizes).  The scan stops at the first bad size.
KvStatus checkList(Instance* inst, const KvCallBlock* b, int32_t least, int32_t& count) {
    // The list count travels in `handle`, a 64-bit field, so it is range-checked before narrowing;
    // a count of zero succeeds without the three buffers being looked at.
    if (b->handle < 0 || b->handle > INT32_MAX) return badCount(inst, b->handle);
    count = static_cast<int32_t>(b->handle);
    if (count == 0) return 0;
    if (!b->data || !b->data2 || !b->data3) return KV_INVALID_ARGUMENT;
    const auto* sizes = static_cast<const int16_t*>(b->data2);
    int64_t total = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Example: sizes {4, 2, 10} give a running total of 16; one size below `least` (1 for Get,
        // 0 for Put) or a total above INT32_MAX stops the scan with a message naming that size or
        // total.
        if (sizes[i] < least) return badSize(inst, sizes[i]);
        total += sizes[i];
        if (total > INT32_MAX) return badSize(inst, total);
    }
    return 0;
}

// The integer a list field holds, read by its type and size.
int32_t listValueOf(const KvFieldEntry& e, const unsigned char* v) {
    // Only sizes 1, 2 and 4 can be read; any other size yields kNeverInList, which inList treats
    // as a value no list holds.
    switch (e.size) {
        case 1: return e.type == KV_TYPE_CHAR ? v[0] - '0' : static_cast<int8_t>(v[0]);
        case 2: {
            // Character fields hold the value as decimal digits: "07" reads as 0 * 10 + 7 = 7;
            // binary fields of size 2 are read as a signed 16-bit integer.
            if (e.type == KV_TYPE_CHAR) return (v[0] - '0') * 10 + (v[1] - '0');
            int16_t x;
            std::memcpy(&x, v, 2);
            return x;
        }
        case 4: {
            int32_t x;
            std::memcpy(&x, v, 4);
            return x;
        }
        default: return kNeverInList;
    }
}

// Store list value x in a field of type/size; false for sizes the list cannot handle.
bool storeListValue(const KvFieldEntry& e, unsigned char* v, int32_t x) {
    // The inverse of listValueOf: for a two-byte character field x = 42 is written as '4' then
    // '2', and a binary field of size 2 keeps only the low 16 bits of x.
    switch (e.size) {
        case 1: v[0] = static_cast<unsigned char>(e.type == KV_TYPE_CHAR ? '0' + x : x); return true;
        case 2: {
            if (e.type == KV_TYPE_CHAR) {
                v[0] = static_cast<unsigned char>('0' + x / 10);
                v[1] = static_cast<unsigned char>('0' + x % 10);
                return true;
            }
            int16_t y = static_cast<int16_t>(x);
            std::memcpy(v, &y, 2);
            return true;
        }
        case 4: std::memcpy(v, &x, 4); return true;
        default: return false;
    }
}

// A value whose size listValueOf cannot read is never a member, even when kNeverInList itself
// appears among the presentation's values.
bool inList(const Presentation* p, const KvFieldEntry& e, const unsigned char* v) {
    const int32_t x = listValueOf(e, v);
    if (x == kNeverInList) return false;
    for (int i = 0; i < p->count; ++i)
        if (p->values[i] == x) return true;
    return false;
}

// Both 'L' and 'I' presentations count as lists; they differ only in where textOf in
// opPresentation finds their texts.
bool isList(const Presentation* p) { return p && (p->kind == 'L' || p->kind == 'I'); }
bool isMask(const Presentation* p) { return p && p->kind == 'M'; }

// The mask text of a masked field (module string); empty when it cannot be loaded.
void loadMask(Instance* inst, const Presentation* p, char* out, int32_t size) {
    // The output starts empty so that a string that fails to load leaves an empty mask, which the
    // callers treat as no mask at all.
    out[0] = 0;
    moduleString(sessionOf(inst), inst->def->app, p->maskString, out, size);
}

bool isKeySegment(const Instance* inst, int key, int32_t field) {
    // Keys are numbered from 0; an order number past the last key is simply not matched instead of
    // being refused.
    if (key >= inst->def->orderCount) return false;
    const ViewKey& k = inst->def->orders[key];
    for (int i = 0; i < k.segmentCount; ++i)
        if (k.fields[static_cast<size_t>(i)] == field) return true;
    return false;
}

bool isInheritedSegment(const Instance* inst, int32_t field) {
    // Only the first `inherited` segments of key 0 are inherited, and never more than key 0 has;
    // example: inherited 2 on a three-segment key checks segments 0 and 1.
    if (inst->inherited == 0) return false;
    const ViewKey& k0 = inst->def->orders[0];
    for (int i = 0; i < inst->inherited && i < k0.segmentCount; ++i)
        if (k0.fields[static_cast<size_t>(i)] == field) return true;
    return false;
}

// Same walk as isInheritedSegment, but compares the table field behind each segment, since
// initFieldValues iterates over table fields rather than view fields.
bool tableFieldInherited(const Instance* inst, int tableIndex) {
    if (inst->inherited == 0) return false;
    const ViewKey& k0 = inst->def->orders[0];
    for (int i = 0; i < inst->inherited && i < k0.segmentCount; ++i) {
        const int32_t vf = k0.fields[static_cast<size_t>(i)];
        if (schema(inst).viewFields[vf].tableField == tableIndex) return true;
    }
    return false;
}

// The value checks of Put steps 6 to 8 and of Verify for one field.
KvStatus validateValue(Instance* inst, int32_t field, const unsigned char* work, bool maskInvalid) {
    // The checks run in a fixed order and the first failure returns: mask, then date/time/decimal
    // validity, then list membership; a list field that has a check function skips the membership
    // test.
    const ViewField& vf = schema(inst).viewFields[field];
    const KvFieldEntry& e = tableField(inst, field);
    if (maskInvalid)
        return raiseViewMessage(inst, 31007, fieldDescription(inst, field), 0, 1140);
    if ((e.type == KV_TYPE_DATE || e.type == KV_TYPE_TIME || e.type == KV_TYPE_DECIMAL) &&
        !valueValid(static_cast<int16_t>(e.type), work, static_cast<int16_t>(e.size)))
        return raiseViewMessage(inst, 31016, fieldDescription(inst, field), 0, 1140);
    if (isList(vf.presentation) && !vf.check && !inList(vf.presentation, e, work))
        return raiseViewMessage(inst, 31006, fieldDescription(inst, field), 0, 1140);
    return 0;
}

}  // namespace

// ---- helpers shared with the other operation files ------------------------------------------

const Schema& schema(const Instance* inst) { return *inst->def->schema; }
// Reports zero fields when the definition has no schema, so the loops over fields 1..n do nothing
// in that case.
int fieldCount(const Instance* inst) { return inst->def->schema ? schema(inst).viewFieldCount : 0; }

const KvFieldEntry& tableField(const Instance* inst, int32_t field) {
    // View fields map onto table fields through `tableField`, so several view fields may reach the
    // same record bytes.
    return schema(inst).fields[schema(inst).viewFields[field].tableField];
}

bool isViewField(const Instance* inst, int32_t field) {
    // View field numbers run from 1 to fieldCount; an entry whose table is negative has no record
    // storage and counts as no field for every operation here.
    return field >= 1 && field <= fieldCount(inst) && schema(inst).viewFields[field].table >= 0;
}

unsigned char* fieldPtr(Instance* inst, int32_t field) {
    return inst->record + tableField(inst, field).offset;
}

void setInitialAttributes(Instance* inst) {
    const int n = fieldCount(inst);
    // Each field's stored initial attributes are XOR-ed with 6 before use, then every segment of
    // key 0 additionally receives kAttrKey0.
    for (int f = 1; f <= n; ++f) inst->attributes[f] = schema(inst).viewFields[f].initialAttributes ^ 6u;
    if (inst->def->orderCount > 0) {
        const ViewKey& k0 = inst->def->orders[0];
        for (int i = 0; i < k0.segmentCount; ++i) inst->attributes[k0.fields[static_cast<size_t>(i)]] |= kAttrKey0;
    }
}

void markKeyAttributes(Instance* inst, int oldOrder, int newOrder) {
    if (inst->def->orderCount == 0) return;
    // A negative old order means there is no earlier key to unmark; the new order must name an
    // existing key whenever the view has any keys.
    if (oldOrder >= 0) {
        const ViewKey& k = inst->def->orders[oldOrder];
        for (int i = 0; i < k.segmentCount; ++i) inst->attributes[k.fields[static_cast<size_t>(i)]] &= ~kAttrCurrentKey;
    }
    const ViewKey& k = inst->def->orders[newOrder];
    for (int i = 0; i < k.segmentCount; ++i) inst->attributes[k.fields[static_cast<size_t>(i)]] |= kAttrCurrentKey;
}

void clearChangedBits(Instance* inst) {
    const int n = fieldCount(inst);
    // Only the changed bit is cleared; every other attribute bit survives, including the key bits
    // set by markKeyAttributes.
    for (int f = 1; f <= n; ++f) inst->attributes[f] &= ~kAttrChanged;
}

void initFieldValues(Instance* inst) {
    // Every table field is cleared by type first, except those behind inherited key-0 segments,
    // whose values are kept; the list defaults below then overwrite the cleared values.
    if (!inst->record) return;
    const Schema& s = schema(inst);
    for (int t = 0; t < s.header.fieldCount; ++t) {
        if (tableFieldInherited(inst, t)) continue;
        const KvFieldEntry& e = s.fields[static_cast<size_t>(t)];
        kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size), inst->record + e.offset);
    }
    for (int f = 1; f <= s.viewFieldCount; ++f) {
        const ViewField& vf = s.viewFields[f];
        // List fields get their first listed value as the starting value, but not inherited
        // segments, blocked fields, empty lists or types storeListValue is not asked to write.
        if (vf.table < 0 || !isList(vf.presentation) || vf.presentation->count == 0) continue;
        if (isInheritedSegment(inst, f) || (inst->attributes[f] & kAttrBlocked)) continue;
        const KvFieldEntry& e = tableField(inst, f);
        if (e.type == KV_TYPE_CHAR || e.type == KV_TYPE_INT16 || e.type == KV_TYPE_INT32 ||
            e.type == KV_TYPE_BOOL || e.type == KV_TYPE_UNSIGNED)
            storeListValue(e, inst->record + e.offset, vf.presentation->values[0]);
    }
}

// ---- field count, lookup, attributes, type ----------------------------------------------------

KvStatus opFieldCount(Instance* inst, KvCallBlock* b) {
    // The count is written as a 16-bit integer, so the caller's buffer needs only two bytes.
    if (!b->data) return KV_INVALID_ARGUMENT;
    *static_cast<int16_t*>(b->data) = static_cast<int16_t>(fieldCount(inst));
    return 0;
}

KvStatus opFieldByPosition(Instance* inst, KvCallBlock* b) {
    // A position is the field number itself, so a valid position returns the name of that field
    // and echoes the same number in data2.
    const int32_t pos = static_cast<int32_t>(b->handle);
    if (pos < 1 || pos > fieldCount(inst)) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(pos));
        return raiseViewMessage(inst, 31001, reinterpret_cast<uintptr_t>(text), 0, 1141);
    }
    if (b->data) copyName(inst, pos, static_cast<char*>(b->data));
    if (b->data2) *static_cast<int32_t*>(b->data2) = pos;
    return 0;
}

KvStatus opFieldAttributes(Instance* inst, KvCallBlock* b) {
    // Unlike Get and Put, a non-view field number here is refused with status 1142.
    const int32_t f = b->number;
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1142);
    uint32_t a = inst->attributes[f];
    // Fields of the current key are reported readable and editable even when their stored bits say
    // otherwise; the stored attributes are left unchanged.
    if (a & kAttrCurrentKey) a |= kAttrReadable | kAttrEditable;
    if (b->data) *static_cast<int32_t*>(b->data) = static_cast<int32_t>(a);
    // A pending error left by an earlier step of the call is returned even though the attributes
    // were written.
    return inst->call.pendingError ? inst->call.pendingError : 0;
}

KvStatus opFieldType(Instance* inst, KvCallBlock* b) {
    const int32_t f = b->number;
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1142);
    const KvFieldEntry& e = tableField(inst, f);
    if (b->data) {
        // The answer is four int16 values, type, size, decimals and a zero, so data must hold
        // eight bytes.
        int16_t out[4] = {static_cast<int16_t>(e.type), static_cast<int16_t>(e.size),
                          static_cast<int16_t>(e.decimals), 0};
        std::memcpy(b->data, out, sizeof out);
    }
    return 0;
}

// ---- Get ---------------------------------------------------------------------------------------

KvStatus getField(Instance* inst, int32_t f, void* buf, int32_t size) {
    // Size zero is refused here as well, which is why opGetList requires each size to be at least
    // 1.
    if (size <= 0) return badSize(inst, size);
    if (!buf) {
        char text[24];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(f));
        return raiseViewMessage(inst, 31021, reinterpret_cast<uintptr_t>(text), 0, KV_INVALID_ARGUMENT);
    }
    // A one-byte buffer receives only the first in-memory byte of the 16-bit value.
    auto put16 = [&](int16_t v) { std::memcpy(buf, &v, size < 2 ? size : 2); };
    switch (f) {
        // The pseudo-field numbers are answered before the view field check, so they are never
        // refused as bad fields.
        case kOptionA: std::memcpy(buf, &inst->optionA, size < 4 ? size : 4); return 0;
        case kAlwaysOne: put16(1); return 0;
        case kHasRevision: put16(inst->changeSet && csHasChanges(inst->changeSet) ? 1 : 0); return 0;
        case kOptionB: put16(inst->optionB); return 0;
        case kOptionC: put16(inst->optionC); return 0;
        // The bytes after the schema's own record length are returned; example: record length 120,
        // own 100, extra 20, buffer 8 gives the first 8 of those 20 bytes, and with no extra bytes
        // the buffer is all zero.
        case kBeyondRecord: {
            const int32_t own = inst->def->schema ? schema(inst).header.recordLength : 0;
            const int32_t extra = inst->recordLength - own;
            std::memset(buf, 0, static_cast<size_t>(size));
            if (extra > 0) std::memcpy(buf, inst->record + own, static_cast<size_t>(size < extra ? size : extra));
            return 0;
        }
        default: break;
    }
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1000);
    // A field is readable only when it has the readable bit and lacks the blocked bit; Put and
    // Presentation apply the same test.
    if (!(inst->attributes[f] & kAttrReadable) || (inst->attributes[f] & kAttrBlocked))
        return raiseViewMessage(inst, 31004, fieldDescription(inst, f), 0, 1143);
    const KvFieldEntry& e = tableField(inst, f);
    const unsigned char* v = inst->record + e.offset;
    if (e.type == KV_TYPE_DECIMAL) {
        // The decimal is copied with the smaller of the two sizes as its target length, so decCopy
        // fits the field's value into the caller's buffer.
        const int16_t n = static_cast<int16_t>(size < e.size ? size : e.size);
        // A shorter buffer that cannot hold the value receives zero; the
        // caller asked for that size, so it is not an error of the view.
        decCopy(buf, n, v, static_cast<int16_t>(e.size));
        return 0;
    }
    // The buffer is cleared by type first, so a buffer longer than the field is padded with blanks
    // or zeros beyond the copied bytes.
    clearBuffer(e, buf, size);
    std::memcpy(buf, v, static_cast<size_t>(size < e.size ? size : e.size));
    return 0;
}

KvStatus opGet(Instance* inst, KvCallBlock* b) {
    // The Get size travels in the 64-bit `handle` and is range-checked before narrowing to 32
    // bits.
    if (b->handle < 0 || b->handle > INT32_MAX) return badSize(inst, b->handle);
    return getField(inst, b->number, b->data, static_cast<int32_t>(b->handle));
}

// ---- Put ----------------------------------------------------------------------------------------

KvStatus putField(Instance* inst, int32_t f, const void* value, int32_t size, bool verify) {
    // valueChanged is reset at entry and set only when a stored value differs, so after any early
    // return it reads false.
    inst->call.valueChanged = false;
    if (size < 0) return badSize(inst, size);
    switch (f) {
        case kOptionA:
            // Option A takes four bytes and is left unchanged when the value is missing or
            // shorter.
            if (value && size >= 4) std::memcpy(&inst->optionA, value, 4);
            return 0;
        case kOptionB: {
            int16_t v = 0;
            if (value && size >= 2) std::memcpy(&v, value, 2);
            // Revisions are switched only when option B crosses the value 1: 0 to 1 calls
            // setRevisions(inst, false), 1 to 2 calls it with true, and 2 to 3 does not call it.
            const bool was = inst->optionB == 1;
            inst->optionB = v;
            if (was != (v == 1)) setRevisions(inst, v != 1);
            return 0;
        }
        case kOptionC: {
            int16_t v = 0;
            if (value && size >= 2) std::memcpy(&v, value, 2);
            inst->optionC = v;
            // Option C switches revisions only while option B is not 1, turning them on exactly
            // when the new value is 0.
            if (inst->optionB != 1) setRevisions(inst, v == 0);
            return 0;
        }
        case kBeyondRecord: {
            // Put into the bytes beyond the schema record copies at most the extra length; a
            // longer value is cut short and a shorter one leaves the rest unchanged.
            const int32_t own = schema(inst).header.recordLength;
            const int32_t extra = inst->recordLength - own;
            if (extra > 0 && value)
                std::memcpy(inst->record + own, value, static_cast<size_t>(size < extra ? size : extra));
            return 0;
        }
        default: break;
    }
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1142);
    const ViewField& vf = schema(inst).viewFields[f];
    const bool validate = verify || (vf.options & kOptAlwaysValidate);
    // A stopping error left pending by an earlier step of the call blocks the Put before any
    // attribute test.
    if (stops(inst->call.pendingError)) return inst->call.pendingError;
    const uint32_t attr = inst->attributes[f];
    if (!(attr & kAttrReadable) || (attr & kAttrBlocked))
        return raiseViewMessage(inst, 31004, fieldDescription(inst, f), 0, 1143);
    if (!(attr & kAttrEditable))
        return raiseViewMessage(inst, 31005, fieldDescription(inst, f), 0, 1144);

    const KvFieldEntry& e = tableField(inst, f);
    unsigned char small[256];
    // Fields shorter than 256 bytes use the fixed buffer; longer ones get a stack block of exactly
    // the field's size, released when putField returns.
    unsigned char* work = e.size < sizeof small ? small : static_cast<unsigned char*>(alloca(e.size));
    const auto* in = static_cast<const unsigned char*>(value);
    // A missing value behaves as an empty one: blanks for text, zero for decimals, a cleared value
    // for other types.
    if (!in) size = 0;
    bool longerThanField = false;  // text beyond the field's size (blanks at the end do not count)
    switch (e.type) {
        case KV_TYPE_CHAR: {
            std::memset(work, ' ', e.size);
            int32_t n = 0;
            while (n < size && n < e.size && in[n] != 0) ++n;
            std::memcpy(work, in, static_cast<size_t>(n));
            // Only when the field is filled is the remaining input scanned: with a five-byte
            // field, "ABCDE  " leaves longerThanField false, while "ABCDEF" sets it.
            for (int32_t i = n; n == e.size && i < size && in[i] != 0 && !longerThanField; ++i)
                longerThanField = in[i] != ' ';
            break;
        }
        case KV_TYPE_DECIMAL:
            // A value of exactly the field's size is taken as the field's own decimal bytes; other
            // sizes are converted by decCopy.
            if (size == e.size) {
                std::memcpy(work, in, e.size);
            } else if (size == 0) {
                decZero(work, static_cast<int16_t>(e.size));
            } else {
                // A size no decimal can have would leave the work buffer
                // unwritten; a value the field cannot hold, or no decimal at
                // all, would be stored as zero: each is refused instead.
                const KvStatus c = size > INT16_MAX ? KV_INVALID_ARGUMENT
                                                    : decCopy(work, static_cast<int16_t>(e.size), in,
                                                              static_cast<int16_t>(size));
                if (c == KV_INVALID_ARGUMENT) return badSize(inst, size);
                if (c == KV_OVERFLOW) return raiseViewMessage(inst, 31020, fieldDescription(inst, f), 0, 1140);
                if (c != KV_OK) return raiseViewMessage(inst, 31016, fieldDescription(inst, f), 0, 1140);
            }
            // Only values with a non-negative sign are normalized; negative ones are stored as
            // converted.
            if (decSign(work, static_cast<int16_t>(e.size)) >= 0) decNormalize(work, static_cast<int16_t>(e.size));
            break;
        default:
            kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size), work);
            // Other types are cleared and then overlaid with at most the field's size, so a short
            // value leaves the cleared tail.
            std::memcpy(work, in, static_cast<size_t>(size < e.size ? size : e.size));
            break;
    }
    // A masked field takes no value longer than its mask: it is marked
    // invalid rather than cut to the field's size.
    bool maskInvalid = false;
    if (isMask(vf.presentation)) {
        char mask[128];
        loadMask(inst, vf.presentation, mask, sizeof mask);
        // Bit 2 of maskApply's result marks a value that does not fit the mask; an empty mask text
        // skips the mask test entirely.
        if (mask[0] && (longerThanField || (maskApply(mask, work, static_cast<int16_t>(e.size)) & 2)))
            maskInvalid = true;
    }
    KvStatus status = 0;
    // Validation runs only when this Put asks for it or the field always validates, and never
    // while the instance is unvalidated.
    if (validate && !inst->unvalidated) {
        status = validateValue(inst, f, work, maskInvalid);
        if (stops(status)) return status;
        // A failing check function sets pendingError to 1140 as well as returning it, so later
        // steps of the same call see the failure.
        if (vf.check && !(attr & kAttrBlocked) && !vf.check(f, inst, f, work)) {
            inst->call.pendingError = 1140;
            return 1140;
        }
    }
    if (inst->def->hooks.beforePut) {
        // The beforePut hook sees the converted work value before it is stored; its status is
        // mapped for the Put operation and merged with any non-stopping validation status.
        merge(status, statusByOp(KV_OP_PUT, inst->def->hooks.beforePut(inst, f, work,
                                                                      static_cast<int16_t>(e.size), validate)));
        if (stops(status)) return status;
    }
    unsigned char* target = inst->record + e.offset;
    // Storing happens only when the typed comparison finds a difference, so putting an equal value
    // marks nothing changed and does not call the key hook.
    if (kvFieldCompare(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size),
                       static_cast<int16_t>(e.decimals), work, target) != 0) {
        inst->call.valueChanged = true;
        kvFieldClear(static_cast<int16_t>(e.type), static_cast<int16_t>(e.size), target);
        std::memcpy(target, work, e.size);
        // The key hook runs after the bytes are stored; when it returns a stopping status the
        // field is not marked changed and the record is not marked dirty.
        merge(status, keyFieldHook(inst, f));
        if (stops(status)) return status;
        inst->attributes[f] |= kAttrChanged;
        inst->dirty = true;
        inst->verified = false;
        // Changing a segment of the current key invalidates the position: the record must be read
        // again and the next access restarts.
        if (isKeySegment(inst, inst->order, f)) {
            inst->mustRestart = true;
            inst->restartMode = 1;
            inst->recordRead = false;
            inst->positioned = false;
        }
    }
    // afterPut runs even when nothing changed; its status is merged into the result rather than
    // replacing it.
    if (inst->def->hooks.afterPut)
        merge(status, statusByOp(KV_OP_PUT, inst->def->hooks.afterPut(inst, f, work, static_cast<int16_t>(e.size))));
    return status;
}

KvStatus opPut(Instance* inst, KvCallBlock* b) {
    if (b->handle < 0 || b->handle > INT32_MAX) return badSize(inst, b->handle);
    // The low 16 bits of `link` ask for validation, and opPutList reads the same flag.
    return putField(inst, b->number, b->data, static_cast<int32_t>(b->handle), (b->link & 0xFFFF) != 0);
}

// ---- list forms ---------------------------------------------------------------------------------

KvStatus opGetList(Instance* inst, KvCallBlock* b) {
    int32_t count = 0;
    // Every count and size is checked before the first field is read, so a bad list writes
    // nothing.
    if (const KvStatus bad = checkList(inst, b, 1, count)) return bad;
    const auto* fields = static_cast<const int32_t*>(b->data);
    const auto* sizes = static_cast<const int16_t*>(b->data2);
    auto* buf = static_cast<unsigned char*>(b->data3);
    KvStatus status = 0;
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // Values lie back to back in data3, each taking its own size; a stopping status ends the
        // list, with earlier non-stopping statuses merged into it.
        merge(status, getField(inst, fields[i], buf + at, sizes[i]));
        if (stops(status)) break;
        at += static_cast<size_t>(sizes[i]);
    }
    return status;
}

KvStatus opPutList(Instance* inst, KvCallBlock* b) {
    int32_t count = 0;
    // A least size of 0 lets a list entry put an empty value, which putField accepts.
    if (const KvStatus bad = checkList(inst, b, 0, count)) return bad;
    const auto* fields = static_cast<const int32_t*>(b->data);
    const auto* sizes = static_cast<const int16_t*>(b->data2);
    const auto* buf = static_cast<const unsigned char*>(b->data3);
    KvStatus status = 0;
    size_t at = 0;
    for (int32_t i = 0; i < count; ++i) {
        // As with Get, the next value begins right after the previous one's size; fields already
        // put before a stopping status keep their new values.
        merge(status, putField(inst, fields[i], buf + at, sizes[i], (b->link & 0xFFFF) != 0));
        if (stops(status)) break;
        at += static_cast<size_t>(sizes[i]);
    }
    return status;
}

// ---- keys and descriptions ------------------------------------------------------------------------

KvStatus opKeyCount(Instance* inst, KvCallBlock* b) {
    if (!b->data) return KV_INVALID_ARGUMENT;
    *static_cast<int16_t*>(b->data) = static_cast<int16_t>(inst->def->orderCount);
    return 0;
}

KvStatus opKeyDescription(Instance* inst, KvCallBlock* b) {
    const int32_t key = static_cast<int32_t>(b->handle);
    // Keys are numbered from 0 here, unlike the field numbers, which start at 1.
    if (key < 0 || key >= inst->def->orderCount) {
        char text[16];
        std::snprintf(text, sizeof text, "%ld", static_cast<long>(key));
        return raiseViewMessage(inst, 31000, reinterpret_cast<uintptr_t>(text), 0, 1121);
    }
    const ViewKey& k = inst->def->orders[key];
    if (b->data) {
        char name[33];
        name[0] = 0;
        // Without a name string the key name stays empty, and textCopyPadded then fills the
        // 32-byte output.
        if (k.nameString) moduleString(sessionOf(inst), inst->def->app, k.nameString, name, sizeof name);
        textCopyPadded(static_cast<char*>(b->data), 32, name);
    }
    if (b->data2) *static_cast<int16_t*>(b->data2) = static_cast<int16_t>(k.segmentCount);
    if (b->data3)
        for (int i = 0; i < k.segmentCount; ++i) static_cast<int32_t*>(b->data3)[i] = k.fields[static_cast<size_t>(i)];
    return 0;
}

namespace {
// Name and description of a field (or of the view for the pseudo-field).
KvStatus describe(Instance* inst, int32_t f, char* name, char* desc, int32_t descSize) {
    // The pseudo-field number describes the view itself: its name is either the stub name or ten
    // blanks, and its description comes from the definition.
    if (f == kViewPseudoField) {
        if (name) {
            if (inst->def->genStub) std::memcpy(name, "ZV-GENSTUB", 10);
            else std::memset(name, ' ', 10);
        }
        // A buffer of size 1 receives just the terminator; only larger buffers are filled from the
        // module string.
        if (desc && descSize > 0) {
            desc[0] = 0;
            if (descSize > 1) moduleString(sessionOf(inst), inst->def->app, inst->def->descriptionString, desc, descSize);
        }
        return 0;
    }
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1142);
    if (name) copyName(inst, f, name);
    if (desc && descSize > 0) {
        desc[0] = 0;
        if (descSize > 1) moduleString(sessionOf(inst), inst->def->app, schema(inst).viewFields[f].description, desc, descSize);
    }
    return 0;
}
}  // namespace

KvStatus opFieldDescription(Instance* inst, KvCallBlock* b) {
    // The description is read into a local 33-byte buffer and copied padded to 32 bytes into data2
    // only when describe succeeded.
    char desc[33];
    KvStatus s = describe(inst, b->number, static_cast<char*>(b->data), desc, sizeof desc);
    if (s == 0 && b->data2) textCopyPadded(static_cast<char*>(b->data2), 32, desc);
    return s;
}

KvStatus opFieldExistsDesc(Instance* inst, KvCallBlock* b) {
    // This form writes straight into the caller's buffers and takes the description buffer's size
    // from `handle`.
    return describe(inst, b->number, static_cast<char*>(b->data), static_cast<char*>(b->data2),
                    static_cast<int32_t>(b->handle));
}

KvStatus opFieldExists(Instance* inst, KvCallBlock* b) {
    // Existence never raises a message; an invalid number gives 0, and the pseudo-field numbers
    // count as not existing.
    if (b->data) *static_cast<int32_t*>(b->data) = isViewField(inst, b->number) ? 1 : 0;
    return 0;
}

// Presentation (op 27).  Buffers, when given:
//   data2  list: the values (i16 each); mask: the mask text
//   data3  list: the texts, NUL-separated, cut to `handle` bytes
//   handle size of the text buffer (data3 for lists, data2 for masks)
//   context list: i16 count out
// Without data2 the answer is the header in data: {char kind, char 0, i16 count,
// i16 total text bytes including the NULs}.
KvStatus opPresentation(Instance* inst, KvCallBlock* b) {
    const int32_t f = b->number;
    if (!isViewField(inst, f)) return badFieldNumber(inst, f, 1142);
    if (!(inst->attributes[f] & kAttrReadable) || (inst->attributes[f] & kAttrBlocked))
        return raiseViewMessage(inst, 31004, fieldDescription(inst, f), 0, 1143);
    const Presentation* p = schema(inst).viewFields[f].presentation;
    KvSession* session = sessionOf(inst);
    // Inline ('I') texts sit one after another, each ending in a NUL, so text i is found by
    // skipping i earlier texts; other lists load module strings.
    auto textOf = [&](int i, char* out, int32_t size) -> int32_t {
        if (p->kind == 'I') {
            const char* t = p->inlineTexts;
            for (int j = 0; j < i; ++j) t += std::strlen(t) + 1;
            return static_cast<int32_t>(textCopy(out, static_cast<size_t>(size), t));
        }
        out[0] = 0;
        return moduleString(session, inst->def->app, p->strings[i], out, size);
    };
    if (!b->data2) {
        if (!b->data) return KV_INVALID_ARGUMENT;
        struct Header { char kind; char pad; int16_t count; int16_t total; } h{' ', 0, 0, 0};
        if (isList(p)) {
            h.kind = 'L';
            h.count = p->count;
            char text[256];
            // Each text counts its length plus one NUL: texts "Yes" and "No" give count 2 and
            // total 4 + 3 = 7.
            for (int i = 0; i < p->count; ++i) h.total = static_cast<int16_t>(h.total + textOf(i, text, sizeof text) + 1);
        } else if (isMask(p)) {
            h.kind = 'M';
            h.count = 1;
            char mask[128];
            loadMask(inst, p, mask, sizeof mask);
            h.total = static_cast<int16_t>(std::strlen(mask) + 1);
        }
        std::memcpy(b->data, &h, sizeof h);
        return 0;
    }
    if (isMask(p)) {
        // The mask text buffer is data2 here, and a non-positive `handle` is read as room for the
        // terminator only.
        loadMask(inst, p, static_cast<char*>(b->data2), static_cast<int32_t>(b->handle > 0 ? b->handle : 1));
        return 0;
    }
    // A field with neither a list nor a mask presentation is refused when buffers are given, but
    // gets a blank header without them.
    if (!isList(p)) return raiseViewMessage(inst, 31017, fieldDescription(inst, f), 0, 1000);
    auto* values = static_cast<int16_t*>(b->data2);
    // data2 must hold one 16-bit value for each list entry; the values are copied regardless of
    // data3.
    for (int i = 0; i < p->count; ++i) values[i] = p->values[i];
    if (b->data3) {
        auto* out = static_cast<char*>(b->data3);
        int32_t room = static_cast<int32_t>(b->handle);
        int32_t at = 0;
        char text[256];
        // Texts are copied with their NULs until room runs out: with room 5, "Yes" takes 4 bytes
        // and "No" takes the last byte.
        for (int i = 0; i < p->count && room - at > 0; ++i) {
            const int32_t n = textOf(i, text, sizeof text);
            const int32_t take = n + 1 <= room - at ? n + 1 : room - at;
            std::memcpy(out + at, text, static_cast<size_t>(take));
            at += take;
        }
        // When the texts filled the buffer exactly, the last byte is forced to NUL, so the final
        // text is cut but still terminated.
        if (at > 0 && at == room) out[room - 1] = 0;
    }
    if (b->context) *static_cast<int16_t*>(b->context) = p->count;
    return 0;
}

// ---- Verify ---------------------------------------------------------------------------------------

KvStatus verifyRecord(Instance* inst) {
    // A record already verified, an unvalidated instance or a view without a schema passes at
    // once.
    if (inst->verified || inst->unvalidated || !inst->def->schema) return 0;
    bool failed = false;
    const int n = fieldCount(inst);
    // Every field is examined and every failure raises its own message; only a
    // stopping status other than an invalid value ends the walk early.
    for (int f = 1; f <= n; ++f) {
        const ViewField& vf = schema(inst).viewFields[f];
        if (vf.table < 0) continue;
        const uint32_t attr = inst->attributes[f];
        if (!(attr & kAttrReadable) || (attr & kAttrBlocked)) continue;
        // pendingError is cleared before each field so that a check function's error is judged for
        // that field alone.
        inst->call.pendingError = 0;
        const KvFieldEntry& e = tableField(inst, f);
        unsigned char* v = inst->record + e.offset;
        bool bad = false;
        if (isList(vf.presentation) && !vf.check && !inList(vf.presentation, e, v)) {
            raiseViewMessage(inst, 31006, fieldDescription(inst, f), 0, 1140);
            bad = true;
        }
        if (!bad && isMask(vf.presentation)) {
            char mask[128];
            loadMask(inst, vf.presentation, mask, sizeof mask);
            unsigned char small[256];
            unsigned char* copy = e.size < sizeof small ? small : static_cast<unsigned char*>(alloca(e.size));
            std::memcpy(copy, v, e.size);
            if (mask[0] && (maskApply(mask, copy, static_cast<int16_t>(e.size)) & 2)) {
                raiseViewMessage(inst, 31007, fieldDescription(inst, f), 0, 1140);
                bad = true;
            }
        }
        // Date, time and decimal validity is tested only for fields changed since the changed bits
        // were last cleared, unlike Put, which tests every validated value.
        if (!bad && (attr & kAttrChanged) &&
            (e.type == KV_TYPE_DATE || e.type == KV_TYPE_TIME || e.type == KV_TYPE_DECIMAL) &&
            !valueValid(static_cast<int16_t>(e.type), v, static_cast<int16_t>(e.size))) {
            raiseViewMessage(inst, 31016, fieldDescription(inst, f), 0, 1140);
            bad = true;
        }
        if (!bad && vf.check && !vf.check(f, inst, f, v)) bad = true;
        // Status 1140 from a failed field is tolerated so the walk continues; any other stopping
        // status ends verification at once.
        if (stops(inst->call.pendingError) && inst->call.pendingError != 1140) return inst->call.pendingError;
        failed = failed || bad;
    }
    inst->call.pendingError = 0;
    // The record-level check runs once after every field and can fail the record even when every
    // field passed.
    if (inst->def->hooks.recordCheck && inst->def->hooks.recordCheck(inst) != 0) failed = true;
    if (stops(inst->call.pendingError)) return inst->call.pendingError;
    // Any failed field or record check gives 1024 and leaves `verified` false, so the next
    // verification walks every field again.
    if (failed) return 1024;
    inst->verified = true;
    return 0;
}

}  // namespace kv::vt
