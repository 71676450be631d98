// Field values round-trip exactly through the database, and key order equals
// each type's compare order.
#include <algorithm>
#include <random>

#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

const TableSpec& allTypes() {
    // This builds the table once for all tests. The key lists pair with the order cases below: key
    // 1 is D10 then CODE, key 2 is LINENO, key 3 is I16 then CODE, and key 4 is DT then CODE.
    static const TableSpec t("ALLTYPES",
                             {{"CODE", KV_TYPE_CHAR, 10},
                              {"U1", KV_TYPE_UNSIGNED, 1},
                              {"U2", KV_TYPE_UNSIGNED, 2},
                              {"U4", KV_TYPE_UNSIGNED, 4},
                              {"DT", KV_TYPE_DATE, 5},
                              {"TM", KV_TYPE_TIME, 5},
                              {"RL", KV_TYPE_REAL, 8},
                              {"D10", KV_TYPE_DECIMAL, 10, 4},
                              {"D10Z", KV_TYPE_DECIMAL, 10, 0},
                              {"I16", KV_TYPE_INT16, 2},
                              {"I32", KV_TYPE_INT32, 4},
                              {"B", KV_TYPE_BOOL, 2},
                              {"LINENO", KV_TYPE_DECIMAL, 5, 0}},
                             {{0}, {7, 0}, {12}, {9, 0}, {4, 0}});
    return t;
}

// A field name and the text value set in it, expected back byte for byte.
struct RoundTrip {
    const char* field;
    const char* value;
};

// Values at the edges of each type.
const RoundTrip kRoundTrips[] = {
    {"CODE", "  A B"},  // leading and inner blanks kept (trailing ones are padding)
    {"CODE", "\xe9t\xe9"},
    {"U1", "255"},
    {"U2", "65535"},
    {"U4", "4294967295"},
    {"DT", "20240229"},
    {"DT", "0"},
    {"TM", "23595999"},
    {"RL", "-1.5e300"},
    {"D10", "999999999999999.9999"},
    {"D10", "-999999999999999.9999"},
    {"D10", "-0.0001"},
    {"D10Z", "9999999999999999999"},
    {"D10Z", "-9999999999999999999"},
    {"I16", "-32768"},
    {"I32", "-2147483648"},
    {"I32", "2147483647"},
    {"B", "1"},
    {"LINENO", "99999"},
};

class CodecTest : public StorageTest {};

TEST_F(CodecTest, EveryTypeRoundTripsExactly) {
    KvFile f = create(allTypes());
    int n = 0;
    for (const RoundTrip& c : kRoundTrips) {
        SCOPED_TRACE(std::string(c.field) + " = " + c.value);
        Rec r(allTypes());
        const std::string code = "K" + std::to_string(n++);
        // Every row gets its own CODE, LINENO, D10Z and I16 from n, so rows differ from each other
        // in those fields. The tested field is set last and overrides these.
        r.set("CODE", code).set("LINENO", std::to_string(n)).set("D10Z", std::to_string(n));
        r.set("I16", std::to_string(n)).set(c.field, c.value);
        // When CODE itself is tested, the row's unique code is appended after the value. Leading
        // blanks then stay leading, and rows stay distinct; "  A B" plus "K0" is 7 of CODE's 10
        // bytes.
        if (std::string(c.field) == "CODE") r.set("CODE", std::string(c.value) + code);
        ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK) << errorText();
        Rec back(allTypes());
        back.set("CODE", r.get("CODE"));
        // The read key takes r's first 10 bytes, CODE's bytes as the first field, so the blanks go
        // in exactly as written.
        if (std::string(c.field) == "CODE") std::memcpy(back.data(), r.data(), 10);
        ASSERT_EQ(dbRead(link_, f, 0, back.data()), KV_OK) << errorText();
        EXPECT_EQ(back.bytes, r.bytes);  // every field, byte for byte
    }
}

TEST_F(CodecTest, NonCanonicalSignsComeBackCanonical) {
    KvFile f = create(allTypes());
    Rec r(allTypes());
    r.set("CODE", "S").set("D10", "12.5");
    // The last byte of the 10-byte D10 field gets the sign nibble F. Read back, it must carry C,
    // the positive sign of the packed cases further down.
    r.bytes[allTypes().field("D10").offset + 9] = (r.bytes[allTypes().field("D10").offset + 9] & 0xf0) | 0x0F;
    ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK) << errorText();
    Rec back(allTypes());
    back.set("CODE", "S");
    ASSERT_EQ(dbRead(link_, f, 0, back.data()), KV_OK);
    EXPECT_EQ(back.get("D10"), "12.5000");
    EXPECT_EQ(back.bytes[allTypes().field("D10").offset + 9] & 0x0f, 0x0C);
}

TEST_F(CodecTest, BadDigitsAreRefusedWithTheFieldNamed) {
    KvFile f = create(allTypes());
    Rec r(allTypes());
    r.set("CODE", "BAD");
    // The high nibble A is not a decimal digit. The insert must fail, name the field, and store
    // nothing, so the count stays 0.
    r.bytes[allTypes().field("D10").offset] = 0xAA;
    EXPECT_EQ(dbInsert(link_, f, r.data()), KV_BAD_VALUE);
    EXPECT_NE(errorText().find("D10"), std::string::npos) << errorText();
    int32_t count = -1;
    ASSERT_EQ(dbFilterCount(link_, f, nullptr, &count), KV_OK);
    EXPECT_EQ(count, 0);
}

