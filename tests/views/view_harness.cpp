// Test harness for the module's views (see view_harness.h).
#include "view_harness.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "kestav/decimal.h"
#include "kestav/meter.h"
#include "site/site.h"
#include "storage/links.h"
#include "storage/pg_test_schema.h"

namespace vtest {

namespace fs = std::filesystem;
using kv::storage::test::TestBackend;

// A run on PostgreSQL without a server skips every test at once.
class ServerCheck : public ::testing::Environment {
public:
    // SetUp of a global environment runs once before any test, and GTEST_SKIP there skips every
    // test of the run.
    void SetUp() override {
        if (kv::storage::test::testBackend() == TestBackend::NoServer)
            GTEST_SKIP() << kv::storage::test::kNoServerReason;
    }
};
// Registering at static initialization puts the check in place before main runs the tests; gtest
// takes ownership of the environment, and the pointer is kept only so that the call runs.
const auto* const kServerCheck = ::testing::AddGlobalTestEnvironment(new ServerCheck);

TempSite::TempSite(bool activate) {
    // Tests look at meters through their own sinks; the default one would
    // only fill the test log.
    meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
    char tmpl[] = "/tmp/lxviewtest-XXXXXX";
    dir_ = mkdtemp(tmpl);
    // Only the unique name is kept: the folder mkdtemp made is removed again, and Site::create is
    // handed its path.
    fs::remove(dir_);
    std::unique_ptr<kv::site::Site> site;
    auto out = kv::site::Site::create(dir_, site);
    EXPECT_TRUE(out.ok()) << out.message;
    kv::site::CompanyRecord c;
    c.id = "TEST";
    c.name = "Test company";
    c.homeCurrency = "USD";
    // On PostgreSQL the company gets a schema of its own, and the schema's conninfo becomes the
    // company's location.
    if (kv::storage::test::testBackend() == TestBackend::Postgres) {
        schema_ = std::make_unique<kv::storage::test::PgTestSchema>();
        EXPECT_FALSE(schema_->conninfo().empty()) << schema_->error();
        c.backend = kv::site::kBackendPostgres;
        c.location = schema_->conninfo();
    }
    out = site->addCompany(c);
    EXPECT_TRUE(out.ok()) << out.message;
    // A link is opened as ADMIN in TEST with USD and closed at once; a failure shows only as a
    // failed expectation, and the constructor goes on.
    KvLink link = 0;
    if (kv::storage::test::testBackend() == TestBackend::Postgres) {
        EXPECT_TRUE(site->findCompany("TEST", c).ok());
        EXPECT_EQ(0, kv::storage::openPostgresLink(c.location, {"ADMIN", "TEST", "USD"}, &link))
            << kv::storage::lastOpenError();
    } else {
        std::string path;
        EXPECT_TRUE(site->findCompany("TEST", c).ok());
        EXPECT_TRUE(site->companyDatabasePath(c, path).ok());
        EXPECT_EQ(0, kv::storage::openSqliteLink(path, {"ADMIN", "TEST", "USD"}, &link));
    }
    kv::storage::closeLink(link);
    // The Site handle is released before kvSignOn, which opens the site folder by itself.
    site.reset();
    EXPECT_EQ(0, kvSignOn(dir_.c_str(), "TEST", "ADMIN", nullptr, &session_)) << kvLastSignOnError();
    // With activate, LX0100 is run once through Process, as the platform would run it; without a
    // session nothing is run.
    if (activate && session_) {
        KvBoundView* init = viewBind("LX0100", "LX");
        EXPECT_NE(nullptr, init);
        void* inst = nullptr;
        EXPECT_EQ(0, viewOpen(init, session_, session_->companyLink, -1, &inst));
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = inst;
        EXPECT_EQ(0, viewOp(viewRoto(init), &b));
        viewCloseInstance(init, inst);
        viewRelease(init);
        // Whatever the activation left on the error list is cleared, so takeMessages in a test
        // sees only the test's own messages.
        kvErrorClear(session_);
    }
}

// Teardown order: every extra session, then ADMIN's, then the schema, then the folder; remove_all
// takes an error_code, so a failure is ignored rather than thrown from the destructor.
TempSite::~TempSite() {
    for (KvSession* s : others_) kvSignOff(s);
    if (session_) kvSignOff(session_);
    schema_.reset();  // after every link to it is closed
    std::error_code ec;
    fs::remove_all(dir_, ec);
}

// ASSERT_ macros return from this void function at the first failure. The group is "G" plus the
// user's name, and an empty resource list becomes the single resource NOTHING: addUser("BOB", {})
// makes group GBOB holding NOTHING.
void TempSite::addUser(const std::string& name, const std::vector<std::string>& resources) {
    std::unique_ptr<kv::site::Site> site;
    ASSERT_TRUE(kv::site::Site::open(dir_, site).ok());
    ASSERT_TRUE(site->addUser(name, std::nullopt).ok());
    const std::string group = "G" + name;
    auto out = site->addGroup("TEST", group, "LX", resources.empty() ? std::vector<std::string>{"NOTHING"} : resources);
    ASSERT_TRUE(out.ok()) << out.message;
    ASSERT_TRUE(site->assignUser("TEST", name, group).ok());
}

// Only sessions that signed on are kept; each is signed off by the destructor, and a failed
// sign-on returns null.
KvSession* TempSite::signOn(const std::string& user) {
    KvSession* s = nullptr;
    EXPECT_EQ(0, kvSignOn(dir_.c_str(), "TEST", user.c_str(), nullptr, &s)) << kvLastSignOnError();
    if (s) others_.push_back(s);
    return s;
}

// Each entry becomes "number text"; number 1234 with text "X" gives "1234 X". The severity and
// source are read but dropped.
std::vector<std::string> TempSite::takeMessages(KvSession* session) {
    std::vector<std::string> out;
    for (int32_t i = 0; i < kvErrorCount(session); ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[512], source[64];
        kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source);
        out.push_back(std::to_string(number) + " " + text);
    }
    kvErrorClear(session);
    return out;
}

