// The view template through a real view library: identification, dispatch,
// field operations, status merging, observers and re-entry, no heap on the
// Get and Put paths.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "instance.h"
#include "kestav/decimal.h"
#include "view_harness.h"

// Counting allocator: every operator new of the process is counted.  All
// forms are replaced together so that allocation and release always match.
static std::atomic<long> g_allocations{0};
static void* countedAlloc(std::size_t n) {
    ++g_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new(std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    if (void* p = countedAlloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept { return countedAlloc(n); }
// Out of line, so that an optimizing compiler does not pair the free with the
// inlined operator new it replaces and warn about a mismatch.
[[gnu::noinline]] static void countedFree(void* p) noexcept { std::free(p); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { countedFree(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { countedFree(p); }

using vtest::TempSite;
using vtest::View;

namespace {

TEST(StatusMerge, StoppingStatusesAreNeverReplaced) {
    struct Case {
        KvStatus kept, fresh, merged, weak;
    } cases[] = {
        {0, 10, 10, 10},        {10, 1024, 1024, 10},    {-5, 1140, 1140, -5},
        {1140, 1024, 1140, 1140}, {32766, 1060, 1060, 1060}, {0, 0, 0, 0},
        {1140, 10, 1140, 1140}, {10, -1, -1, 10},
    };
    for (const Case& c : cases) {
        KvStatus a = c.kept, b = c.kept;
        kv::vt::merge(a, c.fresh);
        kv::vt::mergeWeak(b, c.fresh);
        EXPECT_EQ(c.merged, a) << c.kept << " + " << c.fresh;
        EXPECT_EQ(c.weak, b) << c.kept << " + " << c.fresh;
    }
    EXPECT_FALSE(kv::vt::stops(10));
    EXPECT_FALSE(kv::vt::stops(-3));
    EXPECT_TRUE(kv::vt::stops(1));
}

class TemplateTest : public ::testing::Test {
protected:
    TempSite site;
};

TEST_F(TemplateTest, IdentifyAnswersVersionDescriptionAndTableNames) {
    KvBoundView* v = viewBind("LX0302", "LX");
    ASSERT_NE(nullptr, v);
    KvCallBlock b{};
    char version[8] = {};
    unsigned char date[5] = {};
    b.op = 1;
    b.handle = reinterpret_cast<intptr_t>(version);
    b.data = date;
    EXPECT_EQ(0, viewIdentify(v)(&b, sizeof b));
    EXPECT_STREQ("55A", version);
    EXPECT_EQ(20080402, dateToNumber(date));

    char names[16] = {};
    b = KvCallBlock{};
    b.op = 6;
    b.handle = reinterpret_cast<intptr_t>(names);
    b.number = 7;
    EXPECT_EQ(1081, viewIdentify(v)(&b, sizeof b));
    b.number = 8;
    EXPECT_EQ(0, viewIdentify(v)(&b, sizeof b));
    EXPECT_EQ(0, std::memcmp("LXFBD   ", names, 8));

    int16_t tables = -1;
    b = KvCallBlock{};
    b.op = 5;
    b.data = &tables;
    EXPECT_EQ(0, viewIdentify(v)(&b, sizeof b));
    EXPECT_EQ(1, tables);
    b.op = 99;
    EXPECT_EQ(103, viewIdentify(v)(&b, sizeof b));
    viewRelease(v);

    KvBoundView* init = viewBind("LX0100", "LX");
    b = KvCallBlock{};
    b.op = 5;
    b.data = &tables;
    EXPECT_EQ(0, viewIdentify(init)(&b, sizeof b));
    EXPECT_EQ(0, tables);
    viewRelease(init);
}

TEST_F(TemplateTest, ComposedViewIdsWithAndWithoutBuffer) {
    struct Case {
        const char* view;
        int16_t bytes;
        std::vector<std::string> ids;
    } cases[] = {
        {"LX0300", 7, {"LX0301"}},           {"LX0301", 14, {"LX0300", "LX0302"}},
        {"LX0302", 7, {"LX0301"}},           {"LX0200", 14, {"LX0303", ""}},
        {"LX0303", 7, {"LX0200"}},           {"LX0100", 0, {}},
    };
    for (const Case& c : cases) {
        KvBoundView* v = viewBind(c.view, "LX");
        ASSERT_NE(nullptr, v);
        KvCallBlock b{};
        b.op = KV_OP_COMPOSED_IDS;
        int16_t n = -1;
        b.data2 = &n;
        EXPECT_EQ(0, viewRoto(v)(&b, sizeof b));
        EXPECT_EQ(c.bytes, n) << c.view;
        char ids[32] = {};
        b.data = ids;
        EXPECT_EQ(0, viewRoto(v)(&b, sizeof b));
        ASSERT_EQ(static_cast<int16_t>(c.ids.size()), n) << c.view;
        for (size_t i = 0; i < c.ids.size(); ++i) EXPECT_EQ(c.ids[i], std::string(ids + 7 * i)) << c.view;
        viewRelease(v);
    }
}

TEST_F(TemplateTest, UnknownOperationAnswers103WithMessage) {
    View v(site.session(), "LX0300");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(103, v.op(777));
    auto msgs = TempSite::takeNumbers(site.session());
    ASSERT_EQ(1u, msgs.size());
    EXPECT_EQ(31010, msgs[0]);
    EXPECT_EQ(0, v.op(KV_OP_RESERVED_10004));
    EXPECT_EQ(103, v.op(KV_OP_RESERVED_10102));
}

TEST_F(TemplateTest, FieldLookupBoundaries) {
    View v(site.session(), "LX0302");
    ASSERT_TRUE(v.ok());
    int16_t count = 0;
    EXPECT_EQ(0, v.op(KV_OP_FIELD_COUNT, 0, 0, &count));
    EXPECT_EQ(52, count);
    char name[11] = {};
    int32_t number = 0;
    EXPECT_EQ(1141, v.op(KV_OP_FIELD_BY_POSITION, 0, 0, name, &number));
    EXPECT_EQ(0, v.op(KV_OP_FIELD_BY_POSITION, 0, 41, name, &number));
    EXPECT_EQ(std::string("NEWCOST   "), std::string(name, 10));
    EXPECT_EQ(41, number);
    unsigned char buf[16];
    EXPECT_EQ(1000, v.op(KV_OP_GET, 53, sizeof buf, buf));
    int32_t attr = 0;
    EXPECT_EQ(1142, v.op(KV_OP_FIELD_ATTRIBUTES, 53, 0, &attr));
    // Key segments always report readable and editable; calculated fields carry bit 4.
    EXPECT_EQ(0, v.op(KV_OP_FIELD_ATTRIBUTES, 1, 0, &attr));
    EXPECT_EQ(0x8E, attr & 0xFF);
    EXPECT_EQ(0, v.op(KV_OP_FIELD_ATTRIBUTES, v.field("NEWCOST"), 0, &attr));
    EXPECT_EQ(0x16, attr);
    EXPECT_EQ(0, v.op(KV_OP_FIELD_ATTRIBUTES, v.field("EXCISEAMT"), 0, &attr));
    EXPECT_EQ(0x06, attr);
    int16_t type[4] = {};
    EXPECT_EQ(0, v.op(KV_OP_FIELD_TYPE, v.field("MARKUP"), 0, type));
    EXPECT_EQ(6, type[0]);
    EXPECT_EQ(5, type[1]);
    EXPECT_EQ(5, type[2]);
    int32_t exists = -1;
    EXPECT_EQ(0, v.op(KV_OP_FIELD_EXISTS, 52, 0, &exists));
    EXPECT_EQ(1, exists);
    EXPECT_EQ(0, v.op(KV_OP_FIELD_EXISTS, 53, 0, &exists));
    EXPECT_EQ(0, exists);
    int16_t keys = 0;
    EXPECT_EQ(0, v.op(KV_OP_KEY_COUNT, 0, 0, &keys));
    EXPECT_EQ(1, keys);
    char keyName[32];
    int16_t segs = 0;
    int32_t fields[10] = {};
    EXPECT_EQ(1121, v.op(KV_OP_KEY_DESCRIPTION, 0, 1, keyName, &segs, fields));
    EXPECT_EQ(0, v.op(KV_OP_KEY_DESCRIPTION, 0, 0, keyName, &segs, fields));
    EXPECT_EQ(3, segs);
    EXPECT_EQ(3, fields[2]);
    TempSite::takeMessages(site.session());
}

TEST_F(TemplateTest, PutConvertsByType) {
    View v(site.session(), "LX0300");
    ASSERT_TRUE(v.ok());
    // Shorter text is padded; an embedded NUL ends the value.
    const char value[] = "AB\0CD";
    EXPECT_EQ(0, v.op(KV_OP_PUT, v.field("DESC"), 5, const_cast<char*>(value), nullptr, nullptr, 1));
    char desc[60];
    EXPECT_EQ(0, v.op(KV_OP_GET, v.field("DESC"), sizeof desc, desc));
    EXPECT_EQ(std::string("AB") + std::string(58, ' '), std::string(desc, 60));
    // A shorter buffer gets the leading bytes.
    char two[2];
    EXPECT_EQ(0, v.op(KV_OP_GET, v.field("DESC"), 2, two));
    EXPECT_EQ(0, std::memcmp("AB", two, 2));
    // A shorter decimal of the same decimals is widened; a get into a shorter one rescales.
    unsigned char d5[5];
    decFromText(d5, 5, 3, "-12.345");
    EXPECT_EQ(0, v.op(KV_OP_PUT, v.field("FREIGHTAMT"), 5, d5, nullptr, nullptr, 1));
    EXPECT_EQ("-12.345", v.get("FREIGHTAMT"));
    unsigned char d6[6] = {};
    EXPECT_EQ(0, v.op(KV_OP_GET, v.field("FREIGHTAMT"), 6, d6));
    char text[32];
    decToText(d6, 6, 3, text, sizeof text);
    EXPECT_STREQ("-12.345", text);
    // Dates must be real days when verified.
    unsigned char bad[5];
    decFromText(bad, 5, 0, "20230229");
    EXPECT_EQ(1140, v.op(KV_OP_PUT, v.field("FREIGHTDT"), 5, bad, nullptr, nullptr, 1));
    EXPECT_EQ(std::vector<int>{31016}, TempSite::takeNumbers(site.session()));
}

// A value longer than its field's mask does not fit the mask: refused with
// the mask's message, the field keeps its value; blanks at the end do not
// count, and a field without a mask takes what fits, as before.
TEST_F(TemplateTest, AValueLongerThanItsMaskIsRefused) {
    View v(site.session(), "LX0300");
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(0, v.put("FREIGHTNO", "fb-1"));
    const std::string longest(24, 'X');
    const struct {
        std::string value;
        int16_t status;
        const char* stored;
    } cases[] = {
        {longest + "Y", 1140, "FB-1"},
        {std::string(30, 'z'), 1140, "FB-1"},
        {longest + "   ", 0, longest.c_str()},
        {"fb-2", 0, "FB-2"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::string bytes = c.value;
        EXPECT_EQ(c.status, v.op(KV_OP_PUT, v.field("FREIGHTNO"), static_cast<intptr_t>(bytes.size()), bytes.data(),
                                 nullptr, nullptr, 1));
        EXPECT_EQ(v.get("FREIGHTNO"), c.stored);
        EXPECT_EQ(TempSite::takeNumbers(site.session()), c.status ? std::vector<int>{31007} : std::vector<int>{});
    }
}

// A wider decimal is narrowed when its value fits the field; one that does
// not fit, or is no decimal, is refused with a message and the field keeps
// its value (it was stored as zero).
TEST_F(TemplateTest, AWiderDecimalIsTakenOnlyWhenItsValueFits) {
    View v(site.session(), "LX0302");
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(0, v.put("DUTY", "5"));  // 8 bytes, 5 decimals
    TempSite::takeMessages(site.session());
    struct Case {
        const char* what;
        const char* value;  // as a 10-byte decimal of 5 decimals; null: bad digits
        int16_t status;
        int message;
        const char* stored;
    };
    const Case cases[] = {
        {"fits", "12.5", 0, 0, "12.50000"},
        {"largest that fits", "9999999999.99999", 0, 0, "9999999999.99999"},
        {"one digit too many", "10000000000", 1140, 31020, "9999999999.99999"},
        {"no decimal", nullptr, 1140, 31016, "9999999999.99999"},
    };
    for (const Case& c : cases) {
        unsigned char d10[10];
        if (c.value) ASSERT_EQ(KV_OK, decFromText(d10, 10, 5, c.value)) << c.what;
        else std::memset(d10, 0xAA, sizeof d10);
        EXPECT_EQ(c.status, v.op(KV_OP_PUT, v.field("DUTY"), 10, d10, nullptr, nullptr, 1)) << c.what;
        EXPECT_EQ(c.message ? std::vector<int>{c.message} : std::vector<int>{}, TempSite::takeNumbers(site.session()))
            << c.what;
        EXPECT_EQ(c.stored, v.get("DUTY")) << c.what;
    }
}

// Sizes and counts come from the caller: one that is negative, that would be
// cut short by narrowing, that no decimal can have, or that adds up beyond a
// 32-bit buffer is refused with 110 and a message before any field is read
// or changed.
TEST_F(TemplateTest, BadSizesAndCountsAreRefusedWithAMessage) {
    View v(site.session(), "LX0300");
    ASSERT_TRUE(v.ok());
    ASSERT_EQ(0, v.put("DESC", "kept"));
    ASSERT_EQ(0, v.put("FREIGHTAMT", "1.5"));
    const std::string amountBefore = v.get("FREIGHTAMT");
    TempSite::takeMessages(site.session());
    const int32_t desc = v.field("DESC"), amount = v.field("FREIGHTAMT");
    int32_t fields[2] = {desc, amount};
    static char value[4096];
    std::memset(value, 0, sizeof value);
    std::memcpy(value, "changed", 7);
    constexpr intptr_t kBeyond32Bits = (intptr_t{1} << 32) + 4;  // 4 once narrowed
    const std::vector<int16_t> huge(65540, INT16_MAX);             // sums past 2 GB
    struct Case {
        const char* what;
        int32_t op;
        int32_t field;
        intptr_t handle;  // size, or count of a list
        std::vector<int16_t> sizes;
        int16_t status;
        int message;
    };
    const Case cases[] = {
        {"get of 0 bytes", KV_OP_GET, desc, 0, {}, 110, 31018},
        {"get of -1 bytes", KV_OP_GET, desc, -1, {}, 110, 31018},
        {"get of a size beyond 32 bits", KV_OP_GET, desc, kBeyond32Bits, {}, 110, 31018},
        {"put of -1 bytes", KV_OP_PUT, desc, -1, {}, 110, 31018},
        {"put of INT_MIN bytes", KV_OP_PUT, desc, INT32_MIN, {}, 110, 31018},
        {"put of a size beyond 32 bits", KV_OP_PUT, desc, kBeyond32Bits, {}, 110, 31018},
        {"decimal put of 12 bytes", KV_OP_PUT, amount, 12, {}, 110, 31018},
        {"decimal put of INT_MAX bytes", KV_OP_PUT, amount, INT32_MAX, {}, 110, 31018},
        {"empty get list", KV_OP_GET_LIST, 0, 0, {}, 0, 0},
        {"empty put list", KV_OP_PUT_LIST, 0, 0, {}, 0, 0},
        {"get list of -1 fields", KV_OP_GET_LIST, 0, -1, {60}, 110, 31019},
        {"put list of -1 fields", KV_OP_PUT_LIST, 0, -1, {60}, 110, 31019},
        {"put list of a count beyond 32 bits", KV_OP_PUT_LIST, 0, kBeyond32Bits, {60}, 110, 31019},
        {"put list with a negative size", KV_OP_PUT_LIST, 0, 2, {60, -1}, 110, 31018},
        {"get list with a zero size", KV_OP_GET_LIST, 0, 2, {60, 0}, 110, 31018},
        {"get list of INT_MAX fields of 32767 bytes", KV_OP_GET_LIST, 0, INT32_MAX, huge, 110, 31018},
        {"put list of INT_MAX fields of 32767 bytes", KV_OP_PUT_LIST, 0, INT32_MAX, huge, 110, 31018},
    };
    for (const Case& c : cases) {
        const bool list = c.op == KV_OP_GET_LIST || c.op == KV_OP_PUT_LIST;
        std::vector<int16_t> sizes = c.sizes;
        const int16_t status =
            list ? v.op(c.op, 0, c.handle, fields, sizes.data(), value, 1) : v.op(c.op, c.field, c.handle, value, nullptr, nullptr, 1);
        EXPECT_EQ(c.status, status) << c.what;
        EXPECT_EQ(c.message ? std::vector<int>{c.message} : std::vector<int>{}, TempSite::takeNumbers(site.session()))
            << c.what;
        EXPECT_EQ("kept", v.get("DESC")) << c.what;
        EXPECT_EQ(amountBefore, v.get("FREIGHTAMT")) << c.what;
    }
    // A get with no buffer is refused with a message as well.
    EXPECT_EQ(110, v.op(KV_OP_GET, desc, 60, nullptr));
    EXPECT_EQ(std::vector<int>{31021}, TempSite::takeNumbers(site.session()));
    // A text longer than its field is still taken up to its end or the field's size.
    EXPECT_EQ(0, v.op(KV_OP_PUT, desc, INT32_MAX, value, nullptr, nullptr, 1));
    EXPECT_EQ("changed", v.get("DESC"));
}

TEST_F(TemplateTest, ListFieldsAreCheckedOnVerifiedPutAndByVerify) {
    View v(site.session(), "LX0300");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(0, v.op(KV_OP_INIT));
    EXPECT_EQ("0", v.get("POSTED"));
    EXPECT_EQ("0", v.get("DISTTYPE"));
    EXPECT_EQ(0, v.put("FREIGHTNO", "FB1"));
    EXPECT_EQ(1140, v.put("DISTTYPE", "4"));
    EXPECT_EQ(std::vector<int>{31006}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ("0", v.get("DISTTYPE"));
    EXPECT_EQ(0, v.put("DISTTYPE", "4", false));
    EXPECT_EQ(1024, v.op(KV_OP_VERIFY));
    EXPECT_EQ(std::vector<int>{31006}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ(1024, v.op(KV_OP_INSERT));
    TempSite::takeMessages(site.session());
    EXPECT_EQ(0, v.put("DISTTYPE", "1"));
    EXPECT_EQ(0, v.op(KV_OP_VERIFY));
}

TEST_F(TemplateTest, OrderAndTransactionLimits) {
    View v(site.session(), "LX0200");
    ASSERT_TRUE(v.ok());
    EXPECT_EQ(0, v.op(KV_OP_ORDER, 0, 0));
    EXPECT_EQ(1121, v.op(KV_OP_ORDER, 0, 2));
    EXPECT_EQ(std::vector<int>{31000}, TempSite::takeNumbers(site.session()));
    EXPECT_EQ(0, v.op(KV_OP_ORDER, 0, 1));
    int32_t attr = 0;
    v.op(KV_OP_FIELD_ATTRIBUTES, 1, 0, &attr);
    EXPECT_TRUE(attr & 0x08);  // FMTITEMNO is the current key now
    v.op(KV_OP_FIELD_ATTRIBUTES, 2, 0, &attr);
    EXPECT_FALSE(attr & 0x08);
    EXPECT_TRUE(attr & 0x80);  // still a segment of key 0
}

// An observer that re-enters the view during change notification.
struct Reentry {
    View* view;
    std::vector<std::string> events;
    std::string seenInside;
};

int16_t onEvent(void* user, int32_t event, int32_t, intptr_t a1, intptr_t, void*, void*) {
    auto* r = static_cast<Reentry*>(user);
    r->events.push_back(std::to_string(event) + ":" + std::to_string(a1));
    if (event == 0 && a1 == r->view->field("NEWCOST") && r->seenInside.empty()) r->seenInside = r->view->get("NEWCOST");
    return 0;
}

TEST_F(TemplateTest, ObserversSeeChangedFieldsAndMayReenter) {
    View v(site.session(), "LX0302");
    ASSERT_TRUE(v.ok());
    Reentry r{&v, {}, {}};
    ASSERT_EQ(0, v.op(KV_OP_NOTIFY, 0, 0, reinterpret_cast<void*>(&onEvent), &r));
    v.put("COST", "4");
    // The put field and the field the recalculation changed (BASEPRICE stays 0
    // without a markup); the changed bit alone raises no attribute event.
    const int cost = v.field("COST"), newcost = v.field("NEWCOST");
    std::vector<std::string> expected = {"0:" + std::to_string(cost), "0:" + std::to_string(newcost)};
    EXPECT_EQ(expected, r.events);
    EXPECT_EQ("4.000", r.seenInside);
    // The outer call still finished with its own state.
    EXPECT_EQ("4.000", v.get("NEWCOST"));
    int32_t dirty = 0;
    v.op(KV_OP_DIRTY, 0, 0, &dirty);
    EXPECT_EQ(1, dirty);
    // Init reports itself with event 30, not field by field.
    r.events.clear();
    v.op(KV_OP_INIT);
    EXPECT_EQ((std::vector<std::string>{"30:13"}), r.events);
    // Unregistering twice is harmless; afterwards nothing is reported.
    EXPECT_EQ(0, v.op(KV_OP_NOTIFY, 1, 0, reinterpret_cast<void*>(&onEvent), &r));
    EXPECT_EQ(0, v.op(KV_OP_NOTIFY, 1, 0, reinterpret_cast<void*>(&onEvent), &r));
    r.events.clear();
    v.put("COST", "5");
    EXPECT_TRUE(r.events.empty());
}

TEST_F(TemplateTest, GetAndPutDoNotAllocate) {
    View v(site.session(), "LX0302");
    ASSERT_TRUE(v.ok());
    const int32_t qty = v.field("QTY"), desc = v.field("ITEMDESC");
    unsigned char value[10];
    decFromText(value, 10, 4, "12.5");
    char text[60];
    std::memset(text, 'x', sizeof text);
    const long before = g_allocations.load();
    for (int i = 0; i < 100; ++i) {
        v.op(KV_OP_PUT, qty, 10, value, nullptr, nullptr, 1);
        v.op(KV_OP_GET, qty, 10, value);
        v.op(KV_OP_PUT, desc, 60, text, nullptr, nullptr, 1);
        v.op(KV_OP_GET, desc, 60, text);
    }
    EXPECT_EQ(before, g_allocations.load());
}

}  // namespace
