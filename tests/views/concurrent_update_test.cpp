// Two clerks change different fields of one freight bill at the same time,
// each in a session of their own: every change of each is kept.  An update
// that finds the record changed by the other is merged field by field and
// written again; no change may be refused or lost on either backend.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

constexpr int kRounds = 150;

TEST(ConcurrentUpdateTest, DifferentFieldsOfOneRecordAreMerged) {
    TempSite site;
    {
        View bill(site.session(), "LX0300");
        bill.put("FREIGHTNO", "FB1");
        ASSERT_EQ(0, bill.op(KV_OP_INSERT));
    }
    KvSession* sessions[2] = {site.signOn("ADMIN"), site.signOn("ADMIN")};
    const char* fields[2] = {"FRGHTVEND", "DUTYVEND"};
    int refused[2] = {0, 0};
    std::string firstRefusal[2];
    auto clerk = [&](int who) {
        View bill(sessions[who], "LX0300");
        for (int round = 1; round <= kRounds; ++round) {
            bill.op(KV_OP_INIT);
            bill.put("FREIGHTNO", "FB1");
            if (bill.op(KV_OP_READ) != 0) {
                ++refused[who];
                continue;
            }
            bill.put(fields[who], "V" + std::to_string(round));
            const int16_t s = bill.op(KV_OP_UPDATE);
            if (s != 0) {
                if (refused[who]++ == 0) firstRefusal[who] = std::to_string(s);
                TempSite::takeNumbers(sessions[who]);
            }
        }
    };
    std::thread other(clerk, 1);
    clerk(0);
    other.join();
    EXPECT_EQ(0, refused[0]) << firstRefusal[0];
    EXPECT_EQ(0, refused[1]) << firstRefusal[1];
    View bill(site.session(), "LX0300");
    bill.put("FREIGHTNO", "FB1");
    ASSERT_EQ(0, bill.op(KV_OP_READ));
    EXPECT_EQ("V" + std::to_string(kRounds), bill.get(fields[0]));
    EXPECT_EQ("V" + std::to_string(kRounds), bill.get(fields[1]));
}

}  // namespace
