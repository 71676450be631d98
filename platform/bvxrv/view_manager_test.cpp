// Tests of the view manager and the calls into views, against the test view
// library (testview/kvtestview.cpp) installed with its own catalog in a
// temporary folder that KESTAV_VIEWS points at.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "field_reader.h"
#include "kestav/rv.h"

namespace fs = std::filesystem;

namespace {

// Field 3 of the test view reads this link back after an open.
constexpr KvLink kLink = 7;
constexpr KvLink kFailingLink = 999;  // the test view refuses it

// A temporary view folder with a catalog, made current through KESTAV_VIEWS.
class ViewFolder : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the X's in place, so tmpl then names the folder it created.
        std::string tmpl = (fs::temp_directory_path() / "kvrv-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The paths come from KV_TEST_VIEW_LIBRARY and KV_TEST_NOT_VIEW_LIBRARY, so both libraries
        // sit beside the catalog under the names it lists.
        fs::copy_file(KV_TEST_VIEW_LIBRARY, dir_ / "KVTESTVIEW.so");
        fs::copy_file(KV_TEST_NOT_VIEW_LIBRARY, dir_ / "KVNOTVIEW.so");
        writeCatalog("# test views\n"
                     "LX0300 KVTESTVIEW.so\n"
                     "LX0301 KVTESTVIEW.so   # same library, second view\n"
                     "LX0302 GONE.so\n"
                     "LX0303 KVNOTVIEW.so\n"
                     "LX0304 ../KVTESTVIEW.so\n");
        // Each bind reads the catalog again from KESTAV_VIEWS, so later tests can change or remove
        // catalog.txt without reloading anything.
        setenv("KESTAV_VIEWS", dir_.c_str(), 1);
        std::memset(&session_, 0, sizeof session_);
        // The test view checks only that context and handle carry the same session pointer, not
        // the session's content.
        session_.size = sizeof session_;
        std::strcpy(session_.user, "ADMIN");
    }
    void TearDown() override {
        unsetenv("KESTAV_VIEWS");
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    void writeCatalog(const std::string& text) { std::ofstream(dir_ / "catalog.txt") << text; }

    // Bind a view that must bind.
    KvBoundView* mustBind(const char* id) {
        // The application argument only shows up in trace lines; binding depends on the ID alone.
        KvBoundView* v = viewBind(id, "LX");
        EXPECT_NE(v, nullptr) << kvViewBindError();
        return v;
    }

    // Get field of an open instance as an i32.
    int32_t getInt(KvBoundView* v, void* instance, int32_t field) {
        // A Get that writes nothing leaves -12345, which no test view field holds in these tests.
        int32_t value = -12345;
        KvCallBlock b{};
        b.op = KV_OP_GET;
        b.instance = instance;
        b.number = field;
        b.data = &value;
        // handle carries the buffer size. The view refuses anything under 4 bytes with
        // KV_BUFFER_TOO_SMALL.
        b.handle = sizeof value;
        EXPECT_EQ(viewOp(viewRoto(v), &b), KV_OK);
        return value;
    }

    fs::path dir_;
    KvSession session_;
};

TEST_F(ViewFolder, CatalogDirFollowsEnvironment) { EXPECT_EQ(fs::path(viewCatalogDir()), dir_); }

TEST_F(ViewFolder, CatalogDirDefaultsToTheRuntimesFolder) {
    // With no KESTAV_VIEWS, the catalog folder falls back to the runtime's own folder.
    unsetenv("KESTAV_VIEWS");
    // The test program is built into the same folder as libbvxrv.so.
    EXPECT_EQ(fs::canonical(viewCatalogDir()), fs::canonical("/proc/self/exe").parent_path());
}

TEST_F(ViewFolder, BindOpenCallClose) {
    KvBoundView* v = mustBind("LX0300");
    ASSERT_NE(v, nullptr);
    ASSERT_NE(viewRoto(v), nullptr);
    ASSERT_NE(viewIdentify(v), nullptr);

    void* instance = nullptr;
    ASSERT_EQ(viewOpen(v, &session_, kLink, -1, &instance), KV_OK);
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(getInt(v, instance, 2), -1) << "a plain open (op 0) has no flags";
    EXPECT_EQ(getInt(v, instance, 3), kLink);

    // Statuses are the low 16 bits of the answer, signed.
    KvCallBlock b{};
    b.instance = instance;
    // The test view answers op 10004 as 0x5A5A0000 | 0xFFFB; callView keeps 0xFFFB and reads it
    // signed, giving -5. An unhandled op such as KV_OP_POST gets KV_NOT_SUPPORTED.
    const struct {
        int32_t op;
        KvStatus status;
    } calls[] = {{KV_OP_RESERVED_10004, -5}, {KV_OP_POST, KV_NOT_SUPPORTED}};
    for (const auto& c : calls) {
        b.op = c.op;
        EXPECT_EQ(viewOp(viewRoto(v), &b), c.status) << "op " << c.op;
    }
    int32_t wrongField = 0;
    KvCallBlock get{};
    get.op = KV_OP_GET;
    get.instance = instance;
    get.number = 99;
    get.data = &wrongField;
    get.handle = sizeof wrongField;
    // The view's own status for a field outside it, 1142, passes through viewOp untouched.
    EXPECT_EQ(viewOp(viewRoto(v), &get), 1142);

    EXPECT_EQ(viewCloseInstance(v, instance), KV_OK);
    viewRelease(v);
}

TEST_F(ViewFolder, OpenWithFlagsPassesThem) {
    KvBoundView* v = mustBind("LX0300");
    void* instance = nullptr;
    // A flags value of 0 or more selects the open with flags, which also puts the session in data;
    // the test view refuses that open unless data equals context.
    ASSERT_EQ(viewOpen(v, &session_, kLink, 0x148, &instance), KV_OK);
    EXPECT_EQ(getInt(v, instance, 2), 0x148);
    EXPECT_EQ(viewCloseInstance(v, instance), KV_OK);
    viewRelease(v);
}

TEST_F(ViewFolder, FailedOpenHandsOutNoInstance) {
    KvBoundView* v = mustBind("LX0300");
    // The instance is preset to a non-null value, to show that viewOpen clears it before the view
    // fails.
    void* instance = reinterpret_cast<void*>(0x1);
    // On link 999 the test view refuses the open with KV_MEMORY.
    EXPECT_EQ(viewOpen(v, &session_, kFailingLink, -1, &instance), KV_MEMORY);
    EXPECT_EQ(instance, nullptr);
    viewRelease(v);
}

TEST_F(ViewFolder, CreateAndDropTablesGetSessionAndLink) {
    KvBoundView* v = mustBind("LX0300");
    void* instance = nullptr;
    ASSERT_EQ(viewCreateTables(v, &session_, kLink), KV_OK);
    ASSERT_EQ(viewCreateTables(v, &session_, kLink), KV_OK);
    // A refused create does not count, so field 4 shows the two successful creates, and one drop
    // takes it down by one.
    EXPECT_EQ(viewCreateTables(v, &session_, kFailingLink), KV_DB_ERROR);
    ASSERT_EQ(viewOpen(v, &session_, kLink, -1, &instance), KV_OK);
    EXPECT_EQ(getInt(v, instance, 4), 2);
    EXPECT_EQ(viewDropTables(v, &session_, kLink), KV_OK);
    EXPECT_EQ(getInt(v, instance, 4), 1);
    viewCloseInstance(v, instance);
    viewRelease(v);
}

TEST_F(ViewFolder, OneLibraryIsLoadedOnceAndShared) {
    KvBoundView* a = mustBind("LX0300");
    KvBoundView* b = mustBind("LX0301");
    KvBoundView* c = mustBind("LX0300");
    // Each bind makes its own KvBoundView, while the library entry and its rotoEntry are found by
    // canonical path and shared.
    EXPECT_NE(a, c) << "each bind has its own handle";
    EXPECT_EQ(viewRoto(a), viewRoto(b));
    EXPECT_EQ(viewRoto(a), viewRoto(c));
    // Tables counted by one view show in the other: one copy of the library.
    void* instance = nullptr;
    ASSERT_EQ(viewCreateTables(a, &session_, kLink), KV_OK);
    ASSERT_EQ(viewOpen(b, &session_, kLink, -1, &instance), KV_OK);
    EXPECT_EQ(getInt(b, instance, 4), 1);
    viewCloseInstance(b, instance);
    viewRelease(a);
    // The handle is no longer in the live set, so viewRelease returns before touching it again.
    viewRelease(a);  // a second release of the same handle is ignored
    viewRelease(b);
    // Libraries are never unloaded, so c's routine stays valid after the other binds are released.
    EXPECT_NE(viewRoto(c), nullptr);
    viewRelease(c);
}

TEST_F(ViewFolder, RefusalsGiveAReason) {
    const struct {
        const char* id;
        const char* reasonPart;
    } cases[] = {
        {"LX9999", "View LX9999 is not listed in the view catalog"},
        {"", "No view ID was given"},
        {"LX0302", "The library GONE.so of view LX0302 is missing"},
        {"LX0303", "is not a view library: it does not export rotoEntry and identifyEntry"},
        {"LX0304", "Line 6 of the catalog is unusable: the library file may not leave the catalog's folder"},
    };
    // Every refusal must leave a reason: an unknown ID, an empty ID (refused before the catalog is
    // read), a missing file, a library without both entry points, and a catalog line that was
    // dropped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        EXPECT_EQ(viewBind(c.id, "LX"), nullptr);
        EXPECT_NE(std::string(kvViewBindError()).find(c.reasonPart), std::string::npos) << kvViewBindError();
    }
    EXPECT_EQ(viewBind(nullptr, "LX"), nullptr);
}

