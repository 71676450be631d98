// Check routines, the record check and the hooks of LX0200.
#include <cstring>

#include "instance.h"
#include "kestav/decimal.h"
#include "lxduty_fields.h"

using kv::vt::Instance;

namespace lxduty {

namespace {

int16_t int16At(Instance* inst, int32_t field) {
    int16_t v = 0;
    std::memcpy(&v, kv::vt::fieldPtr(inst, field), sizeof v);
    return v;
}

int signOf(Instance* inst, int32_t field) {
    return decSign(kv::vt::fieldPtr(inst, field), static_cast<int16_t>(kv::vt::tableField(inst, field).size));
}

bool allBlank(const void* value, int size) {
    const auto* c = static_cast<const unsigned char*>(value);
    for (int i = 0; i < size; ++i)
        if (c[i] != ' ' && c[i] != 0) return false;
    return true;
}

uintptr_t descriptionOf(Instance* inst, int32_t field) {
    return (*inst->def->schema).viewFields[field].description;
}

}  // namespace

int notBlank(int32_t field, Instance* inst, int32_t, const void* value) {
    if (!allBlank(value, kv::vt::tableField(inst, field).size)) return 1;
    raiseMessage(kv::vt::sessionOf(inst), "LX", 31100, descriptionOf(inst, field), 0, 0);
    return 0;
}

int nonNegative(int32_t field, Instance* inst, int32_t, const void* value) {
    if (decSign(value, static_cast<int16_t>(kv::vt::tableField(inst, field).size)) >= 0) return 1;
    raiseMessage(kv::vt::sessionOf(inst), "LX", 10101, 0, 0, 0);
    return 0;
}

// An excisable item taxed by percentage on a price from its own excise price
// list (option 0 of the options record) needs that price list.
int excisePriceList(int32_t field, Instance* inst, int32_t, const void* value) {
    int16_t option = 0;
    if (!viewReadField(kv::vt::sessionOf(inst), inst->link, "LX0150", kOptionExcisePriceSource, &option,
                       sizeof option))
        return 0;
    if (option != 0 || int16At(inst, EXCISEITEM) != 1 || int16At(inst, APPLYETAX) != 1) return 1;
    return notBlank(field, inst, field, value);
}

int recordCheck(Instance* inst) {
    KvSession* session = kv::vt::sessionOf(inst);
    int failed = 0;
    const int16_t applyVol = int16At(inst, APPLYVOL);
    if (applyVol != 0 && signOf(inst, VOLUME) <= 0) {
        raiseMessage(session, "LX", 10102, 0, 0, 0);
        ++failed;
    } else if (applyVol != 1 && signOf(inst, UNITWGT) <= 0) {
        raiseMessage(session, "LX", 10103, 0, 0, 0);
        ++failed;
    }
    if (int16At(inst, EXCISEITEM) != 0) {
        const int16_t applyEtax = int16At(inst, APPLYETAX);
        if (applyEtax != 0 && signOf(inst, EXCISE) <= 0) {
            raiseMessage(session, "LX", 10106, 0, 0, 0);
            ++failed;
        } else if (applyEtax != 1 && signOf(inst, EXCISEAMT) <= 0) {
            raiseMessage(session, "LX", 10107, 0, 0, 0);
            ++failed;
        }
    }
    return failed;
}

KvStatus defaults(Instance* inst) {
    textCopyPadded(reinterpret_cast<char*>(kv::vt::fieldPtr(inst, HOMECURR)), 3, inst->homeCurrency);
    return 0;
}

// The item number links the composed price lists: a verified Put hands the
// new number to LX0303 first and fails when that view refuses it; a Put
// without verification stores the number and passes it on afterwards.
KvStatus beforePut(Instance* inst, int32_t field, const void* value, int16_t size, int validate) {
    if (field != ITEMNO) return 0;
    inst->call.further = validate;
    const int32_t childField = kv::vt::childKeyField(inst, 0);
    if (!validate || childField == 0) return 0;
    return kv::vt::childCall(inst, KV_OP_PUT, childField, size, const_cast<void*>(value), nullptr, 1);
}

KvStatus afterPut(Instance* inst, int32_t field, const void* value, int16_t size) {
    if (field != ITEMNO || inst->call.further || !inst->call.valueChanged) return 0;
    const int32_t childField = kv::vt::childKeyField(inst, 0);
    if (childField == 0) return 0;
    return kv::vt::childCall(inst, KV_OP_PUT, childField, size, const_cast<void*>(value), nullptr, 0);
}

}  // namespace lxduty