// Browse key `key` ascending and list field `field` of each record.
std::vector<std::string> walk(KvLink link, KvFile f, int16_t key, const char* field) {
    std::vector<std::string> out;
    Rec r(allTypes());
    // KV_BROWSE_FIRST with no prefix leaves the first block without a start bound, so the walk
    // starts at the key's first record whatever these values are.
    r.set("D10", "-999999999999999.9999").set("I16", "-32768").set("CODE", "");
    r.set("DT", "0");
    for (KvStatus s = dbBrowseStart(link, f, key, r.data(), 0, KV_BROWSE_FIRST, nullptr); s == KV_OK;
         s = dbBrowseNext(link, f, r.data()))
        out.push_back(r.get(field));
    return out;
}

struct OrderCase {
    int16_t key;
    const char* field;
    std::vector<std::string> sorted;  // in the type's compare order
};

TEST_F(CodecTest, KeyOrderEqualsTheTypesCompareOrder) {
    const OrderCase cases[] = {
        {1, "D10", {"-999999999999999.9999", "-1000.5000", "-1.0000", "-0.0001", "0.0000", "0.0001",
                    "2.0000", "10.0000", "999999999999999.9999"}},
        {2, "LINENO", {"1", "2", "10", "100", "99999"}},  // numeric, not text order
        {3, "I16", {"-32768", "-1", "0", "1", "32767"}},
        {4, "DT", {"0", "19991231", "20000101", "20240229"}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.field);
        // Each case gets a fresh link and table, so rows from an earlier case cannot mix into the
        // walk.
        TearDown();
        SetUp();
        KvFile f = create(allTypes());
        std::vector<std::string> shuffled = c.sorted;
        // The fixed seed gives an insert order that differs from the sorted order and is the same
        // on every run.
        std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
        int n = 0;
        for (const std::string& v : shuffled) {
            Rec r(allTypes());
            ++n;
            // The other key fields get distinct per-row values, so rows stay distinct. The walked
            // key's order comes from the tested field, which is set last.
            r.set("CODE", "C" + std::to_string(n)).set("LINENO", std::to_string(n));
            r.set("I16", std::to_string(n)).set("DT", std::to_string(19000101 + n));
            r.set(c.field, v);
            ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK) << errorText();
        }
        EXPECT_EQ(walk(link_, f, c.key, c.field), c.sorted);
    }
}

TEST_F(CodecTest, CharKeysSortByBytes) {
    KvFile f = create(allTypes());
    // Blank (0x20) sorts before letters, upper case before lower case, 0xE9 last.
    const std::vector<std::string> sorted = {"A", "AB", "Ab", "B", "a", "\xe9"};
    int n = 0;
    // Inserting in reverse order means the walk cannot match by following insertion order.
    for (auto it = sorted.rbegin(); it != sorted.rend(); ++it) {
        Rec r(allTypes());
        ++n;
        r.set("CODE", *it).set("LINENO", std::to_string(n)).set("I16", std::to_string(n));
        ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK) << errorText();
    }
    EXPECT_EQ(walk(link_, f, 0, "CODE"), sorted);
}

TEST(DecimalColumn, BytesAreTheDocumentedFormat) {
    const struct {
        std::vector<unsigned char> packed;
        std::string blob;
    } cases[] = {
        {{0x00, 0x12, 0x5D}, "00 99 99 99 99 99 99 99 99 87 40"},  // -12.5
        {{0x00, 0x12, 0x5C}, "01 00 00 00 00 00 00 00 00 12 50"},  // 12.5
        {{0x00, 0x00, 0x0D}, "01 00 00 00 00 00 00 00 00 00 00"},  // -0 is 0
        {{0x00, 0x00, 0x00}, "01 00 00 00 00 00 00 00 00 00 00"},  // no sign nibble: positive
    };
    for (const auto& c : cases) {
        FieldDef f{"D", 0, 3, KV_TYPE_DECIMAL, 1};
        std::string out;
        appendCanonical(out, f, c.packed.data());
        std::string hex;
        for (unsigned char b : out) {
            char buf[4];
            // Each byte becomes two upper-case hex digits, separated by single blanks.
            std::snprintf(buf, sizeof buf, "%s%02X", hex.empty() ? "" : " ", b);
            hex += buf;
        }
        EXPECT_EQ(hex, c.blob);
    }
}

TEST(PackedInteger, LargestValuesOfEachSizeRoundTrip) {
    for (int size = 1; size <= 10; ++size) {
        __int128 largest = 0;
        // A packed field of size bytes holds 2*size-1 digits, one nibble being the sign. Size 2
        // gives 999, and size 10 gives 19 nines, which fits __int128.
        for (int d = 0; d < 2 * size - 1; ++d) largest = largest * 10 + 9;
        for (__int128 v : {largest, -largest, __int128{0}, __int128{1}}) {
            unsigned char p[10];
            ASSERT_TRUE(packedFromInteger(v, p, size));
            __int128 back = 0;
            ASSERT_TRUE(packedToInteger(p, size, back));
            EXPECT_TRUE(back == v) << size;
        }
        unsigned char p[10];
        // One past the largest value needs another digit and must be refused.
        EXPECT_FALSE(packedFromInteger(largest + 1, p, size)) << size;
    }
}

}  // namespace
}  // namespace kv::storage::test
