// The definition tables of a view, as constant data.
//
// A view library declares one ViewDefinition (kViewDefinition) built from a
// schema: the table's fields in record order, each with its view attributes
// (description string, check routine, presentation, options, initial
// attributes).  makeSchema lays the fields out at compile time: offsets follow
// one another without gaps, the four audit fields are inserted after the key
// fields, and the table header, the table field entries, the key entries and
// the view field table are derived from the same rows, so they cannot
// disagree.  A static_assert in each view pins the record length.
//
// The template never names a field: everything a view does differently is in
// these tables or in the hooks named here.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "kestav/status.h"
#include "kestav/view.h"

namespace kv::vt {

struct Instance;

// Check routine of a field: (field number, instance, field number, value in
// the field's storage).  1 = valid; 0 = invalid, after raising its own message.
using CheckFn = int (*)(int32_t field, Instance* inst, int32_t field2, const void* value);
using HookFn = KvStatus (*)(Instance* inst);
using AfterPutFn = KvStatus (*)(Instance* inst, int32_t field, const void* value, int16_t size);
using FieldHookFn = KvStatus (*)(Instance* inst, int32_t field);
// Record check run by Verify after the field checks: the number of failed checks.
using RecordCheckFn = int (*)(Instance* inst);
// Put hook that runs before the value is stored (a link field handing its
// value to a composed view first); answers a status, stopping = refuse.
using BeforePutFn = KvStatus (*)(Instance* inst, int32_t field, const void* value, int16_t size,
                                 int validate);

// A list ('L': texts are module strings; 'I': inline NUL-separated texts) or a
// mask ('M': the mask text is module string maskString).
struct Presentation {
    char kind = ' ';
    uint8_t count = 0;
    const int16_t* values = nullptr;
    const uint16_t* strings = nullptr;
    const char* inlineTexts = nullptr;
    uint16_t maskString = 0;
};

// Field options.
constexpr uint32_t kOptAlwaysValidate = 0x1;  // validate the value on every Put

// Field attribute word.
constexpr uint32_t kAttrChanged = 0x001;
constexpr uint32_t kAttrReadable = 0x002;
constexpr uint32_t kAttrEditable = 0x004;
constexpr uint32_t kAttrCurrentKey = 0x008;
constexpr uint32_t kAttrCalculated = 0x010;
constexpr uint32_t kAttrKey0 = 0x080;
constexpr uint32_t kAttrBlocked = 0x200;

// One table field of a view's schema, in record order.  Audit fields are not
// listed: makeSchema inserts them.
struct FieldSpec {
    const char* name = "";
    uint16_t type = 0;
    uint16_t size = 0;
    uint16_t decimals = 0;
    uint16_t description = 0;             // module string of the field's description
    CheckFn check = nullptr;
    const Presentation* presentation = nullptr;
    uint32_t options = 0;
    uint32_t attributes = 0;              // initial attribute word, stored exclusive-or 6
};

// One entry of the view field table (index = view field number; entry 0 is a
// placeholder with table -1).
struct ViewField {
    uint16_t description = 0;
    int32_t table = -1;                   // 0 = the view's table, -1 = not stored
    uint16_t tableField = 0;              // index into the table field entries
    CheckFn check = nullptr;
    const Presentation* presentation = nullptr;
    uint32_t options = 0;
    uint32_t initialAttributes = 0;       // stored exclusive-or 6
};

// A view key (order): name string, segments as view field numbers.
struct ViewKey {
    uint16_t nameString = 0;
    uint16_t segmentCount = 0;
    std::array<int32_t, 10> fields{};
};

// Composition slot kinds.
enum class SlotKind : uint8_t { Parent = 0, Child = 1, Related = 2 };

struct ComposeSlot {
    const char* viewId;     // 6 characters, or "" for an empty slot
    SlotKind kind;
    int16_t key;            // the composed view's key that relates the views (child/related)
};

// Rights list: each chain starts with all bits and, link by link, keeps the
// bits of mask when resource is null or held, else clears everything; the
// chains' results are ORed.
struct RightsLink {
    const char* resource;   // 10 characters, or null = unconditional; one of the view's application
    int32_t mask;
    const RightsLink* next;
};

// Links the views' rights lists share.
inline constexpr RightsLink kReadAll{nullptr, 8, nullptr};             // everybody reads
inline constexpr RightsLink kAdministrator{"**ADMIN**", 31, nullptr};  // the administrator may do all

enum class Variant : uint8_t {
    Revisions,   // change sets, with a parent (line views)
    Cascade,     // no change sets, cascading to a child
    Process      // a process view without table
};

struct Hooks {
    HookFn open = nullptr;            // once during open
    HookFn recalc = nullptr;          // after init, after read, per fetched record before its filter test
    HookFn defaults = nullptr;        // after the template's defaults whenever the record is initialised
    FieldHookFn afterRead = nullptr;  // per field after a record is read or fetched
    AfterPutFn afterPut = nullptr;    // after every Put
    BeforePutFn beforePut = nullptr;  // before a validated value is stored (link fields)
    HookFn beforeInsert = nullptr;
    HookFn beforeUpdate = nullptr;
    HookFn beforeDelete = nullptr;
    HookFn onDelete = nullptr;        // the view's delete hook, before the record is deleted
    HookFn process = nullptr;         // Process (op 31)
    RecordCheckFn recordCheck = nullptr;
};

constexpr int kMaxTableFields = 200;
constexpr int kMaxKeyWords = 64;

// The table and field tables of one view, derived from its schema rows.
struct Schema {
    KvTableHeader header{};
    std::array<KvFieldEntry, kMaxTableFields> fields{};
    std::array<uint16_t, kMaxKeyWords> keyWords{};
    std::array<ViewField, kMaxTableFields> viewFields{};  // [0] placeholder
    int viewFieldCount = 0;
    int auditAfter = 0;                   // number of view fields before the audit fields (-1: none)
};

namespace detail {
constexpr void padName(char* out, std::size_t n, std::string_view s) {
    for (std::size_t i = 0; i < n; ++i) out[i] = i < s.size() ? s[i] : ' ';
}
constexpr int tableIndexOf(int viewField, int auditAfter) {
    return (auditAfter >= 0 && viewField > auditAfter) ? viewField - 1 + 4 : viewField - 1;
}
}  // namespace detail

// Lay out a table: name, the view's fields in record order (audit fields are
// inserted after the first auditAfter of them; auditAfter < 0 = no audit
// fields), its table keys (orders[0..tableKeys-1]) and the table kind.
template <std::size_t N>
constexpr Schema makeSchema(std::string_view table, int auditAfter, const FieldSpec (&rows)[N],
                            const ViewKey* orders, int tableKeys, uint16_t kind = 1) {
    Schema s{};
    s.auditAfter = auditAfter;
    s.viewFieldCount = static_cast<int>(N);
    detail::padName(s.header.name, 8, table);
    constexpr FieldSpec audit[4] = {{"AUDTDATE", KV_TYPE_DATE, 5, 0, 0},
                                    {"AUDTTIME", KV_TYPE_TIME, 5, 0, 0},
                                    {"AUDTUSER", KV_TYPE_CHAR, 8, 0, 0},
                                    {"AUDTORG", KV_TYPE_CHAR, 6, 0, 0}};
    uint16_t offset = 0;
    int t = 0;
    auto add = [&](const FieldSpec& f) {
        KvFieldEntry& e = s.fields[static_cast<std::size_t>(t++)];
        detail::padName(e.name, 10, f.name);
        e.offset = offset;
        e.size = f.size;
        e.type = f.type;
        e.decimals = f.decimals;
        offset = static_cast<uint16_t>(offset + f.size);
    };
    for (std::size_t i = 0; i < N; ++i) {
        if (static_cast<int>(i) == auditAfter)
            for (const FieldSpec& a : audit) add(a);
        add(rows[i]);
        ViewField& v = s.viewFields[i + 1];
        v.description = rows[i].description;
        v.table = 0;
        v.tableField = static_cast<uint16_t>(t - 1);
        v.check = rows[i].check;
        v.presentation = rows[i].presentation;
        v.options = rows[i].options;
        v.initialAttributes = rows[i].attributes;
    }
    if (auditAfter == static_cast<int>(N))
        for (const FieldSpec& a : audit) add(a);
    s.viewFields[0].table = -1;
    s.header.recordLength = offset;
    s.header.fieldCount = static_cast<uint16_t>(t);
    s.header.keyCount = static_cast<uint16_t>(tableKeys);
    s.header.kind = kind;
    int w = 0;
    uint16_t segs = 0;
    for (int k = 0; k < tableKeys; ++k) {
        s.keyWords[static_cast<std::size_t>(w++)] = 0;
        s.keyWords[static_cast<std::size_t>(w++)] = orders[k].segmentCount;
        for (int j = 0; j < orders[k].segmentCount; ++j)
            s.keyWords[static_cast<std::size_t>(w++)] = static_cast<uint16_t>(
                detail::tableIndexOf(orders[k].fields[static_cast<std::size_t>(j)], auditAfter));
        segs = static_cast<uint16_t>(segs + orders[k].segmentCount);
    }
    s.header.segmentCount = segs;
    return s;
}

// The schema's table name without its padding (the series of its document numbers).
inline std::string tableName(const Schema& s) {
    std::string name(s.header.name, sizeof s.header.name);
    return name.erase(name.find_last_not_of(' ') + 1);
}

// Everything the template knows about one view.
struct ViewDefinition {
    const char* viewId;                   // "LX0302"
    bool genStub;                         // answers "ZV-GENSTUB" as its pseudo-field name
    Variant variant;
    const Schema* schema;                 // null for a process view without table
    const ViewKey* orders;                // view keys; the table keys come first
    int orderCount;                       // orders offered to callers (op 22)
    uint16_t descriptionString;           // D; the view's name is D + 1
    int32_t classCode;
    const ComposeSlot* slots;
    int slotCount;
    int inheritedSegments;                // leading key-0 segments taken from a parent
    bool childRevisions;                  // the child keeps change sets: saving the header posts
                                          // them, moving it discards them
    const RightsLink* const* rights;      // chains; null = no rights list
    int rightsCount;
    Hooks hooks;
    const char* app = "LX";               // application whose strings and messages the view uses
};

}  // namespace kv::vt

// Each view library defines its definition under this name.
extern const kv::vt::ViewDefinition kViewDefinition;
