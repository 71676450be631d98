// A throwaway site for the fuzz targets: one SQLite company TEST with the
// landed-cost module activated, signed on as ADMIN, in a temporary folder
// (kv-fuzz-* under $TMPDIR, else /tmp).  libFuzzer ends a run with exit()
// and never destroys what the target made, so the one company of a process
// is made by forProcess(), which removes it again from an atexit handler.
// A crash, timeout or memory limit ends the process with _Exit: then the
// folder stays for a look (scripts/fuzz.sh removes its runs' folders).
#pragma once

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "kestav/meter.h"
#include "kestav/rv.h"
#include "kestav/session.h"
#include "site/site.h"
#include "storage/links.h"

namespace kvfuzz {

class TempCompany {
public:
    // The process's company, made on the first call and removed at exit.
    static TempCompany& forProcess() {
        static TempCompany* company = nullptr;
        if (!company) {
            company = new TempCompany();
            if (std::atexit([] {
                    delete company;
                    company = nullptr;
                }) != 0)
                fail("no exit handler");
        }
        return *company;
    }

    TempCompany(const TempCompany&) = delete;
    TempCompany& operator=(const TempCompany&) = delete;
    ~TempCompany() {
        if (session_) kvSignOff(session_);
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    KvSession* session() const { return session_; }
    const std::string& dir() const { return dir_; }

private:
    TempCompany() {
        // The module's strings and messages from the source tree, unless given.
        setenv("KESTAV_RESOURCES", KV_SOURCE_DIR "/resources", 0);
        meterSetSink([](void*, int, int16_t, const char*) {}, nullptr);
        std::error_code ec;
        std::filesystem::path base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
        std::string tmpl = (base / "kv-fuzz-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) fail("no temporary folder");
        dir_ = tmpl;
        std::filesystem::remove(dir_);
        std::unique_ptr<kv::site::Site> site;
        if (!kv::site::Site::create(dir_, site).ok()) fail("site not created");
        kv::site::CompanyRecord c;
        c.id = "TEST";
        c.name = "Fuzz company";
        c.homeCurrency = "USD";
        if (!site->addCompany(c).ok() || !site->findCompany("TEST", c).ok()) fail("company not added");
        std::string path;
        KvLink link = 0;
        if (!site->companyDatabasePath(c, path).ok() ||
            kv::storage::openSqliteLink(path, {"ADMIN", "TEST", "USD"}, &link) != 0)
            fail("company database not created");
        kv::storage::closeLink(link);
        site.reset();
        if (kvSignOn(dir_.c_str(), "TEST", "ADMIN", nullptr, &session_) != 0) fail("sign-on refused");
        KvBoundView* init = viewBind("LX0100", "LX");
        void* inst = nullptr;
        if (!init || viewOpen(init, session_, session_->companyLink, -1, &inst) != 0) fail("LX0100 not opened");
        KvCallBlock b{};
        b.op = KV_OP_PROCESS;
        b.instance = inst;
        if (viewOp(viewRoto(init), &b) != 0) fail("module not activated");
        viewCloseInstance(init, inst);
        viewRelease(init);
        kvErrorClear(session_);
    }
    [[noreturn]] static void fail(const char* why) {
        std::fprintf(stderr, "fuzz setup: %s\n", why);
        std::abort();
    }
    std::string dir_;
    KvSession* session_ = nullptr;
};

}  // namespace kvfuzz
