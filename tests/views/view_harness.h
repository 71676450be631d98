// Test harness for the module's views: a temporary site with one company,
// sessions signed on to it, and view instances driven through rotoEntry with
// call blocks, the way the platform drives them.  The company is a SQLite
// file, or a schema of its own on a PostgreSQL server when the run is on
// PostgreSQL (KESTAV_TEST_BACKEND=postgres with KESTAV_TEST_PG, see
// storage/pg_test_schema.h); without a server such a run skips every test.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "kestav/db.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "kestav/view.h"

namespace kv::storage::test {
class PgTestSchema;
}

namespace vtest {

// A site in a temporary folder with company TEST (home currency USD),
// signed on as ADMIN.  activate = create the module's tables through LX0100.
class TempSite {
public:
    explicit TempSite(bool activate = true);
    ~TempSite();
    TempSite(const TempSite&) = delete;
    TempSite& operator=(const TempSite&) = delete;

    KvSession* session() const { return session_; }
    const std::string& dir() const { return dir_; }
    // Another user, assigned to a group holding resources (none: an empty group).
    void addUser(const std::string& name, const std::vector<std::string>& resources);
    KvSession* signOn(const std::string& user);  // signed off with the site
    // Messages on a session's error list, as "number text" lines; the list is cleared.
    static std::vector<std::string> takeMessages(KvSession* session);
    static std::vector<int> takeNumbers(KvSession* session);

private:
    std::string dir_;
    std::unique_ptr<kv::storage::test::PgTestSchema> schema_;  // a PostgreSQL company's schema
    KvSession* session_ = nullptr;
    std::vector<KvSession*> others_;
};

// One open instance of a view.
class View {
public:
    View(KvSession* session, const char* viewId, int32_t flags = -1);
    ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    bool ok() const { return instance_ != nullptr; }
    int16_t openStatus() const { return openStatus_; }
    void* instance() const { return instance_; }
    KvRotoEntry routine() const { return viewRoto(bound_); }

    int16_t op(int32_t code, int32_t number = 0, intptr_t handle = 0, void* data = nullptr,
               void* data2 = nullptr, void* data3 = nullptr, uint32_t link = 0);
    // Field number by name (0 when the view has none).
    int32_t field(const std::string& name);
    // Put a value given as text, converted by the field's type.
    int16_t put(const std::string& name, const std::string& text, bool verify = true);
    // The field's value as text: char trimmed, decimals with their decimals, dates yyyymmdd.
    std::string get(const std::string& name);
    int16_t browse(const char* filter, bool ascending = true);
    int16_t compose(const std::vector<const View*>& slots);
    int32_t exists();

private:
    KvSession* session_;
    KvBoundView* bound_ = nullptr;
    void* instance_ = nullptr;
    int16_t openStatus_ = 0;
};

}  // namespace vtest
