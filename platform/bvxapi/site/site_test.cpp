// The system database of a site: names, users, companies, groups and
// assignments, and the refusals that keep it consistent.
#include "site/site.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>

#include <sys/stat.h>

#include "site/names.h"
#include "site/test_site.h"

namespace kv::site {
namespace {

struct NameCase {
    const char* kind;
    const char* input;
    const char* stored;  // null: refused
};

TEST(SiteNames, StoredFormsAndRefusals) {
    using Normalizer = std::function<std::optional<std::string>(const std::string&, std::string&)>;
    const std::map<std::string, Normalizer> normalizers = {
        {"user", normalizeUser},         {"company", normalizeCompany},
        {"group", normalizeGroup},       {"resource", normalizeResource},
        {"app", normalizeApplication},   {"currency", normalizeCurrency}};
    const NameCase cases[] = {
        {"user", "admin", "ADMIN"},          {"user", "CLERK_01", "CLERK_01"},
        {"user", "TOOLONGXX", nullptr},      {"user", "", nullptr},
        {"user", "a b", nullptr},            {"user", "x'--", nullptr},
        {"company", "samltd", "SAMLTD"},     {"company", "SAMLTD1", nullptr},
        {"company", "SAM_LT", nullptr},      {"group", "buyers-1", "BUYERS-1"},
        {"resource", "lxfbc", "LXFBC     "}, {"resource", "LXMAINTAIN", "LXMAINTAIN"},
        {"resource", "**ADMIN**", "**ADMIN** "}, {"resource", "LXFBC     ", "LXFBC     "},
        {"resource", "LX FBC", nullptr},     {"resource", "LXMAINTAINX", nullptr},
        {"app", "lx", "LX"},                 {"app", "L1", nullptr},
        {"currency", "usd", "USD"},          {"currency", "US", nullptr},
    };
    for (const auto& c : cases) {
        std::string why;
        auto got = normalizers.at(c.kind)(c.input, why);
        if (c.stored) {
            ASSERT_TRUE(got) << c.kind << " " << c.input << ": " << why;
            EXPECT_EQ(*got, c.stored) << c.kind << " " << c.input;
        } else {
            EXPECT_FALSE(got) << c.kind << " " << c.input;
            EXPECT_NE(why.find(c.input), std::string::npos) << why;
        }
    }
    EXPECT_EQ(padResource("LXFBC"), "LXFBC     ");
    EXPECT_EQ(padResource("LXMAINTAINANDMORE"), "LXMAINTAIN");
}

using SiteDb = TempSite;

TEST_F(SiteDb, CreateMakesAdminAndRefusesASecondSiteInTheFolder) {
    UserRecord admin;
    ASSERT_TRUE(site->findUser("admin", admin).ok());
    EXPECT_EQ(admin.name, "ADMIN");
    EXPECT_FALSE(admin.password);

    std::unique_ptr<Site> again;
    Outcome o = Site::create(dir, again);
    EXPECT_EQ(o.status, KV_DUPLICATE_KEY);
    EXPECT_NE(o.message.find("already holds a site"), std::string::npos);
    EXPECT_FALSE(again);

    o = Site::open(dir + "/nowhere", again);
    EXPECT_EQ(o.status, KV_NOT_FOUND);
    EXPECT_NE(o.message.find("lxadmin site create"), std::string::npos);
    ASSERT_TRUE(Site::open(dir, again).ok());
}

// The site's files hold password hashes and connection strings: only their
// owner may read them, whatever the umask.
TEST_F(SiteDb, FilesAndFoldersAreTheOwnersAlone) {
    namespace fs = std::filesystem;
    const mode_t old = ::umask(022);
    std::unique_ptr<Site> other;
    const std::string otherDir = fs::path(dir).parent_path() / "deeper" / "other";
    Outcome o = Site::create(otherDir, other);
    ::umask(old);
    ASSERT_TRUE(o.ok()) << o.message;
    ASSERT_TRUE(other->addUser("CLERK", std::nullopt).ok());  // the WAL is in use now
    const auto mode = [](const fs::path& p) {
        return static_cast<unsigned>(fs::status(p).permissions() & fs::perms::all);
    };
    EXPECT_EQ(mode(otherDir), 0700u);
    EXPECT_EQ(mode(fs::path(otherDir).parent_path()), 0700u) << "a parent the create made";
    EXPECT_EQ(mode(fs::path(otherDir) / "companies"), 0700u);
    for (const char* file : {"site.db", "site.db-wal", "site.db-shm"}) {
        if (fs::exists(fs::path(otherDir) / file)) {
            EXPECT_EQ(mode(fs::path(otherDir) / file), 0600u) << file;
        }
    }
    EXPECT_TRUE(fs::exists(fs::path(otherDir) / "site.db-wal"));
    for (const auto& entry : fs::directory_iterator(otherDir))
        EXPECT_EQ(entry.path().filename().string().find(".new-"), std::string::npos)
            << "no temporary file stays: " << entry.path();
}

// A create that was killed leaves at most its temporary file, never a
// site.db: the next create in the folder succeeds.
TEST_F(SiteDb, AnInterruptedCreateLeavesNoSiteAndIsRetried) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(dir).parent_path() / "again";
    fs::create_directories(folder);
    std::ofstream(folder / "site.db.new-Ab12Cd") << "half a database";
    std::unique_ptr<Site> retried;
    Outcome o = Site::create(folder.string(), retried);
    ASSERT_TRUE(o.ok()) << o.message;
    EXPECT_FALSE(fs::exists(folder / "site.db.new-Ab12Cd"));
    UserRecord admin;
    EXPECT_TRUE(retried->findUser("ADMIN", admin).ok());
}

TEST_F(SiteDb, UsersAreUniqueAndKeepOnlyAHash) {
    addUser("clerk", std::string("pa55word"));
    Outcome o = site->addUser("CLERK", std::nullopt);
    EXPECT_EQ(o.status, KV_DUPLICATE_KEY);
    EXPECT_EQ(site->addUser("EMPTY", std::string()).status, KV_INVALID_ARGUMENT);
    EXPECT_EQ(site->addUser("BAD NAME", std::nullopt).status, KV_INVALID_ARGUMENT);

    UserRecord u;
    ASSERT_TRUE(site->findUser("clerk", u).ok());
    ASSERT_TRUE(u.password);
    EXPECT_EQ(u.password->iterations, kTestIterations);
    EXPECT_TRUE(verifyPassword("pa55word", *u.password));
    EXPECT_EQ(site->findUser("NOBODY", u).status, KV_NOT_FOUND);

    // The password never reaches the database file in the clear.
    site.reset();
    std::ifstream in(dir + "/site.db", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), {});
    std::ifstream wal(dir + "/site.db-wal", std::ios::binary);
    bytes.append((std::istreambuf_iterator<char>(wal)), {});
    EXPECT_EQ(bytes.find("pa55word"), std::string::npos);
}

