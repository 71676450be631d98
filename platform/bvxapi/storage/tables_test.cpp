// Tables from definition records: create, refuse, describe, open with a
// check against the stored definition, drop; and the link's information.
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

// All of the fixture's state and helpers (link_, create, openLink, errorText) come from
// StorageTest.
class TablesTest : public StorageTest {};

TEST_F(TablesTest, CreateDescribeAndRefuseAgain) {
    // lineTable is expected to be named LXFBD with 8 fields and one key made of 3 segments.
    const TableSpec& t = lineTable();
    create(t);
    KvTableInfo info{};
    ASSERT_EQ(dbTableInfo(link_, &t.header, &info), KV_OK);
    EXPECT_STREQ(info.name, "LXFBD");
    EXPECT_EQ(info.recordLength, t.header.recordLength);
    EXPECT_EQ(info.fieldCount, 8);
    EXPECT_EQ(info.keyCount, 1);
    EXPECT_EQ(info.segmentCount, 3);
    // Creating from the same header a second time is refused with KV_TABLE_EXISTS, and the error
    // text names both the table and the company.
    EXPECT_EQ(dbCreateTable(link_, &t.header, t.entries.data(), t.keyWords.data()), KV_TABLE_EXISTS);
    EXPECT_EQ(errorText(), "Table LXFBD already exists in company SAMLTD; drop it first to create it anew.");
}

TEST_F(TablesTest, DefinitionIsSharedWithOtherLinks) {
    create(billTable());
    // The second link opens after the table exists and reads the definition without creating
    // anything itself.
    KvLink other = openLink();
    KvTableInfo info{};
    ASSERT_EQ(dbTableInfo(other, &billTable().header, &info), KV_OK);
    EXPECT_EQ(info.recordLength, billTable().header.recordLength);
}

TEST_F(TablesTest, DropRemovesTableAndDefinition) {
    const TableSpec& t = billTable();
    KvFile f = create(t);
    Rec r(t);
    r.set("FREIGHTNO", "A");
    ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK);
    // The table is dropped while it still holds row "A" and file f is still open.
    ASSERT_EQ(dbDropTable(link_, &t.header), KV_OK) << errorText();
    KvTableInfo info{};
    EXPECT_EQ(dbTableInfo(link_, &t.header, &info), KV_TABLE_MISSING);
    KvFile g = 0;
    EXPECT_EQ(dbOpenTable(link_, &t.header, 0, &g), KV_TABLE_MISSING);
    EXPECT_NE(errorText().find("does not exist"), std::string::npos);
    // A second drop of the same table answers KV_TABLE_MISSING, the same as info and open.
    EXPECT_EQ(dbDropTable(link_, &t.header), KV_TABLE_MISSING);
    // Created anew it is empty.
    KvFile h = create(t);
    // Reading key 0 on the recreated table finds nothing, so the dropped row did not survive.
    EXPECT_EQ(dbRead(link_, h, 0, r.data()), KV_NOT_FOUND);
}

// A header may describe fewer fields and a shorter record than stored, as when 10 bytes and 3
// fields are given. A longer record, one more field, or a key or segment count other than 1 is
// refused.
TEST_F(TablesTest, OpenChecksTheStoredDefinition) {
    const TableSpec& t = billTable();
    create(t);
    const struct {
        uint16_t recordLength, fieldCount, keyCount, segmentCount;
        KvStatus expected;
    } cases[] = {
        {t.header.recordLength, t.header.fieldCount, 1, 1, KV_OK},
        {static_cast<uint16_t>(t.header.recordLength - 10), 3, 1, 1, KV_OK},  // a program knowing less
        {static_cast<uint16_t>(t.header.recordLength + 1), t.header.fieldCount, 1, 1, KV_DEFINITION_MISMATCH},
        {t.header.recordLength, static_cast<uint16_t>(t.header.fieldCount + 1), 1, 1, KV_DEFINITION_MISMATCH},
        {t.header.recordLength, t.header.fieldCount, 2, 1, KV_DEFINITION_MISMATCH},
        {t.header.recordLength, t.header.fieldCount, 1, 2, KV_DEFINITION_MISMATCH},
    };
    for (const auto& c : cases) {
        KvTableHeader h = t.header;
        h.recordLength = c.recordLength;
        h.fieldCount = c.fieldCount;
        h.keyCount = c.keyCount;
        h.segmentCount = c.segmentCount;
        KvFile f = 0;
        // The message carries the record length and field count so that a failing case can be told
        // apart.
        EXPECT_EQ(dbOpenTable(link_, &h, 0, &f), c.expected) << c.recordLength << " " << c.fieldCount;
    }
}

