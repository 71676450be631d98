// Change sets over an in-memory table: reads and browses that merge pending
// changes with the table, fixed segments, re-sorting, the folding of
// successive changes, posting and its failure, and refusals.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "changeset/change_set.h"
#include "changeset/test_lines_table.h"
#include "changeset/test_memory_table.h"
#include "kestav/changeset.h"

namespace kv::changeset {
namespace {

using testing::line;
using testing::render;
using testing::Row;

// A change set over a MemoryTable; the fixture keeps a raw pointer to the table so tests can seed
// rows and inject write failures directly.
class ChangeSetTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        // The fixture builds its own layout, used only by tableText's key-0 sort; createChangeSet
        // builds the set's layout from the same header, fields and keys.
        ASSERT_TRUE(RecordLayout::build(&testing::kLinesHeader, testing::kLinesFields,
                                        testing::kLinesKeys, &layout_, &why))
            << why;
        auto table = std::make_unique<testing::MemoryTable>(layout_);
        // The pointer must be taken before the move; afterwards the set owns the table, and table_
        // stays valid only until csRelease in TearDown.
        table_ = table.get();
        ASSERT_EQ(KV_OK, createChangeSet(&testing::kLinesHeader, testing::kLinesFields,
                                         testing::kLinesKeys, std::move(table), &set_));
    }
    void TearDown() override { csRelease(set_); }

    // Replaces the table's rows wholesale, bypassing the set and its duplicate checks.
    void seed(std::vector<Row> rows) { table_->rows = std::move(rows); }

    // Every record of a browse, "; "-separated; the browse must end with 121.
    std::string browse(Row start, int16_t prefix, int32_t flags) {
        std::string out;
        KvStatus s = csBrowseStart(set_, start.data(), prefix, flags, nullptr);
        for (; s == KV_OK; s = csNext(set_, start.data())) out += (out.empty() ? "" : "; ") + render(start.data());
        EXPECT_EQ(KV_END_OF_RANGE, s) << out;
        return out;
    }

    // The pending entries as csList reports them: "I ...; U ...; D ...".
    std::string listing() const {
        std::string out;
        // kind indexes " IUD" as the letter of each entry: 1 is I, 2 is U and 3 is D.
        csList(set_, [](void* user, int32_t kind, const void* record) -> KvStatus {
            auto* text = static_cast<std::string*>(user);
            *text += std::string(text->empty() ? "" : "; ") + " IUD"[kind] + " " + render(record);
            return KV_OK;
        }, &out);
        return out;
    }

    // The table's records in key-0 order.
    std::string tableText() const {
        // Sorts a copy, so the table's own row order is untouched; compareKey(0, a, b) < 0 gives
        // ascending key-0 order.
        std::vector<Row> rows = table_->rows;
        std::sort(rows.begin(), rows.end(), [this](const Row& a, const Row& b) {
            return layout_.compareKey(0, a.data(), b.data()) < 0;
        });
        std::string out;
        for (const Row& r : rows) out += (out.empty() ? "" : "; ") + render(r.data());
        return out;
    }

    RecordLayout layout_;
    testing::MemoryTable* table_ = nullptr;
    KvChangeSet* set_ = nullptr;
};

