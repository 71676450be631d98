// Which company a database holds: an open of an existing database compares
// it with the link's owner and refuses another company's (or another site's)
// with both names; a database that records none (made before companies
// recorded themselves) opens as before; an emptied file is refused and left
// as it was; dropCompanyTables leaves no table of the platform behind.
#include <filesystem>
#include <fstream>

#include "storage/storage_test_support.h"

namespace kv::storage::test {
namespace {

class CompanyDataTest : public StorageTest {
protected:
    // Opens the company database as an existing one, owned as given; the
    // refusal's text in why.
    KvStatus openAs(const std::string& company, const std::string& siteId, std::string& why) {
        LinkOwner owner{"ADMIN", company, "USD", nullptr};
        owner.existing = true;
        owner.siteId = siteId;
        KvLink l = 0;
        const KvStatus st = onPostgres() ? openPostgresLink(location(), owner, &l) : openSqliteLink(location(), owner, &l);
        why = lastOpenError();
        if (st == KV_OK) closeLink(l);
        return st;
    }
};

TEST_F(CompanyDataTest, AnotherCompanysDatabaseIsRefusedWithBothNames) {
    std::string why;
    EXPECT_EQ(openAs("X1", "site-b", why), KV_OK) << "no company recorded: opened as before; " << why;
    ASSERT_EQ(recordCompanyIdentity(link_, {"SAMLTD", "site-a", "/srv/sites/main"}), KV_OK) << errorText();
    const struct {
        const char* company;
        const char* siteId;
        KvStatus status;
        std::vector<std::string> says;
    } cases[] = {
        {"SAMLTD", "site-a", KV_OK, {}},
        {"SAMLTD", "", KV_OK, {}},  // an opener that knows no site compares the company only
        {"samltd", "site-a", KV_OK, {}},
        {"DEMO", "site-a", KV_DEFINITION_MISMATCH, {"holds company SAMLTD of this site", "not company DEMO"}},
        {"DEMO", "site-b", KV_DEFINITION_MISMATCH,
         {"holds company SAMLTD of the site in /srv/sites/main", "not company DEMO", "backup"}},
        {"SAMLTD", "site-b", KV_DEFINITION_MISMATCH,
         {"holds company SAMLTD of the site in /srv/sites/main", "not this site's company SAMLTD"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.company) + " of " + c.siteId);
        EXPECT_EQ(openAs(c.company, c.siteId, why), c.status) << why;
        for (const std::string& part : c.says) EXPECT_NE(why.find(part), std::string::npos) << why;
    }
}

TEST_F(CompanyDataTest, AnEmptiedFileIsRefusedAndLeftAsItWas) {
    if (onPostgres()) GTEST_SKIP() << "a file of its own is SQLite's";
    const std::string emptied = dir_ + "/EMPTIED.db";
    std::ofstream{emptied};
    LinkOwner owner{"ADMIN", "SAMLTD", "USD", nullptr};
    owner.existing = true;
    KvLink l = 0;
    EXPECT_EQ(openSqliteLink(emptied, owner, &l), KV_DEFINITION_MISMATCH);
    EXPECT_NE(lastOpenError().find("emptied or replaced"), std::string::npos) << lastOpenError();
    EXPECT_EQ(std::filesystem::file_size(emptied), 0u);
    EXPECT_FALSE(std::filesystem::exists(emptied + "-wal"));
}

TEST_F(CompanyDataTest, DroppingTheCompanysTablesLeavesNoneOfThem) {
    create(billTable());
    create(lineTable());
    ASSERT_EQ(recordCompanyIdentity(link_, {"SAMLTD", "site-a", "/srv/sites/main"}), KV_OK) << errorText();
    std::vector<std::string> names;
    ASSERT_EQ(listCompanyTables(link_, names), KV_OK) << errorText();
    EXPECT_EQ(names, (std::vector<std::string>{"LXFBC", "LXFBD"}));
    closeOne(link_);
    link_ = openLink();
    ASSERT_EQ(dropCompanyTables(link_), KV_OK) << errorText();
    closeOne(link_);
    // What is left is a database that holds no company: opened as an
    // existing one it is refused as emptied, and a new create may use it.
    std::string why;
    LinkOwner owner{"ADMIN", "SAMLTD", "USD", nullptr};
    owner.existing = true;
    KvLink l = 0;
    EXPECT_EQ(onPostgres() ? openPostgresLink(location(), owner, &l) : openSqliteLink(location(), owner, &l),
              KV_DEFINITION_MISMATCH)
        << lastOpenError();
    link_ = openLink();
    ASSERT_EQ(listCompanyTables(link_, names), KV_OK) << errorText();
    EXPECT_TRUE(names.empty());
}

}  // namespace
}  // namespace kv::storage::test