TEST_F(SiteDb, GroupsAndAssignmentsNeedTheirCompanyUserAndGroup) {
    addUser("CLERK");
    EXPECT_EQ(site->addGroup("NOCO", "BUYERS", "LX", {"LXFBC"}).status, KV_NOT_FOUND);
    ASSERT_TRUE(site->addGroup("samltd", "buyers", "lx", {"LXFBC", "lxmaintain"}).ok());
    // Adding to an existing group merges; a repeated resource is kept once.
    ASSERT_TRUE(site->addGroup("SAMLTD", "BUYERS", "LX", {"LXFBC", "LXIMPORT"}).ok());
    EXPECT_EQ(site->addGroup("SAMLTD", "BUYERS", "LX", {"LX FBC"}).status, KV_INVALID_ARGUMENT);

    EXPECT_EQ(site->assignUser("SAMLTD", "NOBODY", "BUYERS").status, KV_NOT_FOUND);
    Outcome o = site->assignUser("SAMLTD", "CLERK", "SELLERS");
    EXPECT_EQ(o.status, KV_NOT_FOUND);
    EXPECT_NE(o.message.find("lxadmin group add"), std::string::npos);
    ASSERT_TRUE(site->assignUser("SAMLTD", "clerk", "BUYERS").ok());

    std::vector<GroupRecord> groups;
    ASSERT_TRUE(site->listGroups(groups).ok());
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].group, "BUYERS");
    EXPECT_EQ(groups[0].resources,
              (std::vector<std::string>{"LXLXFBC     ", "LXLXIMPORT  ", "LXLXMAINTAIN"}));
    std::vector<std::string> held;
    ASSERT_TRUE(site->userResources("SAMLTD", "CLERK", "LX", held).ok());
    EXPECT_EQ(held, (std::vector<std::string>{"LXFBC     ", "LXIMPORT  ", "LXMAINTAIN"}));
    // Every application's, each after its code.
    ASSERT_TRUE(site->addGroup("SAMLTD", "BUYERS", "PO", {"POMAINTAIN"}).ok());
    ASSERT_TRUE(site->userResources("SAMLTD", "CLERK", "", held).ok());
    EXPECT_EQ(held, (std::vector<std::string>{"LXLXFBC     ", "LXLXIMPORT  ", "LXLXMAINTAIN", "POPOMAINTAIN"}));
    int count = 0;
    ASSERT_TRUE(site->userGroupCount("SAMLTD", "CLERK", count).ok());
    EXPECT_EQ(count, 1);
}