TEST_F(ChangeSetTest, ReadAndExistsSeePendingChangesBeforeTheTable) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B"), line("B1", "P1", 3, "C")});
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 2, "B2", 500).data()));
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 3).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 4, "D").data()));

    // Each probe goes through both csRead and csExists with the same expected status, and csStatus
    // must report that status afterwards, so reads that find nothing are recorded too.
    struct Case {
        int16_t key;
        Row probe;
        KvStatus status;
        std::string found;
    } cases[] = {
        {0, line("B1", "P1", 1), KV_OK, "B1/P1/1 A 0.00"},          // table only
        {0, line("B1", "P1", 2), KV_OK, "B1/P1/2 B2 5.00"},         // pending update
        {0, line("B1", "P1", 3), KV_NOT_FOUND, ""},                 // pending delete hides it
        {0, line("B1", "P1", 4), KV_OK, "B1/P1/4 D 0.00"},          // pending insert
        {0, line("B1", "P1", 5), KV_NOT_FOUND, ""},                 // nowhere
        {1, line("B1", "P1", 0, "A"), KV_OK, "B1/P1/1 A 0.00"},     // by key 1, table
        {1, line("B1", "P1", 0, "B"), KV_NOT_FOUND, ""},            // old key-1 value of an update
        {1, line("B1", "P1", 0, "B2"), KV_OK, "B1/P1/2 B2 5.00"},   // its new value
        {1, line("B1", "P1", 0, "C"), KV_NOT_FOUND, ""},            // deleted, found by key 1
        {1, line("B1", "P1", 0, "D"), KV_OK, "B1/P1/4 D 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(render(c.probe.data()) + " by key " + std::to_string(c.key));
        // csRead overwrites its buffer with the found record, so it reads into a copy and c.probe
        // stays intact for csExists.
        Row record = c.probe;
        EXPECT_EQ(c.status, csRead(set_, c.key, record.data()));
        if (c.status == KV_OK) {
            EXPECT_EQ(c.found, render(record.data()));
        }
        EXPECT_EQ(c.status, csExists(set_, c.key, c.probe.data()));
        EXPECT_EQ(c.status, csStatus(set_));
    }
}

TEST_F(ChangeSetTest, BrowseMergesPendingAndTableRecordsInKeyOrder) {
    seed({line("B0", "P1", 1), line("B1", "P1", 1), line("B1", "P1", 3), line("B1", "P1", 5),
          line("B1", "P1", 7), line("B1", "P2", 1)});
    for (int n : {2, 6, 8}) ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", n, "N" + std::to_string(n)).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B2", "P1", 1, "X").data()));
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 3).data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 5, "U", 150).data()));

    const std::string all =
        "B1/P1/1  0.00; B1/P1/2 N2 0.00; B1/P1/5 U 1.50; B1/P1/6 N6 0.00; B1/P1/7  0.00; B1/P1/8 N8 0.00";
    struct Case {
        Row start;
        int16_t prefix;
        int32_t flags;
        std::string expected;
    } cases[] = {
        {line("B1", "P1", 0), 2, 0, all},
        {line("B1", "P1", 99), 2, KV_BROWSE_BACKWARD,
         "B1/P1/8 N8 0.00; B1/P1/7  0.00; B1/P1/6 N6 0.00; B1/P1/5 U 1.50; B1/P1/2 N2 0.00; B1/P1/1  0.00"},
        {line("B1", "P1", 5), 2, 0, "B1/P1/5 U 1.50; B1/P1/6 N6 0.00; B1/P1/7  0.00; B1/P1/8 N8 0.00"},
        {line("B1", "P1", 5), 2, KV_BROWSE_AFTER, "B1/P1/6 N6 0.00; B1/P1/7  0.00; B1/P1/8 N8 0.00"},
        {line("B1", "P1", 6), 2, KV_BROWSE_BACKWARD | KV_BROWSE_AFTER,
         "B1/P1/5 U 1.50; B1/P1/2 N2 0.00; B1/P1/1  0.00"},
        {line("B1", "P1", 3), 2, KV_BROWSE_BACKWARD, "B1/P1/2 N2 0.00; B1/P1/1  0.00"},
        {line("B1", "P1", 8), 2, KV_BROWSE_AFTER, ""},
        {line("B1", "P9", 0), 1, KV_BROWSE_BACKWARD,
         "B1/P2/1  0.00; B1/P1/8 N8 0.00; B1/P1/7  0.00; B1/P1/6 N6 0.00; B1/P1/5 U 1.50; "
         "B1/P1/2 N2 0.00; B1/P1/1  0.00"},
        {line("B0", "P1", 0), 0, 0, "B0/P1/1  0.00; " + all + "; B1/P2/1  0.00; B2/P1/1 X 0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("from " + render(c.start.data()) + ", prefix " + std::to_string(c.prefix) +
                     ", flags " + std::to_string(c.flags));
        // browse also checks the final status, so a case fails on a wrong text or on a stop other
        // than KV_END_OF_RANGE.
        EXPECT_EQ(c.expected, browse(c.start, c.prefix, c.flags));
    }
}

