// Record routines: duplicate keys, not found, audit stamps, and changes by
// another session (122) with their reconcile (merge and conflict) between two
// links on one company file.
#include <ctime>

#include "storage/api.h"
#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class RecordsTest : public StorageTest {
protected:
    void SetUp() override {
        StorageTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        f_ = create(billTable());
    }
    Rec bill(const std::string& no, const std::string& desc = "", const std::string& qty = "0") {
        Rec r(billTable());
        r.set("FREIGHTNO", no).set("DESC", desc).set("QTY", qty);
        return r;
    }
    Rec read(KvLink l, KvFile f, const std::string& no) {
        Rec r = bill(no);
        EXPECT_EQ(dbRead(l, f, 0, r.data()), KV_OK) << errorText(l);
        return r;
    }
    KvFile f_ = 0;
};

TEST_F(RecordsTest, DuplicateKeyIsRefusedWithTheKeyNamed) {
    Rec r = bill("FB1001", "first");
    ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK);
    Rec again = bill("FB1001", "second");
    const Rec before = again;
    EXPECT_EQ(dbInsert(link_, f_, again.data()), KV_DUPLICATE_KEY);
    EXPECT_EQ(errorText(), "A record with key FB1001 already exists in LXFBC.");
    KvDbError e{};
    ASSERT_EQ(dbLastError(link_, &e), KV_OK);
    EXPECT_EQ(e.size, 306);
    EXPECT_EQ(e.category, 2);
    EXPECT_EQ(e.status, KV_DUPLICATE_KEY);
    EXPECT_EQ(again.bytes, before.bytes);  // no stamps on a refused record
    EXPECT_EQ(read(link_, f_, "FB1001").get("DESC"), "first");
}

TEST_F(RecordsTest, MissingRecordsAnswerNotFound) {
    Rec r = bill("NONE");
    EXPECT_EQ(dbRead(link_, f_, 0, r.data()), KV_NOT_FOUND);
    EXPECT_EQ(dbExists(link_, f_, 0, r.data()), KV_NOT_FOUND);
    EXPECT_EQ(dbUpdate(link_, f_, r.data()), KV_NOT_FOUND);
    EXPECT_EQ(dbDelete(link_, f_, r.data()), KV_NOT_FOUND);
    EXPECT_EQ(dbRead(link_, f_, 1, r.data()), KV_INVALID_ARGUMENT);
    ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK);
    EXPECT_EQ(dbExists(link_, f_, 0, r.data()), KV_OK);
    EXPECT_EQ(dbDelete(link_, f_, r.data()), KV_OK);
    EXPECT_EQ(dbExists(link_, f_, 0, r.data()), KV_NOT_FOUND);
}

TEST_F(RecordsTest, InsertAndUpdateStampTheAuditFields) {
    KvLink other = openLink("JANE");
    KvFile g = open(billTable(), other);
    Rec r = bill("FB1", "x");
    std::time_t t0 = std::time(nullptr);
    ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK);
    std::tm tm{};
    localtime_r(&t0, &tm);
    char today[16];
    std::strftime(today, sizeof today, "%Y%m%d", &tm);
    EXPECT_EQ(r.raw("AUDTUSER"), "ADMIN   ");
    EXPECT_EQ(r.raw("AUDTORG"), "SAMLTD");
    EXPECT_EQ(r.get("AUDTDATE"), today);
    const long hhmmss = std::stol(r.get("AUDTTIME")) / 100;
    EXPECT_NEAR(hhmmss % 100 + hhmmss / 100 % 100 * 60 + hhmmss / 10000 * 3600,
                tm.tm_sec + tm.tm_min * 60 + tm.tm_hour * 3600, 2);
    EXPECT_EQ(read(link_, f_, "FB1").bytes, r.bytes);
    Rec o = read(other, g, "FB1");
    o.set("DESC", "y");
    ASSERT_EQ(dbUpdate(other, g, o.data()), KV_OK);
    EXPECT_EQ(o.raw("AUDTUSER"), "JANE    ");
    EXPECT_EQ(read(link_, f_, "FB1").get("AUDTUSER"), "JANE");
}

class TwoSessionsTest : public RecordsTest {
protected:
    void SetUp() override {
        RecordsTest::SetUp();
        if (IsSkipped() || HasFatalFailure()) return;  // no server for this backend
        other_ = openLink("JANE");
        g_ = open(billTable(), other_);
        Rec r = bill("FB1", "original", "5");
        ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK);
    }
    KvLink other_ = 0;
    KvFile g_ = 0;
};

