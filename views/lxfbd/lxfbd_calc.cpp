// The line and price recalculations of LX0302 and the after-Put hook that
// runs them.
//
// Every step is one platform decimal operation on the record's fields in
// place, each result held at the receiving field's decimals (rounded half
// away from zero by the platform) before the next step reads it.  A division
// by a zero quantity or rate leaves zero in the receiving field, which keeps
// an initialised line all zero.  The statuses of the steps are not examined:
// the recalculations always answer 0.
#include <cstring>

#include "instance.h"
#include "kestav/decimal.h"
#include "lxfbd_fields.h"

using kv::vt::Instance;
using namespace lxfbd;

namespace {

struct Operand {
    void* p;
    int16_t size;
    int16_t dec;
};

Operand at(Instance* inst, int32_t field) {
    const KvFieldEntry& e = kv::vt::tableField(inst, field);
    return {kv::vt::fieldPtr(inst, field), static_cast<int16_t>(e.size), static_cast<int16_t>(e.decimals)};
}

void assignRounded(Instance* inst, int32_t to, int32_t from) {
    Operand d = at(inst, to), s = at(inst, from);
    decConvert(d.p, d.size, d.dec, s.p, s.size, s.dec, 1);
}
void assign(Instance* inst, int32_t to, int32_t from) {
    Operand d = at(inst, to), s = at(inst, from);
    decCopy(d.p, d.size, s.p, s.size);
}
void multiply(Instance* inst, int32_t to, int32_t by) {
    Operand d = at(inst, to), b = at(inst, by);
    decMultiply(d.p, d.size, d.dec, d.p, d.size, d.dec, b.p, b.size, b.dec);
}
void divide(Instance* inst, int32_t to, int32_t by) {
    Operand d = at(inst, to), b = at(inst, by);
    decDivide(d.p, d.size, d.dec, d.p, d.size, d.dec, b.p, b.size, b.dec);
}
void add(Instance* inst, int32_t to, int32_t what) {
    Operand d = at(inst, to), w = at(inst, what);
    decAdd(d.p, w.p, d.size);
}

KvStatus priceRecalc(Instance* inst) {
    assign(inst, BASEPRICE, NEWCOST);
    multiply(inst, BASEPRICE, MARKUP);
    int16_t oper = 0;
    std::memcpy(&oper, kv::vt::fieldPtr(inst, RATEOPER), sizeof oper);
    if (oper == 2) multiply(inst, BASEPRICE, EXCHRATE);
    else divide(inst, BASEPRICE, EXCHRATE);
    return 0;
}

}  // namespace

KvStatus lxfbdRecalc(Instance* inst) {
    assignRounded(inst, SQTY, QTY);
    multiply(inst, SQTY, FACTOR);
    assign(inst, ADDCST, ADDEXTNCST);
    divide(inst, ADDCST, SQTY);
    assign(inst, FREIGHT, TOTALFRGHT);
    divide(inst, FREIGHT, SQTY);
    assignRounded(inst, TOTALVOL, SQTY);
    multiply(inst, TOTALVOL, VOLUME);
    assignRounded(inst, TOTALWGT, SQTY);
    multiply(inst, TOTALWGT, WEIGHT);
    assign(inst, NEWCOST, COST);
    add(inst, NEWCOST, ADDCST);
    add(inst, NEWCOST, FREIGHT);
    add(inst, NEWCOST, DUTYAMT);
    add(inst, NEWCOST, INSURAMT);
    return 0;
}

// Only a Put that changed the stored value recalculates.  Changes of FACTOR,
// RATEOPER, EXCHRATE, NEWCOST, BASEPRICE and the other fields wait for the
// next recalculation that something else triggers.
KvStatus lxfbdAfterPut(Instance* inst, int32_t field, const void*, int16_t) {
    if (!inst->call.valueChanged) return 0;
    switch (field) {
        case QTY: case COST: case WEIGHT: case VOLUME: case APPLYDUTY: case DUTY: case DUTYAMT:
        case FREIGHT: case TOTALFRGHT: case ADDEXTNCST: case MARKUP: case APPLYINSUR: case INSUR:
        case INSURAMT:
            lxfbdRecalc(inst);
            return priceRecalc(inst);
        case APPLYETAX: case EXCISE: case EXCISEAMT:
            return lxfbdRecalc(inst);
        default:
            return 0;
    }
}
