// Nested transactions: levels, partial rollback, commit visibility to other
// links, 227 without a level, and rollback when a link closes.
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

// Each test starts with the bill table created on link_ and open as f_.
class TransactionsTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        // When the base skipped or failed, there is no link to create the table on, so SetUp stops
        // here.
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        f_ = create(billTable());
    }
    // Zero for l or f means the fixture's link_ or f_. A failed ASSERT leaves only this helper,
    // not the test.
    void insert(const char* no, KvLink l = 0, KvFile f = 0) {
        Rec r(billTable());
        r.set("FREIGHTNO", no);
        ASSERT_EQ(dbInsert(l ? l : link_, f ? f : f_, r.data()), KV_OK) << errorText(l);
    }
    // The bill numbers a link sees, in key order.
    std::string bills(KvLink l, KvFile f) {
        Rec r(billTable());
        std::string out;
        // Browsing starts at the first key and stops at the first status other than KV_OK.
        for (KvStatus s = dbBrowseStart(l, f, 0, r.data(), 0, KV_BROWSE_FIRST, nullptr); s == KV_OK;
             s = dbBrowseNext(l, f, r.data())) {
            if (!out.empty()) out += ' ';
            out += r.get("FREIGHTNO");
        }
        return out;
    }
    int32_t depth(KvLink l = 0) {
        // Because the status of dbTransactionState is ignored, -1 shows that d was not set.
        int32_t d = -1;
        dbTransactionState(l ? l : link_, &d);
        return d;
    }
    KvFile f_ = 0;
};

// Begin answers levels 1 then 2. Rolling back level 2 drops B only, and A and C stay hidden from
// the other link until level 1 commits.
TEST_F(TransactionsTest, InnerRollbackKeepsOuterLevelsOpen) {
    int32_t outer = 0, inner = 0;
    ASSERT_EQ(txBegin(link_, &outer), KV_OK);
    EXPECT_EQ(outer, 1);
    insert("A");
    ASSERT_EQ(txBegin(link_, &inner), KV_OK);
    EXPECT_EQ(inner, 2);
    EXPECT_EQ(depth(), 2);
    insert("B");
    EXPECT_EQ(bills(link_, f_), "A B");
    ASSERT_EQ(txRollback(link_, inner), KV_OK);
    EXPECT_EQ(depth(), 1);
    EXPECT_EQ(bills(link_, f_), "A");
    insert("C");
    KvLink other = openLink();
    KvFile g = open(billTable(), other);
    EXPECT_EQ(bills(other, g), "");  // nothing committed yet
    ASSERT_EQ(txCommit(link_, outer), KV_OK);
    EXPECT_EQ(depth(), 0);
    EXPECT_EQ(bills(other, g), "A C");
}

TEST_F(TransactionsTest, InnerCommitIsUndoneByOuterRollback) {
    int32_t outer = 0, inner = 0;
    ASSERT_EQ(txBegin(link_, &outer), KV_OK);
    ASSERT_EQ(txBegin(link_, &inner), KV_OK);
    insert("A");
    // Committing an inner level only folds it into the outer one, so the outer rollback still
    // removes A.
    ASSERT_EQ(txCommit(link_, inner), KV_OK);
    ASSERT_EQ(txRollback(link_, outer), KV_OK);
    EXPECT_EQ(bills(link_, f_), "");
}

TEST_F(TransactionsTest, CommitOrRollbackWithoutALevelAnswers227) {
    EXPECT_EQ(txCommit(link_, 1), KV_NO_TRANSACTION);
    EXPECT_NE(errorText().find("no open transaction"), std::string::npos);
    EXPECT_EQ(txRollback(link_, 1), KV_NO_TRANSACTION);
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    // With one level open, committing level 2 is refused and leaves the depth at 1.
    EXPECT_EQ(txCommit(link_, 2), KV_INVALID_ARGUMENT);  // not the innermost level
    EXPECT_EQ(depth(), 1);
    ASSERT_EQ(txCommit(link_, level), KV_OK);
    EXPECT_EQ(txCommit(link_, level), KV_NO_TRANSACTION);
}

TEST_F(TransactionsTest, ClosingALinkRollsBackWhatIsOpen) {
    KvLink other = openLink();
    KvFile g = open(billTable(), other);
    int32_t a = 0, b = 0;
    ASSERT_EQ(txBegin(other, &a), KV_OK);
    ASSERT_EQ(txBegin(other, &b), KV_OK);
    insert("X", other, g);
    // Closing the link rolls back both open levels, so X never appears.
    closeOne(other);
    EXPECT_EQ(bills(link_, f_), "");
    insert("Y");  // the write lock was released
    EXPECT_EQ(bills(link_, f_), "Y");
}

TEST_F(TransactionsTest, UpdateAfterARolledBackUpdateIsNotAFalseConflict) {
    insert("A");
    Rec r(billTable());
    r.set("FREIGHTNO", "A");
    ASSERT_EQ(dbRead(link_, f_, 0, r.data()), KV_OK);
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    r.set("DESC", "in vain");
    ASSERT_EQ(dbUpdate(link_, f_, r.data()), KV_OK);
    ASSERT_EQ(txRollback(link_, level), KV_OK);
    r.set("DESC", "kept");
    // The buffer still holds the record read before the transaction, and updating it after the
    // rollback must succeed.
    EXPECT_EQ(dbUpdate(link_, f_, r.data()), KV_OK) << errorText();
}

}  // namespace
}  // namespace kv::storage::test