TEST_F(TwoSessionsTest, ChangeByAnotherSessionIsFoundAndMerged) {
    Rec mine = read(link_, f_, "FB1");
    Rec theirs = read(other_, g_, "FB1");
    theirs.set("QTY", "7");
    ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK);

    mine.set("DESC", "mine");
    EXPECT_EQ(dbUpdate(link_, f_, mine.data()), KV_CHANGED_BY_OTHER);
    EXPECT_EQ(errorText(), "The record with key FB1 in LXFBC was changed by another session since you read it.");
    EXPECT_EQ(read(other_, g_, "FB1").get("DESC"), "original");  // nothing written

    ASSERT_EQ(dbReconcile(link_, f_, -1, mine.data()), KV_OK) << errorText();
    EXPECT_EQ(mine.get("DESC"), "mine");     // only this session changed it
    EXPECT_EQ(mine.get("QTY"), "7.0000");    // only the other session changed it
    ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_OK) << errorText();
    Rec stored = read(other_, g_, "FB1");
    EXPECT_EQ(stored.get("DESC"), "mine");
    EXPECT_EQ(stored.get("QTY"), "7.0000");
}

// However this session came to know a record (it read it, inserted it, or
// a browse handed it out, as the browse's last row or before the browse
// ended), a change the other session made since to another field is found
// (122) and merged: neither change is lost.
TEST_F(TwoSessionsTest, AChangeByAnotherSessionIsMergedHoweverTheRecordWasKnown) {
    enum How { Read, Inserted, BrowsedLast, BrowseEnded };
    const struct {
        How how;
        const char* key;
    } cases[] = {{Read, "FB11"}, {Inserted, "FB12"}, {BrowsedLast, "FB13"}, {BrowseEnded, "FB14"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        Rec mine = bill(c.key, "original", "5");
        if (c.how == Inserted) {
            ASSERT_EQ(dbInsert(link_, f_, mine.data()), KV_OK) << errorText();
        } else {
            Rec r = bill(c.key, "original", "5");
            ASSERT_EQ(dbInsert(other_, g_, r.data()), KV_OK) << errorText(other_);
            if (c.how == Read) {
                mine = read(link_, f_, c.key);
            } else {
                ASSERT_EQ(dbBrowseStart(link_, f_, 0, mine.data(), 0, 0, nullptr), KV_OK) << errorText();
                ASSERT_EQ(mine.get("FREIGHTNO"), c.key);
                if (c.how == BrowseEnded) {
                    ASSERT_EQ(dbBrowseEnd(link_, f_), KV_OK);
                }
            }
        }
        Rec theirs = read(other_, g_, c.key);
        theirs.set("QTY", "7");
        ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK) << errorText(other_);

        mine.set("DESC", "mine");
        ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_CHANGED_BY_OTHER);
        ASSERT_EQ(dbReconcile(link_, f_, -1, mine.data()), KV_OK) << errorText();
        ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_OK) << errorText();
        Rec stored = read(other_, g_, c.key);
        EXPECT_EQ(stored.get("DESC"), "mine");
        EXPECT_EQ(stored.get("QTY"), "7.0000");
        dbBrowseEnd(link_, f_);
    }
}

// A row a browse handed out before the one it stands on is still checked:
// the other session's change is found and never overwritten, whether the
// merge can still be made (123 asks to read the record again).
TEST_F(TwoSessionsTest, ARowTheBrowseHasPassedIsStillChecked) {
    for (const char* key : {"FB21", "FB22"}) {
        Rec r = bill(key, "original", "5");
        ASSERT_EQ(dbInsert(other_, g_, r.data()), KV_OK) << errorText(other_);
    }
    Rec mine = bill("FB21");
    ASSERT_EQ(dbBrowseStart(link_, f_, 0, mine.data(), 0, 0, nullptr), KV_OK) << errorText();
    Rec next = mine;
    ASSERT_EQ(dbBrowseNext(link_, f_, next.data()), KV_OK) << errorText();
    ASSERT_EQ(next.get("FREIGHTNO"), "FB22");
    Rec theirs = read(other_, g_, "FB21");
    theirs.set("QTY", "7");
    ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK) << errorText(other_);

    mine.set("DESC", "mine");
    ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_CHANGED_BY_OTHER);
    const KvStatus merged = dbReconcile(link_, f_, -1, mine.data());
    ASSERT_TRUE(merged == KV_OK || merged == KV_RECONCILE_CONFLICT) << merged;
    if (merged == KV_OK) {
        ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_OK) << errorText();
    }
    EXPECT_EQ(read(other_, g_, "FB21").get("QTY"), "7.0000");
}

