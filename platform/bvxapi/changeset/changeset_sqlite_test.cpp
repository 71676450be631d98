// Change sets over a real SQLite table: the fallback to the table, the merged
// browse, and posting inside a transaction, successful and failed.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "changeset/test_lines_table.h"
#include "kestav/changeset.h"
#include "kestav/db.h"
#include "storage/links.h"

namespace {

using kv::changeset::testing::line;
using kv::changeset::testing::render;
using kv::changeset::testing::Row;
namespace lines = kv::changeset::testing;

// Each test gets a fresh SQLite database in its own temporary directory, with a lines table
// created and opened there and a change set built over that open file.
class SqliteChangeSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the XXXXXX in place, so the buffer must be writable; dir_ takes the
        // name only after the call succeeds.
        char dir[] = "/tmp/kv-changeset-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(dir));
        dir_ = dir;
        kv::storage::LinkOwner owner;
        owner.user = "TESTER";
        owner.company = "SAMLTD";
        owner.homeCurrency = "CAD";
        // lastOpenError is streamed only when the open fails, to show why it was refused.
        ASSERT_EQ(KV_OK, kv::storage::openSqliteLink(dir_ + "/company.db", owner, &link_))
            << kv::storage::lastOpenError();
        ASSERT_EQ(KV_OK, dbCreateTable(link_, &lines::kLinesHeader, lines::kLinesFields,
                                       lines::kLinesKeys));
        ASSERT_EQ(KV_OK, dbOpenTable(link_, &lines::kLinesHeader, 0, &file_));
        // csCreate builds its table source from link_ and file_, so the set reads and writes the
        // same open file that seed fills through dbInsert.
        ASSERT_EQ(KV_OK, csCreate(link_, file_, &lines::kLinesHeader, lines::kLinesFields,
                                  lines::kLinesKeys, &set_));
    }

    void TearDown() override {
        // csRelease accepts null, so teardown still runs when SetUp stopped before csCreate.
        csRelease(set_);
        // link_ stays 0 when the open failed, and then there is no table or link to close.
        if (link_ != 0) {
            dbCloseTable(link_, file_);
            kv::storage::closeLink(link_);
        }
        // The database can leave write-ahead log and shared-memory files beside it; all of them
        // must be removed before rmdir can delete the directory, which it does only when the
        // directory is empty.
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::remove((dir_ + "/company.db" + suffix).c_str());
        }
        rmdir(dir_.c_str());
    }

    // Writes straight to the table and bypasses the change set, so seeded rows are what the set
    // must fall back to.
    void seed(std::initializer_list<Row> rows) {
        for (Row r : rows) ASSERT_EQ(KV_OK, dbInsert(link_, file_, r.data())) << render(r.data());
    }

    // start serves as both the start key and the buffer that each found record is copied into; the
    // first status other than KV_OK ends the loop and must be KV_END_OF_RANGE.
    std::string browse(Row start, int16_t prefix, int32_t flags) {
        std::string out;
        KvStatus s = csBrowseStart(set_, start.data(), prefix, flags, nullptr);
        for (; s == KV_OK; s = csNext(set_, start.data())) out += (out.empty() ? "" : "; ") + render(start.data());
        EXPECT_EQ(KV_END_OF_RANGE, s) << out;
        return out;
    }

    std::string listing() const {
        std::string out;
        // The visitor's kind indexes " IUD", so kind 1 prints I, 2 prints U and 3 prints D;
        // returning KV_OK lets the listing continue.
        csList(set_, [](void* user, int32_t kind, const void* record) -> KvStatus {
            auto* text = static_cast<std::string*>(user);
            *text += std::string(text->empty() ? "" : "; ") + " IUD"[kind] + " " + render(record);
            return KV_OK;
        }, &out);
        return out;
    }

    // The table's own records in key-0 order, read past the change set.
    std::string tableText() {
        std::string out;
        Row r = line("", "", 0);
        // Browses key 0 with no prefix segments, starting from a line with empty bill and part;
        // dbBrowseEnd closes the table browse once the loop has ended.
        KvStatus s = dbBrowseStart(link_, file_, 0, r.data(), 0, 0, nullptr);
        for (; s == KV_OK; s = dbBrowseNext(link_, file_, r.data())) out += (out.empty() ? "" : "; ") + render(r.data());
        EXPECT_EQ(KV_END_OF_RANGE, s);
        dbBrowseEnd(link_, file_);
        return out;
    }

    std::string dir_;
    KvLink link_ = 0;
    KvFile file_ = 0;
    KvChangeSet* set_ = nullptr;
};

