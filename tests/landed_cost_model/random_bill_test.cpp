// The random cases of the differential test (random_bill.h): a case whose
// steps cannot be changed into one the screen can store stops the run with
// its seed, rather than being entered as it stands.
#include <gtest/gtest.h>

#include <stdexcept>

#include "random_bill.h"

namespace {

using namespace lcmodel;

TEST(RandomCase, ACaseThatCannotBeSpreadFailsWithItsSeed) {
    RandomCase rc = makeCase(7);
    ASSERT_FALSE(rc.company.orders.empty());
    // Every order received in full: its lines load at 0, and no basis has
    // anything to spread the freight over.
    for (auto& [number, order] : rc.company.orders)
        for (OrderLine& l : order.lines) l.received = l.ordered;
    rc.steps = {Step{Step::LoadOrder, rc.company.orders.begin()->first}, Step{Step::Save}};
    try {
        keepSpreadable(rc);
        ADD_FAILURE() << "the case was kept as it stands";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("seed 7:"), std::string::npos) << e.what();
    }
}

}  // namespace
