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

}  // namespace
}  // namespace kv::storage::test
