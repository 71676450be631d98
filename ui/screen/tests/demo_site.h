// The demo company a working test of the screen runs on: `lxadmin demo` into
// a folder, with company DEMO in the site's SQLite file, or, when the test
// run is on PostgreSQL (KESTAV_TEST_BACKEND=postgres, as the "pg." copies of
// the suites run, with the server KESTAV_TEST_PG names), in a schema of its
// own on that server (`lxadmin demo --postgres`), dropped when the object goes.
//
//   DemoSite demo(folder);            // builds folder/demo
//   if (demo.skipped()) GTEST_SKIP() << demo.why();
//   ASSERT_TRUE(demo.built()) << demo.why();
//   kvSignOn(demo.dir().c_str(), "DEMO", "ADMIN", nullptr, &session);
#pragma once

#include <memory>
#include <string>

#include "run_program.h"
#include "storage/pg_test_schema.h"

namespace screentest {

class DemoSite {
public:
    explicit DemoSite(const std::string& folder) : dir_(folder + "/demo") {
        using kv::storage::test::TestBackend;
        std::vector<std::string> args{LXADMIN_PATH, "demo", dir_};
        switch (kv::storage::test::testBackend()) {
            case TestBackend::Sqlite: break;
            case TestBackend::NoServer: why_ = kv::storage::test::kNoServerReason; skipped_ = true; return;
            case TestBackend::Postgres:
                schema_ = std::make_unique<kv::storage::test::PgTestSchema>();
                if (schema_->conninfo().empty()) {
                    why_ = "no schema for the demo company: " + schema_->error();
                    return;
                }
                args.insert(args.end(), {"--postgres", schema_->conninfo()});
                break;
        }
        const kvtest::Ran r = kvtest::runProgram(folder, args);
        built_ = r.exit == 0;
        if (!built_) why_ = "lxadmin demo failed:\n" + r.out + r.err;
    }

    const std::string& dir() const { return dir_; }
    bool built() const { return built_; }
    bool skipped() const { return skipped_; }
    const std::string& why() const { return why_; }
    bool onPostgres() const { return schema_ != nullptr; }

private:
    std::string dir_, why_;
    bool built_ = false, skipped_ = false;
    std::unique_ptr<kv::storage::test::PgTestSchema> schema_;
};

}  // namespace screentest