TEST_F(SqliteChangeSetTest, ReadsAndBrowsesMergePendingChangesWithTheTable) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 3, "C"), line("B1", "P1", 5, "E"),
          line("B1", "P1", 10, "J"), line("B1", "P2", 1, "A"), line("B2", "P1", 1, "A")});
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 2, "B").data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 9, "I").data()));
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 3).data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 5, "E", 1250).data()));
    EXPECT_EQ(KV_DUPLICATE_KEY, csInsert(set_, line("B1", "P1", 10, "K").data()));
    EXPECT_EQ(KV_DUPLICATE_KEY, csInsert(set_, line("B1", "P1", 11, "A").data()));  // key 1

    Row r = line("B1", "P1", 1);
    EXPECT_EQ(KV_OK, csRead(set_, 0, r.data()));
    EXPECT_EQ("B1/P1/1 A 0.00", render(r.data()));
    r = line("B1", "P1", 3);
    EXPECT_EQ(KV_NOT_FOUND, csRead(set_, 0, r.data()));
    EXPECT_EQ(KV_OK, csExists(set_, 0, line("B1", "P1", 2).data()));
    EXPECT_EQ(KV_NOT_FOUND, csExists(set_, 1, line("B1", "P1", 0, "C").data()));

    // Line numbers are decimals: 10 sorts after 9, both in the set and in the table.
    const std::string forward = "B1/P1/1 A 0.00; B1/P1/2 B 0.00; B1/P1/5 E 12.50; "
                                "B1/P1/9 I 0.00; B1/P1/10 J 0.00";
    EXPECT_EQ(forward, browse(line("B1", "P1", 0), 2, 0));
    EXPECT_EQ("B1/P1/10 J 0.00; B1/P1/9 I 0.00; B1/P1/5 E 12.50; B1/P1/2 B 0.00; B1/P1/1 A 0.00",
              browse(line("B1", "P1", 99), 2, KV_BROWSE_BACKWARD));
    EXPECT_EQ("B1/P1/9 I 0.00; B1/P1/10 J 0.00", browse(line("B1", "P1", 5), 2, KV_BROWSE_AFTER));

    // Ordered by item under a fixed bill: the other bill's item A stays out.
    ASSERT_EQ(KV_OK, csFixSegments(set_, 1));
    ASSERT_EQ(KV_OK, csSetOption(set_, KV_CS_OPTION_ORDER, 1));
    EXPECT_EQ("B1/P1/1 A 0.00; B1/P2/1 A 0.00; B1/P1/2 B 0.00; B1/P1/5 E 12.50; "
              "B1/P1/9 I 0.00; B1/P1/10 J 0.00",
              browse(line("B1", "", 0, ""), 0, 0));
}

TEST_F(SqliteChangeSetTest, PostInsideATransactionWritesEveryEntry) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B")});
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 1).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 3, "A").data()));  // the deleted line's item
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 2, "B", 775, "checked").data()));

    int32_t tx = 0;
    ASSERT_EQ(KV_OK, txBegin(link_, &tx));
    // The post runs inside the caller's transaction; the set is already empty once csPost returns
    // KV_OK, before the commit.
    ASSERT_EQ(KV_OK, csPost(set_));
    ASSERT_EQ(KV_OK, txCommit(link_, tx));
    EXPECT_EQ(0, csHasChanges(set_));
    EXPECT_EQ("B1/P1/2 B 7.75:checked; B1/P1/3 A 0.00", tableText());
    // With nothing pending, the set's browse reads only the table, so it matches the table text.
    EXPECT_EQ("B1/P1/2 B 7.75:checked; B1/P1/3 A 0.00", browse(line("B1", "P1", 0), 2, 0));
}

TEST_F(SqliteChangeSetTest, FailedPostLeavesSetAndTableAsTheyWere) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B")});
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 1).data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 2, "B", 100).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 3, "C").data()));
    // Someone stores line 3 in the meantime: the pending insert now collides.
    seed({line("B1", "P1", 3, "Z")});
    const std::string pending = listing();
    const std::string stored = tableText();

    int32_t tx = 0;
    ASSERT_EQ(KV_OK, txBegin(link_, &tx));
    // The collision surfaces as the post's status; the rollback undoes the writes made before it,
    // which is why the table still matches the snapshot.
    EXPECT_EQ(KV_DUPLICATE_KEY, csPost(set_));
    ASSERT_EQ(KV_OK, txRollback(link_, tx));

    EXPECT_EQ(pending, listing());
    EXPECT_EQ(stored, tableText());
    KvDbError error{};
    ASSERT_EQ(KV_OK, csLastError(set_, &error));
    EXPECT_EQ(KV_DUPLICATE_KEY, error.status);
    EXPECT_NE(std::string::npos, std::string(error.text).find("LXCST")) << error.text;

    // Once the collision is gone the same set posts.
    ASSERT_EQ(KV_OK, dbDelete(link_, file_, line("B1", "P1", 3).data()));
    ASSERT_EQ(KV_OK, txBegin(link_, &tx));
    ASSERT_EQ(KV_OK, csPost(set_));
    ASSERT_EQ(KV_OK, txCommit(link_, tx));
    EXPECT_EQ("B1/P1/2 B 1.00; B1/P1/3 C 0.00", tableText());
}

}  // namespace
