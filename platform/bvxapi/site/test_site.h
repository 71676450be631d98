// Test fixture: a site in a fresh temporary folder with one SQLite company
// (SAMLTD, USD, security on) whose database file exists.
#ifndef KV_SITE_TEST_SITE_H
#define KV_SITE_TEST_SITE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "site/site.h"
#include "storage/links.h"

namespace kv::site {

// Test passwords use few iterations: the count is stored per hash, so
// verification follows it and the tests stay fast.
inline constexpr int kTestIterations = 1000;

class TempSite : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/kvsite-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        dir += "/site";
        Outcome o = Site::create(dir, site);
        ASSERT_TRUE(o.ok()) << o.message;
        addCompany("SAMLTD", true);
    }
    void TearDown() override {
        site.reset();
        std::filesystem::remove_all(std::filesystem::path(dir).parent_path());
    }

    void addCompany(const std::string& id, bool security) {
        CompanyRecord c;
        c.id = id;
        c.name = id + " Ltd.";
        c.homeCurrency = "USD";
        c.security = security;
        Outcome o = site->addCompany(c);
        ASSERT_TRUE(o.ok()) << o.message;
        ASSERT_TRUE(site->findCompany(id, c).ok());
        std::string path;
        ASSERT_TRUE(site->companyDatabasePath(c, path).ok());
        KvLink link = 0;
        ASSERT_EQ(kv::storage::openSqliteLink(path, {"ADMIN", id, "USD"}, &link), KV_OK);
        kv::storage::closeLink(link);
    }

    void addUser(const std::string& name, const std::optional<std::string>& password = {}) {
        Outcome o = site->addUser(name, password, kTestIterations);
        ASSERT_TRUE(o.ok()) << o.message;
    }

    std::string dir;
    std::unique_ptr<Site> site;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace kv::site

#endif
