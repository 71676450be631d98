// LX0200, the landed-cost rates of an item: weight and volume with their
// units, duty, excise and insurance settings and the charges their bases
// include.  Changes need the "LXMAINTAIN" resource; the item's price lists
// (LX0303) are composed under it.  Checks and hooks: lxduty_checks.cpp.
#include "../view_rights.h"
#include "view_def.h"

namespace lxduty {
// Declarations of the routines defined in lxduty_checks.cpp. The tables below take their
// addresses, so each must keep the CheckFn, RecordCheckFn, HookFn, BeforePutFn or AfterPutFn
// signature of view_def.h.
int notBlank(int32_t field, kv::vt::Instance* inst, int32_t, const void* value);
int nonNegative(int32_t field, kv::vt::Instance* inst, int32_t, const void* value);
int excisePriceList(int32_t field, kv::vt::Instance* inst, int32_t, const void* value);
int recordCheck(kv::vt::Instance* inst);
KvStatus defaults(kv::vt::Instance* inst);
KvStatus beforePut(kv::vt::Instance* inst, int32_t field, const void* value, int16_t size, int validate);
KvStatus afterPut(kv::vt::Instance* inst, int32_t field, const void* value, int16_t size);
}  // namespace lxduty

namespace {
using namespace kv::vt;

// Stored values shared by every two-entry list below: value 0 shows the list's first module string
// and value 1 its second.
constexpr int16_t kNoYes[] = {0, 1};
constexpr uint16_t kNoYesTexts[] = {5020, 5021};
constexpr uint16_t kMeasureTexts[] = {5022, 5023};
constexpr uint16_t kEtaxKindTexts[] = {5024, 5025};
constexpr uint16_t kExcisableTexts[] = {5026, 5027};
constexpr uint16_t kDutyBaseTexts[] = {5028, 5029};
constexpr uint16_t kInsuredTexts[] = {5030, 5031};
constexpr Presentation kYesNo{'L', 2, kNoYes, kNoYesTexts};
constexpr Presentation kMeasure{'L', 2, kNoYes, kMeasureTexts};
constexpr Presentation kEtaxKind{'L', 2, kNoYes, kEtaxKindTexts};
constexpr Presentation kExcisable{'L', 2, kNoYes, kExcisableTexts};
constexpr Presentation kDutyBase{'L', 2, kNoYes, kDutyBaseTexts};
constexpr Presentation kInsured{'L', 2, kNoYes, kInsuredTexts};
// A mask has no value list: count is 1, values, strings and inline texts are null, and the last
// argument is the module string of the mask text.
constexpr Presentation kItemMask{'M', 1, nullptr, nullptr, nullptr, 5040};
constexpr Presentation kPriceListMask{'M', 1, nullptr, nullptr, nullptr, 5041};

// One-letter type aliases keep the columns of the field table short.
constexpr uint16_t C = KV_TYPE_CHAR, N = KV_TYPE_DECIMAL, I = KV_TYPE_INT16;

// Rows in record order. Missing trailing members keep their defaults, so a row without a check or
// presentation has neither, and no row sets options or initial attributes.
constexpr FieldSpec kFields[] = {
    // name          type size dec descr check                    presentation
    {"FMTITEMNO",  C, 24, 0, 641, lxduty::notBlank,        &kItemMask},
    {"ITEMNO",     C, 24, 0, 642, lxduty::notBlank,        &kItemMask},
    {"DESC",       C, 60, 0, 643},
    {"HOMECURR",   C,  3, 0, 644},
    {"APPLYVOL",   I,  2, 0, 645, nullptr,                 &kMeasure},
    {"UNITWGT",    N, 10, 4, 646, lxduty::nonNegative},
    {"WGTUOM",     C, 10, 0, 647},
    {"VOLUME",     N, 10, 4, 648, lxduty::nonNegative},
    {"VOLUOM",     C, 10, 0, 649},
    {"DUTY",       N,  8, 5, 650},
    {"DUTYBASE",   I,  2, 0, 651, nullptr,                 &kDutyBase},
    {"DUTYBSFRT",  I,  2, 0, 652, nullptr,                 &kYesNo},
    {"DUTYBSWRF",  I,  2, 0, 653, nullptr,                 &kYesNo},
    {"DUTYBSDEL",  I,  2, 0, 654, nullptr,                 &kYesNo},
    {"DUTYBSMSC",  I,  2, 0, 655, nullptr,                 &kYesNo},
    {"DPRICLIST",  C,  6, 0, 656, nullptr,                 &kPriceListMask},
    {"DUTYAMT",    N, 10, 3, 657},
    {"DUTYUOM",    C, 10, 0, 658},
    {"APPLYETAX",  I,  2, 0, 659, nullptr,                 &kEtaxKind},
    {"EXCISEITEM", I,  2, 0, 660, nullptr,                 &kExcisable},
    {"EXCISE",     N,  8, 5, 661, lxduty::nonNegative},
    {"EXCISEAMT",  N, 10, 3, 662},
    {"EPRICLIST",  C,  6, 0, 663, lxduty::excisePriceList, &kPriceListMask},
    {"APPLYDUTY",  I,  2, 0, 664, nullptr,                 &kYesNo},
    {"APPLYINSUR", I,  2, 0, 665, nullptr,                 &kInsured},
    {"INSUR",      N,  8, 5, 666},
    {"INSURBSDTY", I,  2, 0, 667, nullptr,                 &kYesNo},
    {"INSURBSFRT", I,  2, 0, 668, nullptr,                 &kYesNo},
    {"INSURBSWRF", I,  2, 0, 669, nullptr,                 &kYesNo},
    {"INSURBSDEL", I,  2, 0, 670, nullptr,                 &kYesNo},
    {"INSURBSMSC", I,  2, 0, 671, nullptr,                 &kYesNo},
    {"INSURBSCST", I,  2, 0, 672, nullptr,                 &kYesNo},
    {"INSURAMT",   N, 10, 3, 673},
    {"EXINSURAMT", N, 10, 3, 674},
};

// Orders 0 (ITEMNO) and 1 (FMTITEMNO) are table keys; the third entry is no
// order but the key through which LX0303 is related.
constexpr ViewKey kOrders[] = {{320, 1, {2}}, {321, 1, {1}}, {0, 1, {2}}};
// auditAfter 2 inserts the four audit fields after ITEMNO and before DESC, so 34 rows give 38
// table fields. Both key fields come before the audit fields, so each key segment is the view
// field minus one: key 0 is segment 1 (ITEMNO) and key 1 is segment 0. With tableKeys 2, the third
// kOrders entry adds no key words.
constexpr Schema kSchema = makeSchema("LXDUTY", 2, kFields, kOrders, 2);
// Length 293 is the 269 bytes of the listed rows plus 24 bytes of audit fields (5+5+8+6).
static_assert(kSchema.header.recordLength == 293 && kSchema.header.fieldCount == 38);

// LX0303 is composed as the child, related through its key 0; the second slot is empty.
constexpr ComposeSlot kSlots[] = {{"LX0303", SlotKind::Child, 0}, {"", SlotKind::Related, 0}};

// Hooks not set here stay null, so open, read, insert, update, delete and process run only the
// template's own steps.
constexpr Hooks kHooks = [] {
    Hooks h{};
    h.defaults = lxduty::defaults;
    h.recordCheck = lxduty::recordCheck;
    h.beforePut = lxduty::beforePut;
    h.afterPut = lxduty::afterPut;
    return h;
}();
}  // namespace

// Cascade keeps no change sets here, since setRevisions returns early for any variant but
// Revisions. orderCount 2 offers callers only the two table keys, the view's name is module string
// 21, no key segments are inherited, and childRevisions is set for the child LX0303.
extern const ViewDefinition kViewDefinition{
    "LX0200", false, Variant::Cascade, &kSchema, kOrders, 2, 20, 33, kSlots, 2, 0, true,
    kv::views::kRatesRights, 2, kHooks};
