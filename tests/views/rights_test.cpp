// Rights per operation and per kind of user, on real tables: record
// operations follow the view's rights list; creating and dropping a view's
// tables (ops 28 and 32) needs the view's maintain right or the
// administrator, and a refusal leaves the table and its records in place.
#include <gtest/gtest.h>

#include <memory>

#include "site/site.h"
#include "view_harness.h"

using vtest::TempSite;
using vtest::View;

namespace {

constexpr int16_t kRefused = 1060;

struct Role {
    const char* name;
    const char* user;  // ADMIN: the site administrator, exempt from security
    std::vector<std::string> resources;
    bool security;
    int32_t billMask;        // rights on LX0300 (rights list: read for all, all with LXFBC)
    int16_t billTables;      // ops 28 and 32 of LX0300
    int16_t ordersTables;    // ops 28 and 32 of LX0301 (the rights list of its bill, LX0300)
};

const Role kRoles[] = {
    {"ReadOnly", "VIEWER", {"LXIMPORT  "}, true, 8, kRefused, kRefused},
    {"Maintain", "BOSS", {"LXFBC     ", "LXMAINTAIN"}, true, 31, 0, 0},
    {"Administrator", "CHIEF", {"**ADMIN**"}, true, 8, 0, 0},
    {"SiteAdministrator", "ADMIN", {}, true, 31, 0, 0},
    {"SecurityOff", "ANYONE", {}, false, 31, 0, 0},
};

class RightsPerOperation : public ::testing::TestWithParam<Role> {
protected:
    TempSite site;

    KvSession* signOnRole(const Role& role) {
        if (std::string(role.user) == "ADMIN") return site.session();
        site.addUser(role.user, role.resources);
        if (!role.security) {
            std::unique_ptr<kv::site::Site> s;
            EXPECT_TRUE(kv::site::Site::open(site.dir(), s).ok());
            EXPECT_TRUE(s->setSecurity("TEST", false).ok());
        }
        return site.signOn(role.user);
    }

    void addBill(const std::string& no) {
        View admin(site.session(), "LX0300");
        ASSERT_EQ(0, admin.op(KV_OP_INIT));
        ASSERT_EQ(0, admin.put("FREIGHTNO", no));
        ASSERT_EQ(0, admin.op(KV_OP_INSERT)) << no;
    }

    bool billExists(const std::string& no) {
        View admin(site.session(), "LX0300");
        if (!admin.ok()) return false;
        admin.op(KV_OP_INIT);
        admin.put("FREIGHTNO", no);
        return admin.op(KV_OP_READ) == 0;
    }

    // Drop, then create again: both answer expected; a refused drop keeps
    // the table (and FB1 in it), an allowed one is undone by the create.
    void tablesOnce(KvSession* session, const char* viewId, int16_t expected) {
        KvBoundView* bound = viewBind(viewId, "LX");
        ASSERT_NE(nullptr, bound);
        EXPECT_EQ(expected, viewDropTables(bound, session, session->companyLink)) << viewId << " op 32";
        EXPECT_TRUE(billExists("FB1") || (expected == 0 && std::string(viewId) == "LX0300"))
            << "a refused drop of " << viewId << " leaves the freight bills alone";
        EXPECT_EQ(expected, viewCreateTables(bound, session, session->companyLink)) << viewId << " op 28";
        viewRelease(bound);
        if (expected == kRefused) {
            auto numbers = TempSite::takeNumbers(session);
            EXPECT_EQ((std::vector<int>{31008, 31008}), numbers) << viewId;
        }
    }
};

TEST_P(RightsPerOperation, RecordAndTableOperations) {
    const Role& role = GetParam();
    addBill("FB1");
    addBill("FB2");
    KvSession* session = signOnRole(role);
    ASSERT_NE(nullptr, session);
    kvErrorClear(session);
    const auto expect = [&](int32_t bit) { return (role.billMask & bit) ? int16_t{0} : kRefused; };
    {
        View v(session, "LX0300");
        ASSERT_TRUE(v.ok());
        int32_t mask = -1;
        EXPECT_EQ(0, v.op(KV_OP_INSTANCE_RIGHTS, 0, 0, &mask));
        EXPECT_EQ(role.billMask, mask);

        v.op(KV_OP_INIT);
        v.put("FREIGHTNO", "FB1");
        EXPECT_EQ(expect(8), v.op(KV_OP_READ));
        EXPECT_EQ(0, v.browse(nullptr));
        EXPECT_EQ(expect(8), v.op(KV_OP_FETCH));
        v.put("DESC", "changed");
        EXPECT_EQ(expect(2), v.op(KV_OP_UPDATE));
        v.op(KV_OP_INIT);
        v.put("FREIGHTNO", "FB3");
        EXPECT_EQ(expect(1), v.op(KV_OP_INSERT));
        v.op(KV_OP_INIT);
        v.put("FREIGHTNO", "FB2");
        EXPECT_EQ(expect(4), v.op(KV_OP_DELETE));
        char nothing[] = "FREIGHTNO = \"NONE\"";
        EXPECT_EQ(expect(4), v.op(KV_OP_FILTER_DELETE, 0, 0, nothing));
        kvErrorClear(session);
    }
    tablesOnce(session, "LX0301", role.ordersTables);
    tablesOnce(session, "LX0300", role.billTables);
    if (role.billTables != 0) {
        EXPECT_TRUE(billExists("FB1"));
    }
}

INSTANTIATE_TEST_SUITE_P(Roles, RightsPerOperation, ::testing::ValuesIn(kRoles),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A session that may only read never holds the lock that writers need: its
// transaction reads, and another user's insert goes through at once.
TEST(ReadOnlySessions, ATransactionOfAReaderBlocksNoWriter) {
    TempSite site;
    site.addUser("VIEWER", {"LXIMPORT  "});
    KvSession* viewer = site.signOn("VIEWER");
    ASSERT_NE(nullptr, viewer);
    int32_t level = 0;
    ASSERT_EQ(0, txBegin(viewer->companyLink, &level));
    {
        View v(viewer, "LX0300");
        EXPECT_EQ(0, v.browse(nullptr));
        EXPECT_EQ(1020, v.op(KV_OP_FETCH)) << "the reader's transaction has read";
        View admin(site.session(), "LX0300");
        ASSERT_EQ(0, admin.op(KV_OP_INIT));
        ASSERT_EQ(0, admin.put("FREIGHTNO", "DOS1"));
        const int16_t inserted = admin.op(KV_OP_INSERT);
        EXPECT_EQ(0, inserted) << ::testing::PrintToString(TempSite::takeMessages(site.session()));
    }
    EXPECT_EQ(0, txCommit(viewer->companyLink, level));
}

}  // namespace
