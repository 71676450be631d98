// A clerk at the real freight bill screen (the screen's working fixture:
// the control over a demo site, driven through the desktop's UiActions),
// entering the bills of the landed-cost model: the header, the orders, the
// changes, Save, Refresh and Post.  What the screen showed meanwhile that a
// clerk would not expect is kept as a remark.
#pragma once

#include <string>
#include <vector>

#include "random_bill.h"
#include "screen_fixture.h"

namespace lcmodel {

class ScreenClerk : public screentest::ScreenFixture {
protected:
    // Writes the options when they differ from those the screen has, and
    // opens the screen again so that it reads them.
    void useOptions(const Options& o);
    // A new bill: its number, description, date, charges and basis.
    void enterHeader(const Bill& b);
    void act(const Step& s);
    // Posts the bill on the screen: its Post button, or the published PostingLCU.
    void post(bool byButton);
    // What the screen showed since the last call beyond what a clerk expects.
    std::vector<std::string> takeRemarks();

    // The stored bill adds up (docs/posting.md, "The bill adds up"):
    // kv::lx::posting::billAddsUp's faults, none when it does.
    std::vector<std::string> addsUp(const std::string& bill);

private:
    void showOrder(const std::string& order);
    void loadOrder(const Step& s);
    void watchErrors();
    void collect(const char* doing);
    Options options_;
    bool optionsKnown_ = false;
    std::vector<std::string> remarks_, errors_;
    std::string expected_;       // a question the action asks, answered by the clerk
    std::string expectedError_;  // "number " of the error the action is refused with
};

}  // namespace lcmodel
