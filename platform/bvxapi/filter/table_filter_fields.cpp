// Filter callbacks over a table's field entries, for filters the storage
// evaluates without a view.  Field numbers are 1-based positions in the
// entries; names are the entries' blank-padded names, matched in any case;
// every field is stored, so each one is also its own column.
#include <algorithm>
#include <cctype>
#include <cstring>

#include "filter_sql.h"

namespace kv {
namespace {

const KvFieldEntry* entryOf(void* user, int32_t field) {
    const auto* self = static_cast<const TableFilterFields*>(user);
    if (!self->fields || field < 1 || field > self->fieldCount) return nullptr;
    return &self->fields[field - 1];
}

// Length of a field entry's name without its padding.
std::size_t nameLength(const KvFieldEntry& e) {
    std::size_t n = sizeof e.name;
    while (n > 0 && (e.name[n - 1] == ' ' || e.name[n - 1] == '\0')) --n;
    return n;
}

int32_t byName(void* user, const char* name) {
    const auto* self = static_cast<const TableFilterFields*>(user);
    if (!self->fields || !name) return 0;
    const std::size_t wanted = std::strlen(name);
    for (int i = 0; i < self->fieldCount; ++i) {
        const KvFieldEntry& e = self->fields[i];
        if (nameLength(e) != wanted) continue;
        bool same = true;
        for (std::size_t k = 0; k < wanted && same; ++k)
            same = std::toupper(static_cast<unsigned char>(e.name[k])) ==
                   std::toupper(static_cast<unsigned char>(name[k]));
        if (same) return i + 1;
    }
    return 0;
}

int typeOf(void* user, int32_t field, int16_t* type, int16_t* size, int16_t* decimals) {
    const KvFieldEntry* e = entryOf(user, field);
    if (!e) return 0;
    *type = static_cast<int16_t>(e->type);
    *size = static_cast<int16_t>(e->size);
    *decimals = static_cast<int16_t>(e->decimals);
    return 1;
}

KvStatus get(void* user, int32_t field, void* buf, int16_t size) {
    const auto* self = static_cast<const TableFilterFields*>(user);
    const KvFieldEntry* e = entryOf(user, field);
    if (!e || !self->record || size != static_cast<int16_t>(e->size)) return KV_INVALID_ARGUMENT;
    std::memcpy(buf, self->record + e->offset, e->size);
    return KV_OK;
}

// The record belongs to the caller, who only lets the filter read it.
KvStatus put(void*, int32_t, const void*, int16_t) { return KV_NOT_SUPPORTED; }

int column(void* user, int32_t field, char* out) {
    const KvFieldEntry* e = entryOf(user, field);
    if (!e) return 0;
    const std::size_t n = nameLength(*e);
    std::memcpy(out, e->name, n);
    out[n] = '\0';
    return 1;
}

}  // namespace

KvFilterFields TableFilterFields::callbacks() {
    KvFilterFields f{};
    f.user = this;
    f.fieldByName = byName;
    f.fieldType = typeOf;
    f.fieldGet = get;
    f.fieldPut = put;
    f.fieldColumn = column;
    return f;
}

}  // namespace kv
