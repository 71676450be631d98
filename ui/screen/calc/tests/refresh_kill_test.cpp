// Refresh writes every line and order of the bill in one transaction: a
// process that dies after the lines and the first order were written and
// before the second order leaves the bill as it was stored.  The child
// process runs Refresh and ends itself when the first order is written (the
// calculation's progress says so); the test then reads the bill back.
#include <sys/wait.h>
#include <unistd.h>

#include "calc_fixture.h"

namespace calctest {
namespace {

class RefreshKillTest : public CalcFixture {};

TEST_F(RefreshKillTest, DyingBetweenTwoOrdersLeavesTheBillAsStored) {
    item("T1", "EA");
    item("T2", "EA");
    rates("T1", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}});
    rates("T2", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}});
    order("PA", "USD", "1", 1, {{"T1", "EA", "1", "2", "10"}});
    order("PB", "USD", "1", 1, {{"T2", "EA", "1", "1", "10"}});
    newBill({{"FREIGHTNO", "FBK"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "300"}});
    orders->Init();
    load("PA");
    save();
    orders->Init();
    load("PB");
    save();
    // Saved with both orders: 200.000 and 100.000.
    ASSERT_EQ("200.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    // The rates change (twice the volume for PA's item): Refresh takes them.
    {
        std::unique_ptr<kv::ui::KestavView> r(link->OpenView(QStringLiteral("LX0200")));
        r->fields()->Item(QStringLiteral("ITEMNO"))->setValue(QStringLiteral("T1"));
        ASSERT_TRUE(r->Read());
        r->fields()->Item(QStringLiteral("VOLUME"))->setValue(QStringLiteral("2"));
        r->Update();
    }

    const pid_t pid = fork();
    if (pid == 0) {
        // Lines written (2 of 4 steps), then the first order (3 of 4).
        calc->setProgress([](int done, int total) {
            if (done == total - 1) _exit(3);
        });
        try {
            calc->CalcExistingPOs();
        } catch (...) {
            _exit(5);
        }
        _exit(4);  // never reached the point between the orders
    }
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(3, WEXITSTATUS(status)) << "the child did not stop between the two orders";
    // Neither order nor any line holds a figure of the unfinished Refresh.
    EXPECT_EQ("200.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    EXPECT_EQ("1.0000", stored("FBK", "PA", 1, "VOLUME"));
    EXPECT_EQ("200.000", orderField("FBK", "PA", "POFREIGHT"));
    EXPECT_EQ("100.000", stored("FBK", "PB", 1, "TOTALFRGHT"));
    // And a Refresh here finishes the work: volumes 4 and 1 of 5.
    calc->CalcExistingPOs();
    EXPECT_EQ("240.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    EXPECT_EQ("2.0000", stored("FBK", "PA", 1, "VOLUME"));
    EXPECT_EQ("240.000", orderField("FBK", "PA", "POFREIGHT"));
    EXPECT_EQ("60.000", stored("FBK", "PB", 1, "TOTALFRGHT"));
}

}  // namespace
}  // namespace calctest
