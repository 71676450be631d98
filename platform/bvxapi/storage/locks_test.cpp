// Record locks and transaction isolation between two sessions: a lock held
// by one session seen by the other, what releases a lock, locking browses,
// and failures inside a transaction.  PostgreSQL locks rows; a SQLite
// transaction holds the whole file, so there the other session is stopped
// when it writes.
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class LocksTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        if (IsSkipped()) return;
        f_ = create(billTable());
        other_ = openLink("JANE");
        g_ = open(billTable(), other_);
        for (const char* no : {"FB1", "FB2"}) {
            Rec r = bill(no);
            ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK) << errorText();
        }
    }
    Rec bill(const std::string& no, const std::string& desc = "") {
        Rec r(billTable());
        r.set("FREIGHTNO", no).set("DESC", desc);
        return r;
    }
    KvStatus readLock(KvLink l, KvFile f, const std::string& no) {
        Rec r = bill(no);
        return dbReadLock(l, f, 0, r.data());
    }
    KvStatus change(KvLink l, KvFile f, const std::string& no, const std::string& desc) {
        Rec r = bill(no);
        if (KvStatus s = dbRead(l, f, 0, r.data()); s != KV_OK) return s;
        r.set("DESC", desc);
        return dbUpdate(l, f, r.data());
    }
    // "FB1=desc FB2=desc ..." as a link sees the table.
    std::string seen(KvLink l, KvFile f) {
        Rec r(billTable());
        std::string out;
        for (KvStatus s = dbBrowseStart(l, f, 0, r.data(), 0, KV_BROWSE_FIRST, nullptr); s == KV_OK;
             s = dbBrowseNext(l, f, r.data())) {
            if (!out.empty()) out += ' ';
            out += r.get("FREIGHTNO") + "=" + r.get("DESC");
        }
        return out;
    }
    void expectLockedMessage(KvLink l, const std::string& key) {
        EXPECT_EQ(errorText(l).find("The record with key " + key + " in LXFBC is locked by another session"), 0u)
            << errorText(l);
    }
    KvLink other_ = 0;
    KvFile f_ = 0, g_ = 0;
};

TEST_F(LocksTest, ALockHeldByOneSessionIsSeenByAnother) {
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    ASSERT_EQ(readLock(link_, f_, "FB1"), KV_OK) << errorText();
    if (onPostgres()) {
        EXPECT_EQ(readLock(other_, g_, "FB1"), KV_LOCKED);
        expectLockedMessage(other_, "FB1");
        EXPECT_EQ(readLock(other_, g_, "FB2"), KV_OK) << errorText(other_);  // one row, not the table
        EXPECT_EQ(dbUnlock(other_, g_, nullptr), KV_OK);
    } else {
        // One lock for the whole file: the message says so, not that a record is locked.
        EXPECT_EQ(change(other_, g_, "FB1", "theirs"), KV_LOCKED);
        EXPECT_EQ(errorText(other_).find("The company database is busy: another session holds a write "
                                          "transaction; try again"),
                  0u)
            << errorText(other_);
    }
    EXPECT_EQ(change(link_, f_, "FB1", "mine"), KV_OK) << errorText();
    ASSERT_EQ(txCommit(link_, level), KV_OK);  // the end of the transaction releases it
    EXPECT_EQ(readLock(other_, g_, "FB1"), KV_OK) << errorText(other_);
    EXPECT_EQ(change(other_, g_, "FB1", "theirs"), KV_OK) << errorText(other_);
    EXPECT_EQ(seen(link_, f_), "FB1=theirs FB2=");
}

TEST_F(LocksTest, UnlockAndWritesEndALockTakenOutsideATransaction) {
    if (!onPostgres()) GTEST_SKIP() << "SQLite has no record locks outside a transaction";
    ASSERT_EQ(readLock(link_, f_, "FB1"), KV_OK) << errorText();
    int32_t depth = -1;
    ASSERT_EQ(dbTransactionState(link_, &depth), KV_OK);
    EXPECT_EQ(depth, 0);  // the implicit transaction is not the caller's
    EXPECT_EQ(readLock(other_, g_, "FB1"), KV_LOCKED);
    ASSERT_EQ(dbUnlock(link_, f_, nullptr), KV_OK);
    ASSERT_EQ(readLock(other_, g_, "FB1"), KV_OK) << errorText(other_);
    EXPECT_EQ(readLock(link_, f_, "FB1"), KV_LOCKED);
    // The holder's update is durable at once and releases the lock.
    EXPECT_EQ(change(other_, g_, "FB1", "theirs"), KV_OK) << errorText(other_);
    EXPECT_EQ(readLock(link_, f_, "FB1"), KV_OK) << errorText();
    EXPECT_EQ(seen(link_, f_), "FB1=theirs FB2=");
    closeOne(other_);  // nothing of the other session is left open
    EXPECT_EQ(dbUnlock(link_, f_, nullptr), KV_OK);
}