// Same walk as takeMessages, keeping only the numbers; the list is cleared afterwards too.
std::vector<int> TempSite::takeNumbers(KvSession* session) {
    std::vector<int> out;
    for (int32_t i = 0; i < kvErrorCount(session); ++i) {
        int32_t number = 0;
        int16_t severity = 0;
        char text[512], source[64];
        kvErrorAt(session, i, &number, &severity, text, sizeof text, source, sizeof source);
        out.push_back(number);
    }
    kvErrorClear(session);
    return out;
}

// A failed bind leaves instance_ null, so ok() is false; openStatus_ keeps viewOpen's status for
// tests that expect an open to be refused.
View::View(KvSession* session, const char* viewId, int32_t flags) : session_(session) {
    bound_ = viewBind(viewId, "LX");
    EXPECT_NE(nullptr, bound_) << viewId;
    if (!bound_) return;
    openStatus_ = viewOpen(bound_, session, session->companyLink, flags, &instance_);
}

// The instance is closed before its bound view is released.
View::~View() {
    if (instance_) viewCloseInstance(bound_, instance_);
    if (bound_) viewRelease(bound_);
}

// Each call starts from a zeroed block carrying the session as context; the view's entry gets the
// block's size, and its status is narrowed to int16_t.
int16_t View::op(int32_t code, int32_t number, intptr_t handle, void* data, void* data2, void* data3,
                  uint32_t link) {
    KvCallBlock b{};
    b.op = code;
    b.instance = instance_;
    b.number = number;
    b.handle = handle;
    b.link = link;
    b.data = data;
    b.data2 = data2;
    b.data3 = data3;
    b.context = session_;
    return static_cast<int16_t>(viewRoto(bound_)(&b, sizeof b));
}

