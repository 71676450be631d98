// LX0302, the lines of the purchase orders on a freight bill: item,
// quantities, units, costs, weights, volumes, duty, excise and insurance, the
// line's share of the freight and charges, its new unit cost and new selling
// price.  A detail view with pending changes under LX0301; the line and price
// recalculations live in lxfbd_calc.cpp.  WEIGHT and VOLUME are per stocking
// unit, so that TOTALWGT and TOTALVOL (SQTY x the figure) count an item
// ordered in cases by its stocking units once.
#include "instance.h"
#include "kestav/decimal.h"
#include "../view_rights.h"
#include "view_def.h"

KvStatus lxfbdRecalc(kv::vt::Instance* inst);
KvStatus lxfbdAfterPut(kv::vt::Instance* inst, int32_t field, const void* value, int16_t size);

namespace {
using namespace kv::vt;

// Quantities, weights, volumes, rates and amounts per unit cannot be negative.
int nonNegative(int32_t field, Instance* inst, int32_t, const void* value) {
    const KvFieldEntry& e = tableField(inst, field);
    if (decSign(value, static_cast<int16_t>(e.size)) >= 0) return 1;
    raiseMessage(sessionOf(inst), "LX", 10300, 0, 0, 0);
    return 0;
}

constexpr int16_t kNoYes[] = {0, 1};
constexpr uint16_t kCompletionTexts[] = {5100, 5101};
constexpr uint16_t kApplyDutyTexts[] = {5102, 5103};
constexpr uint16_t kApplyExciseTexts[] = {5104, 5105};
constexpr uint16_t kDefaultListTexts[] = {5106, 5107};
constexpr uint16_t kApplyInsurTexts[] = {5108, 5109};
constexpr Presentation kCompletion{'L', 2, kNoYes, kCompletionTexts};
constexpr Presentation kApplyDuty{'L', 2, kNoYes, kApplyDutyTexts};
constexpr Presentation kApplyExcise{'L', 2, kNoYes, kApplyExciseTexts};
constexpr Presentation kDefaultList{'L', 2, kNoYes, kDefaultListTexts};
constexpr Presentation kApplyInsur{'L', 2, kNoYes, kApplyInsurTexts};

constexpr uint16_t C = KV_TYPE_CHAR, N = KV_TYPE_DECIMAL, I = KV_TYPE_INT16;
constexpr CheckFn NN = nonNegative;
constexpr uint32_t CALC = kAttrCalculated;

constexpr FieldSpec kFields[] = {
    // name          type size dec descr check presentation      opts attributes
    {"FREIGHTNO",  C, 24, 0, 751},
    {"PONUMBER",   C, 22, 0, 752},
    {"LINENO",     N,  5, 0, 753},
    {"ITEMNO",     C, 24, 0, 754},
    {"ITEMDESC",   C, 60, 0, 755},
    {"VENDITEMNO", C, 24, 0, 756},
    {"LOCATION",   C,  6, 0, 757},
    {"COMPLETION", I,  2, 0, 758, nullptr, &kCompletion},
    {"QTY",        N, 10, 4, 759, NN},
    {"SQTY",       N, 10, 4, 760},
    {"STOCKUNIT",  C, 10, 0, 761},
    {"FACTOR",     N, 10, 6, 762},
    {"ORDERUNIT",  C, 10, 0, 763},
    {"COST",       N, 10, 3, 764},
    {"EXTENDED",   N, 10, 3, 765, nullptr, nullptr, 0, CALC},
    {"RATE",       N,  8, 7, 766},
    {"RATEOPER",   I,  2, 0, 767},
    {"FGNCOST",    N, 10, 3, 768},
    {"WEIGHT",     N, 10, 4, 769, NN},                    // per stocking unit
    {"TOTALWGT",   N, 10, 4, 770, nullptr, nullptr, 0, CALC},
    {"VOLUME",     N, 10, 4, 771, NN},                    // per stocking unit
    {"TOTALVOL",   N, 10, 4, 772, nullptr, nullptr, 0, CALC},
    {"APPLYDUTY",  I,  2, 0, 773, nullptr, &kApplyDuty},
    {"DUTY",       N,  8, 5, 774, NN},
    {"USEDPLIST",  I,  2, 0, 775},
    {"DUTYPLIST",  C,  6, 0, 776},
    {"DUTYPRICE",  N, 10, 3, 777},
    {"DUTYAMT",    N, 10, 3, 778, NN, nullptr, 0, CALC},
    {"TOTALDUTY",  N, 10, 3, 779, nullptr, nullptr, 0, CALC},
    {"APPLYETAX",  I,  2, 0, 780, nullptr, &kApplyExcise},
    {"EXCISE",     N,  8, 5, 781, NN},
    {"USEEPLIST",  I,  2, 0, 782},
    {"ETAXPLIST",  C,  6, 0, 783},
    {"ETAXPRICE",  N, 10, 3, 784},
    {"EXCISEAMT",  N, 10, 3, 785, NN},
    {"TOTALETAX",  N, 10, 3, 786, nullptr, nullptr, 0, CALC},
    {"FREIGHT",    N, 10, 3, 787, nullptr, nullptr, 0, CALC},
    {"TOTALFRGHT", N, 10, 3, 788, nullptr, nullptr, 0, CALC},
    {"ADDEXTNCST", N, 10, 3, 789, nullptr, nullptr, 0, CALC},
    {"ADDCST",     N, 10, 3, 790, nullptr, nullptr, 0, CALC},
    {"NEWCOST",    N, 10, 3, 791, nullptr, nullptr, 0, CALC},
    {"EXCHRATE",   N,  8, 7, 792},
    {"RECENTCOST", N, 10, 6, 793},
    {"PRICELIST",  C,  6, 0, 794},
    {"OLDSPRICE",  N, 10, 6, 795},
    {"MARKUP",     N,  5, 5, 796},
    {"DEFPLIST",   I,  2, 0, 797, nullptr, &kDefaultList},
    {"BASEPRICE",  N, 10, 3, 798, nullptr, nullptr, 0, CALC},
    {"APPLYINSUR", I,  2, 0, 799, nullptr, &kApplyInsur},
    {"INSUR",      N,  8, 5, 800, NN},
    {"INSURAMT",   N, 10, 3, 801, NN, nullptr, 0, CALC},
    {"TOTALINSUR", N, 10, 3, 802, nullptr, nullptr, 0, CALC},
};

constexpr ViewKey kOrders[] = {{400, 3, {1, 2, 3}}};
constexpr Schema kSchema = makeSchema("LXFBD", 3, kFields, kOrders, 1);
static_assert(kSchema.header.recordLength == 548 && kSchema.header.fieldCount == 56);
static_assert(kSchema.fields[44].offset == 457, "NEWCOST sits at 457");

constexpr ComposeSlot kSlots[] = {{"LX0301", SlotKind::Parent, 0}};

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.recalc = lxfbdRecalc;
    h.afterPut = lxfbdAfterPut;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0302", false, Variant::Revisions, &kSchema, kOrders, 1, 100, 305, kSlots, 1, 2, false,
    kv::views::kFreightBillRights, 3, kHooks};
