// LX0150, the module's options: one record per company with the default
// vendor of each charge, the default distribution basis, the account of
// invoice distributions and adjustment lines, the switches of posting and the
// sources of the duty and excise base prices.  Everybody reads it; changing
// it needs the "LXMAINTAIN" resource.  Layout: docs/options.md.
#include "instance.h"
#include "kestav/decimal.h"
#include "../view_rights.h"
#include "view_def.h"

namespace {
using namespace kv::vt;

constexpr int16_t kNoYes[] = {0, 1};
constexpr uint16_t kNoYesTexts[] = {5020, 5021};
// The distribution bases: volume, weight, stock quantity, extended cost.
constexpr int16_t kBases[] = {0, 1, 2, 3};
constexpr uint16_t kBasisTexts[] = {5062, 5063, 5065, 5066};
constexpr uint16_t kPriceSourceTexts[] = {5170, 5171};
constexpr Presentation kYesNo{'L', 2, kNoYes, kNoYesTexts};
constexpr Presentation kBasis{'L', 4, kBases, kBasisTexts};
constexpr Presentation kPriceSource{'L', 2, kNoYes, kPriceSourceTexts};

constexpr uint16_t C = KV_TYPE_CHAR, D = KV_TYPE_DATE, I = KV_TYPE_INT16;

constexpr FieldSpec kFields[] = {
    // name          type size dec descr  check  presentation
    {"OPTKEY",     C,  6, 0, 161},                        // fixed key "LXOPT"
    {"DATEMAINT",  D,  5, 0, 162},                        // date of the last change
    {"USERMAINT",  C,  8, 0, 163},                        // user of the last change
    {"VERSION",    C,  3, 0, 164},                        // module version of the record
    {"FRGHTVEND",  C, 12, 0, 165},
    {"DUTYVEND",   C, 12, 0, 166},
    {"INSURVEND",  C, 12, 0, 167},
    {"EXCISEVEND", C, 12, 0, 168},
    {"WARFVEND",   C, 12, 0, 169},
    {"DELIVEND",   C, 12, 0, 170},
    {"MISCVEND",   C, 12, 0, 171},
    {"DISTTYPE",   I,  2, 0, 172, nullptr, &kBasis},
    {"ACCOUNT",    C, 45, 0, 173},
    {"ADJHEADER",  I,  2, 0, 174, nullptr, &kYesNo},
    {"INVFRGHT",   I,  2, 0, 175, nullptr, &kYesNo},
    {"INVDUTY",    I,  2, 0, 176, nullptr, &kYesNo},
    {"INVINSUR",   I,  2, 0, 177, nullptr, &kYesNo},
    {"INVEXCISE",  I,  2, 0, 178, nullptr, &kYesNo},
    {"INVWARF",    I,  2, 0, 179, nullptr, &kYesNo},
    {"INVDELIV",   I,  2, 0, 180, nullptr, &kYesNo},
    {"INVMISC",    I,  2, 0, 181, nullptr, &kYesNo},
    {"UPDSTDCOST", I,  2, 0, 182, nullptr, &kYesNo},
    {"UPDRECENT",  I,  2, 0, 183, nullptr, &kYesNo},
    {"UPDREPLCST", I,  2, 0, 184, nullptr, &kYesNo},
    {"UPDLASTCST", I,  2, 0, 185, nullptr, &kYesNo},
    {"UPDAVGCST",  I,  2, 0, 186, nullptr, &kYesNo},
    {"DUTYPRCSRC", I,  2, 0, 187, nullptr, &kPriceSource},
    {"ETAXPRCSRC", I,  2, 0, 188, nullptr, &kPriceSource},
    {"EXACTSPRD",  I,  2, 0, 189, nullptr, &kYesNo},      // lines add up to the bill's amounts exactly
};

constexpr ViewKey kOrders[] = {{190, 1, {1}}};
constexpr Schema kSchema = makeSchema("LXOPT", 1, kFields, kOrders, 1);

// A new record carries the fixed key and the version; the maintenance stamps
// follow every write.
KvStatus defaults(Instance* inst) {
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, 1)), 6, "LXOPT");
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, 4)), 3, "55A");
    return 0;
}

KvStatus stamp(Instance* inst) {
    KvSession* s = sessionOf(inst);
    if (!s) return 0;
    dateFromNumber(s->sessionDate, fieldPtr(inst, 2));
    textCopyPadded(reinterpret_cast<char*>(fieldPtr(inst, 3)), 8, s->user);
    return 0;
}

constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = defaults;
    h.beforeInsert = stamp;
    h.beforeUpdate = stamp;
    return h;
}();
}  // namespace

extern const ViewDefinition kViewDefinition{
    "LX0150", false, Variant::Cascade, &kSchema, kOrders, 1, 159, 17, nullptr, 0, 0, false,
    kv::views::kRatesRights, 2, kHooks};