TEST_F(ChangeSetTest, FixedSegmentsKeepBrowsesUnderTheParentKey) {
    seed({line("B1", "P1", 1, "A"), line("B2", "P1", 1, "A"), line("B1", "P2", 1, "C")});
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 2, "B").data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B2", "P1", 2, "B").data()));
    // One fixed segment bounds every browse to the start record's bill, even with a prefix of 0.
    ASSERT_EQ(KV_OK, csFixSegments(set_, 1));

    // B2 records follow in key order but are left out.
    EXPECT_EQ("B1/P1/1 A 0.00; B1/P1/2 B 0.00; B1/P2/1 C 0.00", browse(line("B1", "", 0), 0, 0));
    // A start past every B1 part and line walks all of B1 in reverse and stops at its first
    // record.
    EXPECT_EQ("B1/P2/1 C 0.00; B1/P1/2 B 0.00; B1/P1/1 A 0.00",
              browse(line("B1", "ZZZZ", 99), 0, KV_BROWSE_BACKWARD));
    // Ordered by item, the bill is no longer a leading segment: it still bounds the browse.
    ASSERT_EQ(KV_OK, csSetOption(set_, KV_CS_OPTION_ORDER, 1));
    EXPECT_EQ("B1/P1/1 A 0.00; B1/P1/2 B 0.00; B1/P2/1 C 0.00", browse(line("B1", "", 0, ""), 0, 0));
    // Backward from a high item within B2 returns only B2 lines, in descending item order.
    EXPECT_EQ("B2/P1/2 B 0.00; B2/P1/1 A 0.00",
              browse(line("B2", "", 0, "ZZZZZZ"), 0, KV_BROWSE_BACKWARD));

    // Back in key-0 order, two fixed segments bound browses to bill and part, so B1/P2 is
    // excluded.
    ASSERT_EQ(KV_OK, csSetOption(set_, KV_CS_OPTION_ORDER, 0));
    ASSERT_EQ(KV_OK, csFixSegments(set_, 2));
    EXPECT_EQ("B1/P1/1 A 0.00; B1/P1/2 B 0.00", browse(line("B1", "P1", 0), 0, 0));
    // With no fixed segments the bound is gone: the browse runs from B1/P2 to the end and crosses
    // into B2.
    ASSERT_EQ(KV_OK, csFixSegments(set_, 0));
    EXPECT_EQ("B1/P2/1 C 0.00; B2/P1/1 A 0.00; B2/P1/2 B 0.00", browse(line("B1", "P2", 0), 0, 0));
}

TEST_F(ChangeSetTest, ReorderingByKey1ResortsPendingEntries) {
    seed({line("B1", "P1", 1, "C"), line("B1", "P1", 2, "A")});
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 3, "B").data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 1, "Z").data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 4, "AA").data()));

    // Switching to key 1 re-sorts the pending entries by item: AA, then B, then Z.
    ASSERT_EQ(KV_OK, csSetOption(set_, KV_CS_OPTION_ORDER, 1));
    EXPECT_EQ("I B1/P1/4 AA 0.00; I B1/P1/3 B 0.00; U B1/P1/1 Z 0.00", listing());
    EXPECT_EQ("B1/P1/2 A 0.00; B1/P1/4 AA 0.00; B1/P1/3 B 0.00; B1/P1/1 Z 0.00",
              browse(line("", "", 0, ""), 0, 0));
    // An update that changes the order key moves the entry.
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 3, "ZZ").data()));
    EXPECT_EQ("I B1/P1/4 AA 0.00; U B1/P1/1 Z 0.00; I B1/P1/3 ZZ 0.00", listing());

    ASSERT_EQ(KV_OK, csSetOption(set_, KV_CS_OPTION_ORDER, 0));
    // Back in key-0 order, the listing goes by line number again.
    EXPECT_EQ("U B1/P1/1 Z 0.00; I B1/P1/3 ZZ 0.00; I B1/P1/4 AA 0.00", listing());
    EXPECT_EQ("B1/P1/1 Z 0.00; B1/P1/2 A 0.00; B1/P1/3 ZZ 0.00; B1/P1/4 AA 0.00",
              browse(line("B1", "P1", 0), 2, 0));
}

