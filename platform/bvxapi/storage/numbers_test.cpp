// Document numbers (dbNextNumber, dbClaimNumber): a number is above what is
// stored and above every number claimed; a claim another session made first
// is refused with 104; two sessions never get the same number, on PostgreSQL
// even while both their transactions are open.
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class NumbersTest : public StorageTest {
protected:
    int64_t next(KvLink l, const char* series, int64_t floor = 0) {
        int64_t n = 0;
        EXPECT_EQ(dbNextNumber(l, series, floor, &n), KV_OK) << errorText(l);
        return n;
    }
    // A link of a session that may not change data.
    KvLink openReader() {
        LinkOwner owner{"CLERK", "SAMLTD", "USD", nullptr};
        owner.readOnly = true;
        KvLink l = 0;
        EXPECT_EQ(onPostgres() ? openPostgresLink(location(), owner, &l) : openSqliteLink(location(), owner, &l), KV_OK)
            << lastOpenError();
        links_.push_back(l);
        return l;
    }
};

TEST_F(NumbersTest, NumbersFollowWhatIsStoredAndWhatIsClaimed) {
    EXPECT_EQ(next(link_, "PORCPH"), 1);
    EXPECT_EQ(next(link_, "PORCPH", 7), 8) << "seven receipts stored already";
    ASSERT_EQ(dbClaimNumber(link_, "PORCPH", 8), KV_OK) << errorText();
    EXPECT_EQ(next(link_, "PORCPH", 7), 9);
    EXPECT_EQ(next(link_, "PORCPH", 12), 13) << "stored beyond the claims";
    EXPECT_EQ(next(link_, "APIBH/1"), 1) << "each series on its own";
    // A number claimed already, or one below the last claim, is refused.
    for (int64_t taken : {8, 5}) {
        EXPECT_EQ(dbClaimNumber(link_, "PORCPH", taken), KV_DUPLICATE_KEY) << taken;
        EXPECT_NE(errorText().find("taken by another session"), std::string::npos) << errorText();
    }
    EXPECT_EQ(dbClaimNumber(link_, "PORCPH", 20), KV_OK) << "a later number may be claimed";
    EXPECT_EQ(next(link_, "PORCPH"), 21);
    EXPECT_EQ(dbClaimNumber(link_, "", 1), KV_INVALID_ARGUMENT);
}

TEST_F(NumbersTest, TwoSessionsNeverGetTheSameNumber) {
    const KvLink a = link_, b = openLink("CLERK");
    int32_t levelA = 0, levelB = 0;
    ASSERT_EQ(txBegin(a, &levelA), KV_OK);
    const int64_t first = next(a, "ICADEH");
    ASSERT_EQ(dbClaimNumber(a, "ICADEH", first), KV_OK) << errorText(a);
    if (onPostgres()) {
        // Both sessions write at once: B sees A's claim while A's
        // transaction is still open, and cannot claim A's number.
        ASSERT_EQ(txBegin(b, &levelB), KV_OK);
        const int64_t second = next(b, "ICADEH");
        EXPECT_EQ(second, first + 1);
        EXPECT_EQ(dbClaimNumber(b, "ICADEH", first), KV_DUPLICATE_KEY);
        EXPECT_EQ(dbClaimNumber(b, "ICADEH", second), KV_OK) << errorText(b);
        // A claim stays taken when its transaction rolls back.
        ASSERT_EQ(txRollback(a, levelA), KV_OK);
        EXPECT_EQ(next(a, "ICADEH"), second + 1);
        EXPECT_EQ(txCommit(b, levelB), KV_OK);
    } else {
        // One writer at a time: the claim belongs to A's transaction.
        ASSERT_EQ(txRollback(a, levelA), KV_OK);
        EXPECT_EQ(next(b, "ICADEH"), first) << "the rolled back claim is free again";
        ASSERT_EQ(txBegin(a, &levelA), KV_OK);
        ASSERT_EQ(dbClaimNumber(a, "ICADEH", first), KV_OK);
        ASSERT_EQ(txCommit(a, levelA), KV_OK);
        EXPECT_EQ(dbClaimNumber(b, "ICADEH", first), KV_DUPLICATE_KEY);
        EXPECT_EQ(next(b, "ICADEH"), first + 1);
    }
}

TEST_F(NumbersTest, NumbersWorkOnADatabaseWithoutTheirTable) {
    // Dropping the company's tables takes the table of numbers too; a link
    // of a session that may not change data opens without making it again.
    ASSERT_EQ(dropCompanyTables(link_), KV_OK) << errorText();
    const KvLink reader = openReader();
    EXPECT_EQ(next(reader, "PORCPH", 4), 5);
    EXPECT_EQ(next(link_, "PORCPH", 4), 5) << "the link that dropped it";
    // An older database opened by a session that may change data.
    const KvLink writer = openLink();
    EXPECT_EQ(next(writer, "PORCPH", 4), 5);
    ASSERT_EQ(dbClaimNumber(reader, "PORCPH", 5), KV_OK) << errorText(reader);
    for (KvLink l : {reader, writer, link_}) EXPECT_EQ(next(l, "PORCPH", 4), 6) << l;
    EXPECT_EQ(dbClaimNumber(writer, "PORCPH", 5), KV_DUPLICATE_KEY);

    // Without the table, the first claim makes it, also inside a
    // transaction; on SQLite the claim and the table go with its rollback.
    ASSERT_EQ(dropCompanyTables(writer), KV_OK) << errorText(writer);
    const KvLink late = openReader();
    int32_t level = 0;
    ASSERT_EQ(txBegin(late, &level), KV_OK) << errorText(late);
    ASSERT_EQ(dbClaimNumber(late, "APIBH", 1), KV_OK) << errorText(late);
    EXPECT_EQ(next(late, "APIBH"), 2);
    ASSERT_EQ(txRollback(late, level), KV_OK) << errorText(late);
    const int64_t first = onPostgres() ? 2 : 1;
    EXPECT_EQ(next(late, "APIBH"), first);
    ASSERT_EQ(txBegin(late, &level), KV_OK) << errorText(late);
    ASSERT_EQ(dbClaimNumber(late, "APIBH", first), KV_OK) << errorText(late);
    ASSERT_EQ(txCommit(late, level), KV_OK) << errorText(late);
    EXPECT_EQ(next(late, "APIBH"), first + 1);
    EXPECT_EQ(next(writer, "APIBH"), first + 1) << "the link that dropped it";
}

}  // namespace
}  // namespace kv::storage::test