// Each bad definition answers KV_INVALID_ARGUMENT, with a phrase saying what is wrong. T3's names
// differ only in case and count as equal. T4's quote in a name is refused under the same "unique
// name" phrase. T5's key word is 3 while there is a single field. T7's type 12 is unknown.
TEST_F(TablesTest, BadDefinitionsAreRefusedWithWhatIsWrong) {
    const struct {
        TableSpec layout;
        const char* says;
    } cases[] = {
        {TableSpec("T1", {{"A", KV_TYPE_DECIMAL, 11}}, {{0}}), "not possible for a decimal"},
        {TableSpec("T2", {{"A", KV_TYPE_INT16, 4}}, {{0}}), "not possible for a int16"},
        {TableSpec("T3", {{"A", KV_TYPE_CHAR, 4}, {"a", KV_TYPE_CHAR, 4}}, {{0}}), "unique name"},
        {TableSpec("T4", {{"A\"B", KV_TYPE_CHAR, 4}}, {{0}}), "unique name"},
        {TableSpec("T5", {{"A", KV_TYPE_CHAR, 4}}, {{3}}), "not a field"},
        {TableSpec("T6", {{"A", KV_TYPE_CHAR, 4}}, {}), "no key"},
        {TableSpec("T7", {{"A", 12, 4}}, {{0}}), "unknown type"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(dbCreateTable(link_, &c.layout.header, c.layout.entries.data(), c.layout.keyWords.data()),
                  KV_INVALID_ARGUMENT);
        EXPECT_NE(errorText().find(c.says), std::string::npos) << errorText();
    }
}

TEST_F(TablesTest, HandlesAreChecked) {
    Rec r(billTable());
    // Handle 42 was never issued on this link, and link 9999 was never opened.
    EXPECT_EQ(dbRead(link_, 42, 0, r.data()), KV_BAD_HANDLE);
    EXPECT_EQ(dbRead(9999, 1, 0, r.data()), KV_BAD_HANDLE);
    KvFile f = create(billTable());
    EXPECT_EQ(dbCloseTable(link_, f), KV_OK);
    // Once closed, a file handle is no longer valid, so a second close answers KV_BAD_HANDLE.
    EXPECT_EQ(dbCloseTable(link_, f), KV_BAD_HANDLE);
}

TEST_F(TablesTest, LinkInformation) {
    KvLinkInfo info{};
    ASSERT_EQ(dbLinkInfo(link_, &info), KV_OK);
    EXPECT_EQ(info.capabilities, 0);
    EXPECT_STREQ(info.homeCurrency, "USD");
    EXPECT_STREQ(info.company, "SAMLTD");
    EXPECT_STREQ(info.backend, onPostgres() ? "postgres" : "sqlite");
    // session starts non-null so that the check below proves dbLinkHandles writes nullptr rather
    // than leaving it alone.
    KvSession* session = reinterpret_cast<KvSession*>(1);
    void* native = nullptr;
    ASSERT_EQ(dbLinkHandles(link_, &session, &native), KV_OK);
    EXPECT_EQ(session, nullptr);
    EXPECT_NE(native, nullptr);
}

TEST_F(TablesTest, AFileThatIsNoDatabaseIsRefused) {
    // The case writes a plain file and opens it as SQLite, which has no meaning on Postgres.
    if (onPostgres()) GTEST_SKIP() << "a SQLite file";
    const std::string bad = dir_ + "/bad.db";
    FILE* f = std::fopen(bad.c_str(), "w");
    std::fputs("this is not a database file, and it is long enough to have a header.....", f);
    std::fclose(f);
    KvLink l = 0;
    // The open fails with KV_DB_ERROR, and the reason is read from lastOpenError because no link
    // comes into being.
    EXPECT_EQ(openSqliteLink(bad, LinkOwner{}, &l), KV_DB_ERROR);
    EXPECT_NE(lastOpenError().find("cannot be opened"), std::string::npos) << lastOpenError();
}

}  // namespace
}  // namespace kv::storage::test