TEST_F(SiteDb, CompaniesKeepTheirSettingsAndStayInsideTheSite) {
    CompanyRecord c;
    ASSERT_TRUE(site->findCompany("samltd", c).ok());
    EXPECT_EQ(c.name, "SAMLTD Ltd.");
    EXPECT_EQ(c.homeCurrency, "USD");
    EXPECT_TRUE(c.security);
    EXPECT_EQ(c.backend, "sqlite");
    EXPECT_EQ(c.location, "companies/SAMLTD.db");

    ASSERT_TRUE(site->setSecurity("SAMLTD", false).ok());
    ASSERT_TRUE(site->findCompany("SAMLTD", c).ok());
    EXPECT_FALSE(c.security);
    EXPECT_EQ(site->setSecurity("NOCO", true).status, KV_NOT_FOUND);
    EXPECT_EQ(site->addCompany(c).status, KV_DUPLICATE_KEY);

    for (const char* location : {"../elsewhere.db", "/tmp/x.db", "companies/../../x.db"}) {
        CompanyRecord bad{"BAD", "Bad", "USD", true, "sqlite", location};
        EXPECT_EQ(site->addCompany(bad).status, KV_INVALID_ARGUMENT) << location;
    }
    CompanyRecord other{"OT", "Other", "USD", true, "mysql", "x"};
    EXPECT_EQ(site->addCompany(other).status, KV_NOT_SUPPORTED);
    std::vector<CompanyRecord> all;
    ASSERT_TRUE(site->listCompanies(all).ok());
    EXPECT_EQ(all.size(), 1u);
}

TEST_F(SiteDb, APostgresCompanyKeepsItsConnectionStringButNeverAPassword) {
    const struct {
        const char* conninfo;
        KvStatus status;
        const char* message;  // part of the refusal
    } cases[] = {
        {"host=db1 dbname=samltd user=kestav", KV_OK, ""},
        {"postgresql://kestav@db1/samltd", KV_OK, ""},
        {"host=db1 dbname=samltd password=secret", KV_INVALID_ARGUMENT, "pgpass"},
        {"postgresql://kestav:secret@db1/samltd", KV_INVALID_ARGUMENT, "holds a password"},
        {"host=db1 dbname=samltd sslpassword=secret", KV_INVALID_ARGUMENT, "(sslpassword)"},
        {"postgresql://db1/samltd?password=secret", KV_INVALID_ARGUMENT, "(password)"},
        {"postgresql://db1/samltd?user=k&sslpassword=secret", KV_INVALID_ARGUMENT, "(sslpassword)"},
        {"postgresql://db1/samltd?pass%77ord=secret", KV_INVALID_ARGUMENT, "(password)"},
        {"postgresql://kestav:secret@db1/samltd?sslmode=require", KV_INVALID_ARGUMENT, "pgpass"},
        {"host=db1 password='unclosed secret", KV_INVALID_ARGUMENT, "not valid"},
        {"host=db1 dbname='unclosed", KV_INVALID_ARGUMENT, "not valid"},
        {"", KV_INVALID_ARGUMENT, "connection string"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conninfo);
        CompanyRecord pg{"PG" + std::to_string(n++), "Pg", "USD", true, "postgres", c.conninfo};
        Outcome o = site->addCompany(pg);
        EXPECT_EQ(o.status, c.status);
        EXPECT_NE(o.message.find(c.message), std::string::npos) << o.message;
        EXPECT_EQ(o.message.find("secret"), std::string::npos) << "a refusal never repeats the secret";
        CompanyRecord stored;
        EXPECT_EQ(site->findCompany(pg.id, stored).ok(), c.status == KV_OK);
        if (c.status == KV_OK) {
            EXPECT_EQ(stored.backend, "postgres");
            EXPECT_EQ(stored.location, c.conninfo);
        }
    }
}

}  // namespace
}  // namespace kv::site