// The link's own write makes the copies its browses handed out current: once
// the link's memory has let the write go (its slot taken by later reads), an
// update of the record is not mistaken for a change by another session,
// whether the browse stands on the record or has passed it; another
// session's later change is still found.
TEST_F(TwoSessionsTest, OwnWriteIsNotTakenForAnotherSessionsOnceForgotten) {
    for (const char* key : {"FB31", "FB32"}) {
        Rec r = bill(key, "original", "5");
        ASSERT_EQ(dbInsert(other_, g_, r.data()), KV_OK) << errorText(other_);
    }
    const auto forget = [&] {
        return withLink(link_, [](Link& l) {
            l.memory().clear();
            return KV_OK;
        });
    };
    for (const bool passed : {false, true}) {
        SCOPED_TRACE(passed ? "browse passed the record" : "browse stands on the record");
        Rec held = bill("FB31");
        ASSERT_EQ(dbBrowseStart(link_, f_, 0, held.data(), 0, 0, nullptr), KV_OK) << errorText();
        ASSERT_EQ(held.get("FREIGHTNO"), "FB31");
        if (passed) {
            Rec next = held;
            ASSERT_EQ(dbBrowseNext(link_, f_, next.data()), KV_OK) << errorText();
        }
        // The link changes the record through another handle of the same table.
        KvFile h = open(billTable(), link_);
        Rec mine = read(link_, h, "FB31");
        mine.set("DESC", passed ? "second" : "first");
        ASSERT_EQ(dbUpdate(link_, h, mine.data()), KV_OK) << errorText();
        ASSERT_EQ(forget(), KV_OK);
        mine.set("QTY", passed ? "8" : "6");
        EXPECT_EQ(dbUpdate(link_, h, mine.data()), KV_OK) << errorText();

        // Still checked against another session.
        ASSERT_EQ(forget(), KV_OK);
        Rec theirs = read(other_, g_, "FB31");
        theirs.set("DESC", "theirs");
        ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK) << errorText(other_);
        mine.set("QTY", "9");
        EXPECT_EQ(dbUpdate(link_, h, mine.data()), KV_CHANGED_BY_OTHER);
        EXPECT_EQ(read(other_, g_, "FB31").get("DESC"), "theirs");
        dbBrowseEnd(link_, f_);
        dbCloseTable(link_, h);
    }
}

TEST_F(TwoSessionsTest, BothChangingOneFieldDifferentlyIsAConflict) {
    Rec mine = read(link_, f_, "FB1");
    Rec theirs = read(other_, g_, "FB1");
    theirs.set("QTY", "7");
    ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK);
    mine.set("QTY", "8");
    ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_CHANGED_BY_OTHER);
    const Rec before = mine;
    EXPECT_EQ(dbReconcile(link_, f_, 0, mine.data()), KV_RECONCILE_CONFLICT);
    EXPECT_NE(errorText().find("field QTY"), std::string::npos) << errorText();
    EXPECT_EQ(mine.bytes, before.bytes);
    EXPECT_EQ(read(other_, g_, "FB1").get("QTY"), "7.0000");
}

TEST_F(TwoSessionsTest, BothChangingOneFieldAlikeMerges) {
    Rec mine = read(link_, f_, "FB1");
    Rec theirs = read(other_, g_, "FB1");
    theirs.set("QTY", "7");
    ASSERT_EQ(dbUpdate(other_, g_, theirs.data()), KV_OK);
    mine.set("QTY", "7.0000");
    ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_CHANGED_BY_OTHER);
    EXPECT_EQ(dbReconcile(link_, f_, 0, mine.data()), KV_OK) << errorText();
    EXPECT_EQ(dbUpdate(link_, f_, mine.data()), KV_OK);
}

TEST_F(TwoSessionsTest, OwnSuccessiveUpdatesAndDeletesByOthers) {
    Rec mine = read(link_, f_, "FB1");
    for (const char* d : {"a", "b", "c"}) {
        mine.set("DESC", d);
        ASSERT_EQ(dbUpdate(link_, f_, mine.data()), KV_OK) << errorText();
    }
    Rec theirs = read(other_, g_, "FB1");
    EXPECT_EQ(theirs.get("DESC"), "c");
    ASSERT_EQ(dbDelete(other_, g_, theirs.data()), KV_OK);
    mine.set("DESC", "d");
    EXPECT_EQ(dbUpdate(link_, f_, mine.data()), KV_NOT_FOUND);
    EXPECT_NE(errorText().find("another session deleted it"), std::string::npos);
}

TEST_F(TwoSessionsTest, SecondWriterWaitsForTheFirstToCommit) {
    int32_t level = 0;
    ASSERT_EQ(txBegin(link_, &level), KV_OK);
    Rec r = bill("FB2");
    ASSERT_EQ(dbInsert(link_, f_, r.data()), KV_OK);
    Rec o = bill("FB3");
    Rec same = bill("FB2");
    if (onPostgres()) {
        // Row locks: another record is written at once; the same key waits
        // for this transaction past the lock timeout and is told so.
        EXPECT_EQ(dbInsert(other_, g_, o.data()), KV_OK) << errorText(other_);
        EXPECT_EQ(dbInsert(other_, g_, same.data()), KV_LOCKED);
        EXPECT_NE(errorText(other_).find("FB2 in LXFBC is locked by another session; try again"),
                  std::string::npos)
            << errorText(other_);
        ASSERT_EQ(txCommit(link_, level), KV_OK);
        EXPECT_EQ(dbInsert(other_, g_, same.data()), KV_DUPLICATE_KEY);
        return;
    }
    // One write lock per file: the other link waits its busy timeout and is
    // then told to try again.
    EXPECT_EQ(dbInsert(other_, g_, o.data()), KV_LOCKED);
    EXPECT_NE(errorText(other_).find("try again"), std::string::npos);
    ASSERT_EQ(txCommit(link_, level), KV_OK);
    EXPECT_EQ(dbInsert(other_, g_, o.data()), KV_OK) << errorText(other_);
}

}  // namespace
}  // namespace kv::storage::test