TEST_F(ChangeSetTest, SuccessiveChangesFoldIntoOneEntryPerRecord) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B")});
    enum Op { Insert, Update, Delete, Undo };
    // Each step makes one call and then checks its status and the full listing, so a refused step
    // must leave the pending entries exactly as they were.
    struct Step {
        Op op;
        Row record;
        KvStatus status;
        std::string listing;
    } steps[] = {
        {Insert, line("B1", "P1", 3, "C"), KV_OK, "I B1/P1/3 C 0.00"},
        {Update, line("B1", "P1", 3, "C", 200), KV_OK, "I B1/P1/3 C 2.00"},   // stays an insert
        {Insert, line("B1", "P1", 3, "K"), KV_DUPLICATE_KEY, "I B1/P1/3 C 2.00"},  // pending
        {Insert, line("B1", "P1", 1, "K"), KV_DUPLICATE_KEY, "I B1/P1/3 C 2.00"},  // in the table
        {Insert, line("B1", "P1", 4, "A"), KV_DUPLICATE_KEY, "I B1/P1/3 C 2.00"},  // key 1 in the table
        {Update, line("B1", "P1", 3, "B"), KV_DUPLICATE_KEY, "I B1/P1/3 C 2.00"},  // key 1 in the table
        {Delete, line("B1", "P1", 1), KV_OK, "D B1/P1/1 A 0.00; I B1/P1/3 C 2.00"},
        {Insert, line("B1", "P1", 4, "A"), KV_OK,                              // A is free now
         "D B1/P1/1 A 0.00; I B1/P1/3 C 2.00; I B1/P1/4 A 0.00"},
        {Delete, line("B1", "P1", 3), KV_OK, "D B1/P1/1 A 0.00; I B1/P1/4 A 0.00"},  // gone
        {Insert, line("B1", "P1", 1, "Q"), KV_OK, "U B1/P1/1 Q 0.00; I B1/P1/4 A 0.00"},
        {Undo, line("B1", "P1", 1), KV_OK, "D B1/P1/1 A 0.00; I B1/P1/4 A 0.00"},  // the delete is back
        {Update, line("B1", "P1", 1, "Q"), KV_NOT_FOUND, "D B1/P1/1 A 0.00; I B1/P1/4 A 0.00"},
        {Delete, line("B1", "P1", 1), KV_NOT_FOUND, "D B1/P1/1 A 0.00; I B1/P1/4 A 0.00"},
        {Update, line("B1", "P1", 2, "B", 900), KV_OK,
         "D B1/P1/1 A 0.00; U B1/P1/2 B 9.00; I B1/P1/4 A 0.00"},
        {Insert, line("B1", "P1", 5, "B"), KV_DUPLICATE_KEY,                   // key 1, pending
         "D B1/P1/1 A 0.00; U B1/P1/2 B 9.00; I B1/P1/4 A 0.00"},
        {Undo, line("B1", "P1", 2), KV_OK, "D B1/P1/1 A 0.00; U B1/P1/2 B 9.00; I B1/P1/4 A 0.00"},
        {Delete, line("B1", "P1", 2), KV_OK, "D B1/P1/1 A 0.00; D B1/P1/2 B 9.00; I B1/P1/4 A 0.00"},
        {Undo, line("B1", "P1", 4), KV_OK, "D B1/P1/1 A 0.00; D B1/P1/2 B 9.00"},
        {Undo, line("B1", "P1", 9), KV_OK, "D B1/P1/1 A 0.00; D B1/P1/2 B 9.00"},  // nothing to undo
        {Update, line("B1", "P1", 7), KV_NOT_FOUND, "D B1/P1/1 A 0.00; D B1/P1/2 B 9.00"},
        {Delete, line("B1", "P1", 7), KV_NOT_FOUND, "D B1/P1/1 A 0.00; D B1/P1/2 B 9.00"},
    };
    // The steps show the folding: an update of a pending insert stays an insert, a delete drops a
    // pending insert, an insert over a pending delete becomes an update, undoing that update
    // restores the delete, undo leaves a pending update alone, and a delete over a pending update
    // keeps the updated values.
    int n = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE("step " + std::to_string(++n) + ": " + render(step.record.data()));
        const void* r = step.record.data();
        // Any op other than Insert, Update or Delete falls through to csUndoInsert.
        KvStatus s = step.op == Insert   ? csInsert(set_, r)
                     : step.op == Update ? csUpdate(set_, r)
                     : step.op == Delete ? csDelete(set_, r)
                                         : csUndoInsert(set_, r);
        EXPECT_EQ(step.status, s);
        EXPECT_EQ(step.listing, listing());
        // Every refusal must also be recorded as the last error, with a non-empty text.
        if (s != KV_OK) {
            KvDbError error{};
            ASSERT_EQ(KV_OK, csLastError(set_, &error));
            EXPECT_EQ(s, error.status);
            EXPECT_NE('\0', error.text[0]);
        }
    }
    // No step posted, so the MemoryTable still holds exactly the seeded rows.
    EXPECT_EQ("B1/P1/1 A 0.00; B1/P1/2 B 0.00", tableText());  // nothing reached the table
}

