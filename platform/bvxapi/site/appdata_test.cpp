// Activation records: written through appData*, replaced per application,
// listed back.
#include "site/appdata.h"

#include <gtest/gtest.h>

#include <cstring>

#include "kestav/db.h"
#include "site/test_site.h"

namespace kv::site {
namespace {

// The module's activation record: code, "00", two dates, two words, six
// zero bytes, code again, version, a 16-bit zero (35 bytes).
std::vector<unsigned char> activationRecord(const char* app, const char* version) {
    // The record is 35 zero bytes with the code copied to offsets 0 and 28, "00" to offset 2 and
    // the version to offset 30. For "LX","55A" that gives bytes 0-1 "LX", 2-3 "00", 28-29 "LX",
    // 30-32 "55A", and zeros everywhere else.
    std::vector<unsigned char> r(35, 0);
    std::memcpy(r.data(), app, 2);
    std::memcpy(r.data() + 2, "00", 2);
    std::memcpy(r.data() + 28, app, 2);
    std::memcpy(r.data() + 30, version, 3);
    return r;
}

class AppData : public TempSite {
protected:
    void SetUp() override {
        TempSite::SetUp();
        // The date is set only while SetUp runs, yet the listings below expect 20240315 as the
        // written date, so the value must be taken at sign-on.
        ScopedEnv date("KESTAV_SESSION_DATE", "20240315");
        ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &session), KV_OK);
    }
    void TearDown() override {
        kvSignOff(session);
        TempSite::TearDown();
    }

    // The handle is closed even when the write fails. The write's status wins over the close's, so
    // a close error shows only after a successful write.
    KvStatus write(const std::vector<unsigned char>& record) {
        KvAppData* data = nullptr;
        KvStatus st = appDataOpen(session->companyLink, &data);
        if (st != KV_OK) return st;
        st = appDataWrite(data, record.data(), static_cast<int16_t>(record.size()));
        KvStatus closed = appDataClose(data);
        return st != KV_OK ? st : closed;
    }

    // Each activation becomes one "app level version date user" line in the order listActivations
    // answers.
    std::string listed() {
        std::vector<Activation> all;
        Outcome o = listActivations(session->companyLink, all);
        EXPECT_TRUE(o.ok()) << o.message;
        std::string out;
        for (const auto& a : all)
            out += a.app + " " + a.dataLevel + " " + a.version + " " +
                   std::to_string(a.dateWritten) + " " + a.writtenBy + "\n";
        return out;
    }

    KvSession* session = nullptr;
};

TEST_F(AppData, TableIsMadeOnFirstUseAndWritingAgainReplaces) {
    EXPECT_EQ(listed(), "");  // no table yet: no activations
    // The header names the table by its 8-byte blank-padded name; before any write, dbTableInfo
    // reports it missing.
    KvTableHeader header{{'K', 'V', 'A', 'P', 'P', 'S', ' ', ' '}, 0, 0, 0, 0, 0, {}};
    KvTableInfo info{};
    EXPECT_EQ(dbTableInfo(session->companyLink, &header, &info), KV_TABLE_MISSING);

    ASSERT_EQ(write(activationRecord("LX", "55A")), KV_OK);
    ASSERT_EQ(dbTableInfo(session->companyLink, &header, &info), KV_OK);
    EXPECT_STREQ(info.name, "KVAPPS");
    EXPECT_EQ(listed(), "LX 00 55A 20240315 ADMIN\n");

    // PO is written before LX is rewritten, yet LX lists first with only its new version 56B. A
    // second write for an application replaces its row, and rows come back by application code.
    ASSERT_EQ(write(activationRecord("PO", "61A")), KV_OK);
    ASSERT_EQ(write(activationRecord("LX", "56B")), KV_OK);
    EXPECT_EQ(listed(), "LX 00 56B 20240315 ADMIN\nPO 00 61A 20240315 ADMIN\n");
}

// Every refused write leaves the table without rows, so the final listing is empty.
TEST_F(AppData, ShortRecordsAndMissingHandlesAreRefused) {
    KvAppData* data = nullptr;
    ASSERT_EQ(appDataOpen(session->companyLink, &data), KV_OK);
    unsigned char shortRecord[11] = {'L', 'X'};
    EXPECT_EQ(appDataWrite(data, shortRecord, sizeof shortRecord), KV_INVALID_ARGUMENT);
    EXPECT_EQ(appDataWrite(data, nullptr, 35), KV_INVALID_ARGUMENT);
    EXPECT_EQ(appDataWrite(nullptr, shortRecord, 35), KV_INVALID_ARGUMENT);
    EXPECT_EQ(appDataClose(data), KV_OK);
    EXPECT_EQ(appDataOpen(session->companyLink, nullptr), KV_INVALID_ARGUMENT);
    // Link 9999 is not a valid link here. The failed open resets the handle to null, even though
    // it still held the pointer closed above.
    EXPECT_NE(appDataOpen(9999, &data), KV_OK);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(listed(), "");
}

}  // namespace
}  // namespace kv::site
