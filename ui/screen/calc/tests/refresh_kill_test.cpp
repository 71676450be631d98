// Refresh writes every order of the bill in one transaction: a process that
// dies after the first order was written and before the second leaves the
// bill as it was stored.  The child process runs Refresh and ends itself
// right after the first order's update; the test then reads the bill back.
#include <sys/wait.h>
#include <unistd.h>

#include "calc_fixture.h"

namespace calctest {
namespace {

class RefreshKillTest : public CalcFixture {};

TEST_F(RefreshKillTest, DyingBetweenTwoOrdersLeavesTheBillAsStored) {
    item("T1", "EA");
    rates("T1", {{"APPLYVOL", "1"}, {"VOLUME", "1"}, {"VOLUOM", "EA"}});
    order("PA", "USD", "1", 1, {{"T1", "EA", "1", "2", "10"}});
    order("PB", "USD", "1", 1, {{"T1", "EA", "1", "1", "10"}});
    newBill({{"FREIGHTNO", "FBK"}, {"FREIGHTDT", "2026-12-10"}, {"FREIGHTAMT", "300"}});
    orders->Init();
    load("PA");
    save();
    orders->Init();
    load("PB");
    save();
    // PA was spread alone (the whole 300.000), PB with PA on the bill.
    ASSERT_EQ("300.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    putBill({{"FREIGHTAMT", "600"}});

    const pid_t pid = fork();
    if (pid == 0) {
        QObject::connect(orders.get(), &kv::ui::KestavDataSource::OnRecordChanged, orders.get(),
                         [](int reason, kv::ui::KestavField*, kv::ui::KestavFields*) {
                             if (reason == kv::ui::KestavDataSource::ReasonUpdate) _exit(3);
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
    EXPECT_EQ("300.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    EXPECT_EQ("300.000", orderField("FBK", "PA", "POFREIGHT"));
    EXPECT_EQ("100.000", stored("FBK", "PB", 1, "TOTALFRGHT"));
    // And a Refresh here finishes the work.
    calc->CalcExistingPOs();
    EXPECT_EQ("400.000", stored("FBK", "PA", 1, "TOTALFRGHT"));
    EXPECT_EQ("400.000", orderField("FBK", "PA", "POFREIGHT"));
    EXPECT_EQ("200.000", stored("FBK", "PB", 1, "TOTALFRGHT"));
}

}  // namespace
}  // namespace calctest