TEST_F(ChangeSetTest, PostWritesEveryEntryAndEmptiesTheSet) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B"), line("B1", "P1", 3, "C")});
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 1).data()));
    // Takes the item the delete frees: posted before the delete it would collide.
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 0, "A").data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 2, "B", 300).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 5, "E").data()));
    // csHasChanges reports 1 while any entry is pending.
    ASSERT_EQ(1, csHasChanges(set_));

    ASSERT_EQ(KV_OK, csPost(set_));
    EXPECT_EQ(0, csHasChanges(set_));
    EXPECT_EQ("", listing());
    EXPECT_EQ("B1/P1/0 A 0.00; B1/P1/2 B 3.00; B1/P1/3 C 0.00; B1/P1/5 E 0.00", tableText());
    // After the post the set is empty, so the browse reads only the table and matches it.
    EXPECT_EQ("B1/P1/0 A 0.00; B1/P1/2 B 3.00; B1/P1/3 C 0.00; B1/P1/5 E 0.00",
              browse(line("B1", "P1", 0), 2, 0));
}

TEST_F(ChangeSetTest, FailedPostAnswersTheTableStatusAndKeepsTheSet) {
    seed({line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B")});
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 1).data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 2, "B", 100).data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 3, "C").data()));
    const std::string before = listing();

    table_->failAtWrite = 1;  // the update, after the delete went through
    // The injected write failure becomes the post's answer and the set's status, and its text
    // becomes the last error text.
    EXPECT_EQ(KV_DB_ERROR, csPost(set_));
    EXPECT_EQ(KV_DB_ERROR, csStatus(set_));
    KvDbError error{};
    ASSERT_EQ(KV_OK, csLastError(set_, &error));
    EXPECT_EQ(KV_DB_ERROR, error.status);
    EXPECT_STREQ("Injected write failure.", error.text);
    // The pending entries survive the failure unchanged, so the same set can post again.
    EXPECT_EQ(before, listing());

    // -1 turns the injected failure off.
    table_->failAtWrite = -1;
    table_->rows = {line("B1", "P1", 1, "A"), line("B1", "P1", 2, "B")};  // as a rollback leaves it
    // Reposting the same entries succeeds against the restored rows.
    ASSERT_EQ(KV_OK, csPost(set_));
    EXPECT_EQ("B1/P1/2 B 1.00; B1/P1/3 C 0.00", tableText());
}

