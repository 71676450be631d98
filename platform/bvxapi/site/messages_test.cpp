// Module strings, raised messages and the session's error list, read from
// the shipped resources (KESTAV_RESOURCES points at resources/).
#include <gtest/gtest.h>

#include <cstring>

#include "kestav/db.h"
#include "kestav/session.h"
#include "site/test_site.h"

namespace kv::site {
namespace {

class Messages : public TempSite {
protected:
    void SetUp() override {
        TempSite::SetUp();
        // Every test signs on to SAMLTD as ADMIN on a fresh temporary site and signs off in
        // TearDown.
        ASSERT_EQ(kvSignOn(dir.c_str(), "SAMLTD", "ADMIN", nullptr, &session), KV_OK);
    }
    void TearDown() override {
        kvSignOff(session);
        TempSite::TearDown();
    }

    // The whole error list rendered as "source number severity: text" lines.
    std::string errors() const {
        std::string out;
        for (int32_t i = 0; i < kvErrorCount(session); ++i) {
            int32_t number = 0;
            int16_t severity = 0;
            // These buffers are large enough for the expected texts, so no line below is cut.
            char text[512], source[8];
            EXPECT_EQ(kvErrorAt(session, i, &number, &severity, text, sizeof text, source,
                                sizeof source),
                      KV_OK);
            out += std::string(source) + " " + std::to_string(number) + " " +
                   std::to_string(severity) + ": " + text + "\n";
        }
        return out;
    }

    KvSession* session = nullptr;
};

TEST_F(Messages, ModuleStringsAreCutToTheBufferAndAnswerTheirLength) {
    char buf[64];
    // The answer is the number of bytes copied. A 5-byte buffer holds "read" and its NUL, an
    // unknown number answers 0 and leaves an empty buffer, and a zero size answers 0.
    EXPECT_EQ(moduleString(session, "LX", 31034, buf, sizeof buf), 12);
    EXPECT_STREQ(buf, "read records");
    EXPECT_EQ(moduleString(session, "LX", 31034, buf, 5), 4);
    EXPECT_STREQ(buf, "read");
    EXPECT_EQ(moduleString(session, "LX", 99999, buf, sizeof buf), 0);
    EXPECT_STREQ(buf, "");
    // A null session falls back to the default language.
    EXPECT_EQ(moduleString(nullptr, "LX", 31035, buf, sizeof buf), 14);  // ENG without session
    EXPECT_EQ(moduleString(session, "LX", 31035, buf, 0), 0);
}

TEST_F(Messages, RaiseMessageFillsArgumentsFromStringsAndTexts) {
    const char* view = "Freight bill lines";
    // Each argument is 0 for none, a string number below 65536 looked up in LX's strings, or a
    // text pointer at or above it.
    raiseMessage(session, "LX", 31008, reinterpret_cast<uintptr_t>(view), 31035, 0);
    raiseMessage(session, "LX", 31015, reinterpret_cast<uintptr_t>(view), 31023,
                 reinterpret_cast<uintptr_t>("LX0301"));
    raiseMessage(session, "LX", 31006, reinterpret_cast<uintptr_t>(view),
                 reinterpret_cast<uintptr_t>("Vendor"), 0);
    // Message 31999 has no text, so the entry lists its non-empty argument texts instead.
    raiseMessage(session, "LX", 31999, reinterpret_cast<uintptr_t>(view), 31034, 0);
    // 64999 is below 65536, so it is treated as a string number. Since no such string exists, it
    // is rendered as "(string LX 64999)".
    raiseMessage(session, "LX", 31008, reinterpret_cast<uintptr_t>(view), 64999, 0);
    // Severity 3 is what raiseMessage stores for every entry, and the source is the application
    // passed in.
    EXPECT_EQ(errors(),
              "LX 31008 3: You have no right to insert records in Freight bill lines. Ask your "
              "system administrator for the right.\n"
              "LX 31015 3: Freight bill lines cannot be joined to the composed view LX0301: their "
              "key fields do not match. Open the views in their usual pairs.\n"
              "LX 31006 3: The value of Vendor in Freight bill lines is not one of its allowed "
              "values. Choose a value from the list.\n"
              "LX 31999 3: Message LX 31999 (Freight bill lines, read records)\n"
              "LX 31008 3: You have no right to (string LX 64999) in Freight bill lines. Ask your "
              "system administrator for the right.\n");
}

TEST_F(Messages, RaiseErrorWordsPlatformAndDatabaseFailures) {
    KvDbError record{};
    record.size = sizeof record;
    record.category = 2;
    record.code = 1555;
    record.status = KV_DUPLICATE_KEY;
    std::strcpy(record.text, "A record with key FB1001 already exists in LXFBC.");
    // The view is named by its name string; without one, generically.
    EXPECT_EQ(raiseError(session, "LX", 61, 2, 1555, KV_DUPLICATE_KEY, &record), KV_DUPLICATE_KEY);
    // Category 0 picks message 114 from the code. String 64998 is missing, so the view is "The LX
    // view", and with no record the detail is "status 114".
    EXPECT_EQ(raiseError(session, "LX", 64998, 0, 114, KV_TX_TOO_DEEP, nullptr), KV_TX_TOO_DEEP);
    // No platform message 4242 exists, so message 100 is used with %3 "1/10". raiseError always
    // returns the status it was given.
    EXPECT_EQ(raiseError(session, "LX", 31020, 1, 10, 4242, nullptr), 4242);
    EXPECT_EQ(errors(),
              "KV 104 3: Freight bill: A record with key FB1001 already exists in LXFBC. Enter a "
              "different key.\n"
              "KV 114 3: The LX view opened more than 10 nested transactions (status 114). Finish "
              "or cancel the work in progress, then try again.\n"
              "KV 100 3: open the view could not complete the request (status 4242). Try again; "
              "if it keeps failing, give your administrator the error code 1/10.\n");
}

TEST_F(Messages, ErrorListAddsClearsAndCutsTexts) {
    kvErrorAdd(session, KV_SEVERITY_WARNING, 7, "first warning", "LX");
    kvErrorAdd(session, KV_SEVERITY_INFO, 8, nullptr, nullptr);
    EXPECT_EQ(kvErrorCount(session), 2);
    // A 6-byte buffer keeps "first" plus NUL, and a 2-byte buffer keeps "L".
    char text[6], source[2];
    int32_t number = 0;
    int16_t severity = 0;
    ASSERT_EQ(kvErrorAt(session, 0, &number, &severity, text, sizeof text, source, sizeof source),
              KV_OK);
    EXPECT_EQ(number, 7);
    EXPECT_EQ(severity, KV_SEVERITY_WARNING);
    EXPECT_STREQ(text, "first");
    EXPECT_STREQ(source, "L");
    // With two entries, the valid indexes are 0 and 1. The -1 call below also shows that all-null
    // outputs are accepted.
    EXPECT_EQ(kvErrorAt(session, 2, &number, &severity, text, sizeof text, source, sizeof source),
              KV_NOT_FOUND);
    EXPECT_EQ(kvErrorAt(session, -1, nullptr, nullptr, nullptr, 0, nullptr, 0), KV_NOT_FOUND);
    kvErrorClear(session);
    EXPECT_EQ(kvErrorCount(session), 0);
    EXPECT_EQ(kvErrorCount(nullptr), 0);
    // Without a session there is no list to add to, so the call does nothing.
    kvErrorAdd(nullptr, KV_SEVERITY_ERROR, 1, "ignored", "LX");  // no session: nothing to do
}

}  // namespace
}  // namespace kv::site
