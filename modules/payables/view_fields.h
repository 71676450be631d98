// Typed access to the current record of a view instance, for the hooks of
// the payables and inventory views (the template's fieldPtr gives bytes),
// and the checks those hooks share.  A hook file takes these names with
// `using namespace kv::modules;`.
#pragma once

#include <cstdint>
#include <climits>
#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "instance.h"
#include "kestav/decimal.h"
#include "module_records.h"

namespace kv::modules {

inline std::string fieldText(vt::Instance* inst, int field) {
    std::string s(reinterpret_cast<const char*>(vt::fieldPtr(inst, field)), vt::tableField(inst, field).size);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
    return s;
}

inline void setFieldText(vt::Instance* inst, int field, std::string_view value) {
    textCopyPadded(reinterpret_cast<char*>(vt::fieldPtr(inst, field)), vt::tableField(inst, field).size,
                   std::string(value).c_str());
}

inline int16_t fieldInt16(vt::Instance* inst, int field) {
    int16_t v = 0;
    std::memcpy(&v, vt::fieldPtr(inst, field), sizeof v);
    return v;
}

inline void setFieldInt16(vt::Instance* inst, int field, int16_t value) {
    std::memcpy(vt::fieldPtr(inst, field), &value, sizeof value);
}

inline int16_t fieldSize(vt::Instance* inst, int field) {
    return static_cast<int16_t>(vt::tableField(inst, field).size);
}

inline int64_t fieldScaled(vt::Instance* inst, int field) {
    int64_t v = 0;
    decToScaled(vt::fieldPtr(inst, field), fieldSize(inst, field), &v);
    return v;
}

inline void setFieldScaled(vt::Instance* inst, int field, int64_t value) {
    decFromScaled(vt::fieldPtr(inst, field), fieldSize(inst, field), value);
}

inline int fieldSign(vt::Instance* inst, int field) {
    return decSign(vt::fieldPtr(inst, field), fieldSize(inst, field));
}

// The session date, or 0 outside a session.
inline int32_t sessionDate(vt::Instance* inst) {
    KvSession* s = vt::sessionOf(inst);
    return s ? s->sessionDate : 0;
}

// A text as a message argument: the platform takes values of 65536 and more
// as text pointers.
inline uintptr_t textArg(const std::string& s) { return reinterpret_cast<uintptr_t>(s.c_str()); }

// The operation the instance is answering (0 outside a call).
inline int32_t currentOp(const vt::Instance* inst) { return inst->call.block ? inst->call.block->op : 0; }

// The char field is not blank; raises message (with no argument) when it is.
inline bool checkNotBlank(vt::Instance* inst, int field, int32_t message) {
    if (!fieldText(inst, field).empty()) return true;
    vt::raiseViewMessage(inst, message, 0, 0, 1140);
    return false;
}

// Before-insert check of a detail view that writes at once: the stored record
// it belongs to (key 0 of parent: keyFields, numbered alike in both tables)
// must exist.  Raises message with arg2 when it does not, and the database
// failure when the check itself fails.
inline KvStatus requireParent(vt::Instance* inst, const vt::Schema& parent, std::initializer_list<int> keyFields,
                              int32_t message, uintptr_t arg2 = 0) {
    TableRecord record(inst->link, parent);
    for (int f : keyFields) std::memcpy(record.at(f), vt::fieldPtr(inst, f), fieldSize(inst, f));
    const KvStatus s = record.exists(0);
    if (s == KV_NOT_FOUND) return vt::raiseViewMessage(inst, message, arg2, 0, 1140);
    return s != 0 ? vt::raiseDbError(inst, s) : 0;
}

// The next number of a detail line (RecordGenerate): one more than the
// largest value of the numbered key segment `field` under the first `prefix`
// key segments of the current record, counting the lines still pending in
// the instance's change set as well as the stored ones.
inline KvStatus nextDetailNumber(vt::Instance* inst, int prefix, int field, int64_t* next) {
    if (!(inst->revisions && inst->changeSet))
        return nextNumber(inst->link, *inst->def->schema, 0, prefix, field, inst->record, next);
    // The change set merges pending and stored lines; browsing backward from
    // the largest number the field holds, the first line reached is the last.
    std::vector<unsigned char> probe(inst->record, inst->record + inst->recordLength);
    int64_t largest = 0;
    for (int digits = 2 * fieldSize(inst, field) - 1; digits > 0 && largest < INT64_MAX / 10; --digits)
        largest = largest * 10 + 9;
    decFromScaled(probe.data() + vt::tableField(inst, field).offset, fieldSize(inst, field), largest);
    KvStatus s = csBrowseStart(inst->changeSet, probe.data(), static_cast<int16_t>(prefix),
                               KV_BROWSE_FIRST | KV_BROWSE_BACKWARD, nullptr);
    inst->mustRestart = true;
    *next = 1;
    if (s == KV_END_OF_RANGE || s == KV_NO_MORE_RECORDS) return 0;
    if (s != 0) return s;
    int64_t last = 0;
    s = decToScaled(probe.data() + vt::tableField(inst, field).offset, fieldSize(inst, field), &last);
    *next = last + 1;
    return s;
}

}  // namespace kv::modules
