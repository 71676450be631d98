// Typed access to the current record of a view instance, for the hooks of
// the payables and inventory views (the template's fieldPtr gives bytes).
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "instance.h"
#include "kestav/decimal.h"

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

}  // namespace kv::modules