TEST_F(LocksTest, ATransactionTakesOverTheLocksHeldBeforeIt) {
    if (!onPostgres()) GTEST_SKIP() << "SQLite has no record locks outside a transaction";
    ASSERT_EQ(readLock(link_, f_, "FB1"), KV_OK) << errorText();
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    EXPECT_EQ(level, 1);
    EXPECT_EQ(dbUnlock(link_, f_, nullptr), KV_OK);  // inside a transaction the lock stays
    EXPECT_EQ(readLock(other_, g_, "FB1"), KV_LOCKED);
    ASSERT_EQ(txRollback(link_, level), KV_OK);
    EXPECT_EQ(readLock(other_, g_, "FB1"), KV_OK) << errorText(other_);
    EXPECT_EQ(dbUnlock(other_, g_, nullptr), KV_OK);
}

TEST_F(LocksTest, ALockingBrowseLocksEachRecordItReaches) {
    if (!onPostgres()) GTEST_SKIP() << "SQLite has no record locks";
    ASSERT_EQ(change(other_, g_, "FB1", "newer"), KV_OK);  // after the browse's block would be read
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    Rec r(billTable());
    ASSERT_EQ(dbBrowseStart(link_, f_, 0, r.data(), 0, KV_BROWSE_FIRST | KV_BROWSE_LOCK, nullptr), KV_OK);
    EXPECT_EQ(r.get("FREIGHTNO"), "FB1");
    EXPECT_EQ(r.get("DESC"), "newer");
    EXPECT_EQ(readLock(other_, g_, "FB1"), KV_LOCKED);
    EXPECT_EQ(readLock(other_, g_, "FB2"), KV_OK) << errorText(other_);  // not reached yet
    ASSERT_EQ(dbUnlock(other_, g_, nullptr), KV_OK);
    ASSERT_EQ(dbBrowseNext(link_, f_, r.data()), KV_OK);
    EXPECT_EQ(readLock(other_, g_, "FB2"), KV_LOCKED);
    ASSERT_EQ(txCommit(link_, level), KV_OK);
    EXPECT_EQ(readLock(other_, g_, "FB2"), KV_OK) << errorText(other_);
    EXPECT_EQ(dbUnlock(other_, g_, nullptr), KV_OK);
}

TEST_F(LocksTest, AFailedStatementLeavesTheRestOfTheTransaction) {
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    Rec x = bill("X", "kept");
    ASSERT_EQ(dbInsert(link_, f_, x.data()), KV_OK);
    Rec dup = bill("FB1", "duplicate");
    EXPECT_EQ(dbInsert(link_, f_, dup.data()), KV_DUPLICATE_KEY);
    EXPECT_EQ(errorText(), "A record with key FB1 already exists in LXFBC.");
    if (onPostgres()) {
        // Another session holds FB2: this one's update waits, is told, and goes on.
        ASSERT_EQ(readLock(other_, g_, "FB2"), KV_OK);
        EXPECT_EQ(change(link_, f_, "FB2", "mine"), KV_LOCKED);
        expectLockedMessage(link_, "FB2");
        ASSERT_EQ(dbUnlock(other_, g_, nullptr), KV_OK);
    }
    EXPECT_EQ(change(link_, f_, "FB1", "changed"), KV_OK) << errorText();
    int32_t depth = 0;
    ASSERT_EQ(dbTransactionState(link_, &depth), KV_OK);
    EXPECT_EQ(depth, 1);
    ASSERT_EQ(txCommit(link_, level), KV_OK) << errorText();
    EXPECT_EQ(seen(other_, g_), "FB1=changed FB2= X=kept");
}

TEST_F(LocksTest, APostingThatFailsHalfWayLeavesNothingBehind) {
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    Rec x = bill("X", "posted");
    ASSERT_EQ(dbInsert(link_, f_, x.data()), KV_OK);
    ASSERT_EQ(change(link_, f_, "FB1", "posted"), KV_OK);
    int32_t inner = 0;
    ASSERT_EQ(txBegin(link_, &inner), KV_OK);
    ASSERT_EQ(change(link_, f_, "FB2", "posted"), KV_OK);
    EXPECT_EQ(seen(link_, f_), "FB1=posted FB2=posted X=posted");
    EXPECT_EQ(seen(other_, g_), "FB1= FB2=");  // nothing uncommitted shows elsewhere
    Rec dup = bill("FB1");
    ASSERT_EQ(dbInsert(link_, f_, dup.data()), KV_DUPLICATE_KEY);  // the step that fails
    ASSERT_EQ(txRollback(link_, inner), KV_OK);
    ASSERT_EQ(txRollback(link_, level), KV_OK);
    EXPECT_EQ(seen(other_, g_), "FB1= FB2=");
    EXPECT_EQ(seen(link_, f_), "FB1= FB2=");
}

}  // namespace
}  // namespace kv::storage::test