TEST_F(ChangeSetTest, BrowseStaysInOrderWhenTheSetChangesBetweenSteps) {
    seed({line("B1", "P1", 1, "W"), line("B1", "P1", 3, "Y")});
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 2, "X").data()));
    ASSERT_EQ(KV_OK, csInsert(set_, line("B1", "P1", 4, "Z").data()));

    Row r = line("B1", "P1", 0);
    // The browse resumes from the key of the record it last returned, so a change made between
    // steps counts only if it lies after that key.
    ASSERT_EQ(KV_OK, csBrowseStart(set_, r.data(), 2, 0, nullptr));
    EXPECT_EQ("B1/P1/1 W 0.00", render(r.data()));
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 2, "X").data()));  // not yet reached: skipped
    ASSERT_EQ(KV_OK, csNext(set_, r.data()));
    EXPECT_EQ("B1/P1/3 Y 0.00", render(r.data()));
    ASSERT_EQ(KV_OK, csUpdate(set_, line("B1", "P1", 3, "Y", 700).data()));  // reached: not again
    ASSERT_EQ(KV_OK, csDelete(set_, line("B1", "P1", 1, "W").data()));          // behind the browse
    ASSERT_EQ(KV_OK, csNext(set_, r.data()));
    EXPECT_EQ("B1/P1/4 Z 0.00", render(r.data()));
    EXPECT_EQ(KV_END_OF_RANGE, csNext(set_, r.data()));
    EXPECT_EQ("B1/P1/4 Z 0.00", render(r.data()));  // the end leaves the record alone
}

TEST_F(ChangeSetTest, RefusalsAnswerStatusesWithTexts) {
    Row r = line("B1", "P1", 1);
    // Each call runs as the array is initialised, in listing order and against the same set, so no
    // refusal may disturb the calls that follow it.
    struct Case {
        const char* what;
        KvStatus status;
        KvStatus answered;
    } cases[] = {
        {"order beyond the keys", KV_INVALID_ARGUMENT, csSetOption(set_, KV_CS_OPTION_ORDER, 2)},
        {"negative order", KV_INVALID_ARGUMENT, csSetOption(set_, KV_CS_OPTION_ORDER, -1)},
        {"unknown option", KV_NOT_SUPPORTED, csSetOption(set_, 99, 0)},
        {"more fixed segments than key 0 has", KV_INVALID_ARGUMENT, csFixSegments(set_, 4)},
        {"prefix longer than the key", KV_INVALID_ARGUMENT, csBrowseStart(set_, r.data(), 4, 0, nullptr)},
        {"next without a browse", KV_END_OF_RANGE, csNext(set_, r.data())},
        {"read by a key the table lacks", KV_INVALID_ARGUMENT, csRead(set_, 2, r.data())},
        {"null record", KV_INVALID_ARGUMENT, csInsert(set_, nullptr)},
        {"null set", KV_BAD_HANDLE, csInsert(nullptr, r.data())},
        {"null set post", KV_BAD_HANDLE, csPost(nullptr)},
    };
    for (const Case& c : cases) EXPECT_EQ(c.status, c.answered) << c.what;
    // Three fixed segments, the whole of key 0, are accepted; only four were refused.
    EXPECT_EQ(KV_OK, csFixSegments(set_, 3));
    // A null set reports no changes rather than an error.
    EXPECT_EQ(0, csHasChanges(nullptr));

    // other starts as a non-null pointer, so the check below shows that a failed csCreate sets
    // *out to null; the pointer is only ever written, never read through.
    KvChangeSet* other = reinterpret_cast<KvChangeSet*>(&r);
    uint16_t badKeys[] = {0, 1, 9};  // a segment naming field 9 of 6
    EXPECT_EQ(KV_INVALID_ARGUMENT,
              csCreate(1, 1, &testing::kLinesHeader, testing::kLinesFields, badKeys, &other));
    EXPECT_EQ(nullptr, other);
}

}  // namespace
}  // namespace kv::changeset