// Walks positions 1 to the field count; each name comes back as 10 blank-padded bytes, n holding
// an extra zero, and is trimmed before comparing: "QTY       " matches "QTY". A position whose
// lookup fails is skipped, and 0 means no match.
int32_t View::field(const std::string& name) {
    int16_t count = 0;
    op(KV_OP_FIELD_COUNT, 0, 0, &count);
    for (int32_t pos = 1; pos <= count; ++pos) {
        char n[11] = {};
        int32_t number = 0;
        if (op(KV_OP_FIELD_BY_POSITION, 0, pos, n, &number) != 0) continue;
        std::string s(n, 10);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        if (s == name) return number;
    }
    return 0;
}

// FIELD_TYPE fills t with the type in t[0], the size in t[1] and, for decimals, the decimals in
// t[2]; the value is built in buf in that form. A char value is sent with the text's own length,
// not the field's size. A date is given as a yyyymmdd number. verify travels in the call block's
// link as 1 or 0.
int16_t View::put(const std::string& name, const std::string& text, bool verify) {
    const int32_t f = field(name);
    EXPECT_NE(0, f) << "no field " << name;
    int16_t t[4] = {};
    op(KV_OP_FIELD_TYPE, f, 0, t);
    unsigned char buf[256] = {};
    int16_t size = t[1];
    switch (t[0]) {
        case KV_TYPE_CHAR:
            std::memcpy(buf, text.data(), text.size() < sizeof buf ? text.size() : sizeof buf);
            size = static_cast<int16_t>(text.size());
            break;
        case KV_TYPE_DECIMAL:
            EXPECT_EQ(0, decFromText(buf, t[1], t[2], text.c_str())) << text;
            break;
        case KV_TYPE_DATE:
            dateFromNumber(std::atoi(text.c_str()), buf);
            break;
        case KV_TYPE_INT16: {
            int16_t v = static_cast<int16_t>(std::atoi(text.c_str()));
            std::memcpy(buf, &v, 2);
            break;
        }
        default:
            ADD_FAILURE() << "type " << t[0];
    }
    return op(KV_OP_PUT, f, size, buf, nullptr, nullptr, verify ? 1 : 0);
}

// A non-zero GET status comes back as the text "<status N>", so tests can compare it like any
// value.
std::string View::get(const std::string& name) {
    const int32_t f = field(name);
    EXPECT_NE(0, f) << "no field " << name;
    int16_t t[4] = {};
    op(KV_OP_FIELD_TYPE, f, 0, t);
    unsigned char buf[256] = {};
    int16_t s = op(KV_OP_GET, f, t[1], buf);
    if (s != 0) return "<status " + std::to_string(s) + ">";
    switch (t[0]) {
        case KV_TYPE_CHAR: {
            // Char fields are read at their full size and trimmed of trailing blanks.
            std::string v(reinterpret_cast<char*>(buf), static_cast<size_t>(t[1]));
            while (!v.empty() && v.back() == ' ') v.pop_back();
            return v;
        }
        case KV_TYPE_DECIMAL: {
            char text[32];
            decToText(buf, t[1], t[2], text, sizeof text);
            return text;
        }
        case KV_TYPE_DATE:
            return std::to_string(dateToNumber(buf));
        case KV_TYPE_INT16: {
            int16_t v;
            // memcpy reads the int16_t from the byte buffer without an aligned load.
            std::memcpy(&v, buf, 2);
            return std::to_string(v);
        }
        default:
            return "?";
    }
}

// The filter travels as data and the direction in the link field, 1 for ascending.
int16_t View::browse(const char* filter, bool ascending) {
    return op(KV_OP_BROWSE, 0, 0, const_cast<char*>(filter), nullptr, nullptr, ascending ? 1 : 0);
}

// Each slot gives one pair of entry and instance; a null slot gives an empty pair, so later slots
// keep their positions.
int16_t View::compose(const std::vector<const View*>& slots) {
    std::vector<KvComposePair> pairs;
    for (const View* v : slots) pairs.push_back(v ? KvComposePair{v->routine(), v->instance()} : KvComposePair{});
    return op(KV_OP_COMPOSE, 0, 0, pairs.data());
}

int32_t View::exists() {
    // -1 stays the result when the view writes nothing back.
    int32_t v = -1;
    EXPECT_EQ(0, op(KV_OP_EXISTS, 0, 0, &v));
    return v;
}

}  // namespace vtest