TEST_F(ViewFolder, MissingCatalogNamesTheFolder) {
    // Without catalog.txt, readCatalog fails, and the reason names the file and KESTAV_VIEWS.
    fs::remove(dir_ / "catalog.txt");
    EXPECT_EQ(viewBind("LX0300", "LX"), nullptr);
    const std::string why = kvViewBindError();
    EXPECT_NE(why.find((dir_ / "catalog.txt").string()), std::string::npos) << why;
    EXPECT_NE(why.find("KESTAV_VIEWS"), std::string::npos) << why;
}

TEST_F(ViewFolder, SuccessfulBindClearsTheReason) {
    // kvViewBindError is per thread and is cleared only by a successful bind.
    EXPECT_EQ(viewBind("LX9999", "LX"), nullptr);
    KvBoundView* v = mustBind("LX0300");
    EXPECT_STREQ(kvViewBindError(), "");
    viewRelease(v);
}

TEST_F(ViewFolder, NullHandlesAreRefused) {
    void* instance = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(viewOpen(nullptr, &session_, kLink, -1, &instance), KV_VIEW_NOT_BOUND);
    EXPECT_EQ(instance, nullptr);
    // The view is checked before the instance, so a null view gives KV_VIEW_NOT_BOUND even when
    // the instance is also null.
    EXPECT_EQ(viewCloseInstance(nullptr, nullptr), KV_VIEW_NOT_BOUND);
    EXPECT_EQ(viewCreateTables(nullptr, &session_, kLink), KV_VIEW_NOT_BOUND);
    EXPECT_EQ(viewDropTables(nullptr, &session_, kLink), KV_VIEW_NOT_BOUND);
    KvCallBlock b{};
    EXPECT_EQ(viewOp(nullptr, &b), KV_INVALID_ARGUMENT);
    EXPECT_EQ(viewRoto(nullptr), nullptr);
    viewRelease(nullptr);
}

