// Small helpers the purchasing view libraries share: refusals raised as the
// view's own messages, field tests on the view's record, calls into a
// composed view, and the check that a detail record's parent exists.
#pragma once

#include <cstring>
#include <string>

#include "instance.h"
#include "kestav/decimal.h"
#include "po_messages.h"
#include "po_records.h"

namespace po {

using kv::vt::Instance;

// Raise message of the view (its name is %1) and answer status.
inline KvStatus refuse(Instance* inst, int32_t message, uintptr_t a2 = 0, uintptr_t a3 = 0,
                       KvStatus status = kInvalid) {
    return kv::vt::raiseViewMessage(inst, message, a2, a3, status);
}

inline uintptr_t textArg(const std::string& s) { return reinterpret_cast<uintptr_t>(s.c_str()); }

inline const Schema& schemaOf(const Instance* inst) { return *inst->def->schema; }

inline std::string textOf(Instance* inst, int field) {
    return Record(schemaOf(inst), inst->record).text(field);
}

inline int16_t int16Of(Instance* inst, int field) {
    int16_t v = 0;
    std::memcpy(&v, kv::vt::fieldPtr(inst, field), sizeof v);
    return v;
}

inline int signOf(Instance* inst, int field) { return decSgn(schemaOf(inst), inst->record, field); }

// A negative value of one of fields is refused with its description.
template <std::size_t M>
int countNegatives(Instance* inst, const int (&fields)[M]) {
    int failed = 0;
    for (int f : fields) {
        if (signOf(inst, f) >= 0) continue;
        kv::vt::raiseViewMessage(inst, kMsgNegative, schemaOf(inst).viewFields[f].description, 0, kInvalid);
        ++failed;
    }
    return failed;
}

// One operation on a composed view's instance.
inline KvStatus callComposed(const KvComposePair& pair, int32_t op, int32_t number = 0, intptr_t handle = 0,
                             void* data = nullptr, void* data2 = nullptr, uint32_t link = 0) {
    KvCallBlock b{};
    b.op = op;
    b.instance = pair.instance;
    b.number = number;
    b.handle = handle;
    b.data = data;
    b.data2 = data2;
    b.link = link;
    return viewOp(pair.routine, &b);
}

// Before-insert hook of a detail view: the record its leading key fields
// name in Parent must exist (ParentName: that view's name string).
template <const Schema& Parent, uint16_t ParentName>
KvStatus parentMustExist(Instance* inst) {
    KvStatus s = parentExists(inst->link, Parent, inst->record);
    if (s == KV_NOT_FOUND) return refuse(inst, kMsgParentMissing, ParentName, 0, KV_NOT_FOUND);
    return reportDbFailure(inst->link, kv::vt::sessionOf(inst), inst->def->descriptionString + 1, s);
}

}  // namespace po
