// A refused Browse leaves nothing to fetch: Fetch answers the Browse's
// failure instead of the unfiltered table, until the next Browse.
#include <gtest/gtest.h>

#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

TEST(RefusedBrowse, FetchAnswersTheFailureNotTheWholeTable) {
    TempSite site;
    View v(site.session(), "LX0300");
    for (const char* no : {"FB1", "FB2"}) {
        ASSERT_EQ(0, v.op(KV_OP_INIT));
        ASSERT_EQ(0, v.put("FREIGHTNO", no));
        ASSERT_EQ(0, v.op(KV_OP_INSERT));
    }
    ASSERT_EQ(0, v.browse("FREIGHTNO = \"FB2\""));
    const int16_t refused = v.browse("NOSUCHFIELD = 1");
    EXPECT_NE(0, refused);
    TempSite::takeMessages(site.session());
    for (int i = 0; i < 2; ++i) EXPECT_EQ(refused, v.op(KV_OP_FETCH)) << "fetch " << i;
    ASSERT_EQ(0, v.browse("FREIGHTNO = \"FB1\""));
    ASSERT_EQ(0, v.op(KV_OP_FETCH));
    EXPECT_EQ("FB1", v.get("FREIGHTNO"));
}

}  // namespace