TEST_F(ViewFolder, FieldReaderReadsTheFirstRecord) {
    // The 11th byte stays zero after the 10-byte Get, so the name can be compared as a C string.
    char name[11] = {};
    // The reader binds, opens, browses and fetches, and the test view's first Fetch sets NAME to
    // "FIRST".
    EXPECT_EQ(kv::rv::readFirstRecordField(&session_, kLink, "LX0300", 1, name, 10), 1);
    EXPECT_STREQ(name, "FIRST     ");
}

TEST_F(ViewFolder, FieldReaderAnswersZeroWhenNothingIsRead) {
    char buf[10] = {};
    // Four ways to get 0: the bind is refused, the open is refused on link 999, the Get fails with
    // 1142 for field 99, and a 4-byte buffer is too small for the 10-byte NAME.
    EXPECT_EQ(kv::rv::readFirstRecordField(&session_, kLink, "LX9999", 1, buf, sizeof buf), 0);
    EXPECT_EQ(kv::rv::readFirstRecordField(&session_, kFailingLink, "LX0300", 1, buf, sizeof buf), 0);
    EXPECT_EQ(kv::rv::readFirstRecordField(&session_, kLink, "LX0300", 99, buf, sizeof buf), 0);
    EXPECT_EQ(kv::rv::readFirstRecordField(&session_, kLink, "LX0300", 1, buf, 4), 0) << "buffer too small";
}

TEST_F(ViewFolder, ViewReadFieldGoesThroughTheRegisteredReader) {
    char name[11] = {};
    // viewReadField reaches readFirstRecordField only through the reader registered when libbvxrv
    // was loaded.
    EXPECT_EQ(viewReadField(&session_, kLink, "LX0300", 1, name, 10), 1);
    EXPECT_STREQ(name, "FIRST     ");
}

}  // namespace
