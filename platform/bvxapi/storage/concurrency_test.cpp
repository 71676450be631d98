// Several processes, each its own session on one company database, changing
// one table at once: each its own record, one field each of a shared record
// (found changed by another session, reconciled, written again) and a
// counter under a record lock in a transaction.  Afterwards every committed
// change must be there: none lost, none counted twice.
//
// The workers are this test program run again on one test
// (ConcurrencyWorker.DISABLED_Run) with their orders in the environment.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "storage/storage_test_support.h"

extern char** environ;

namespace kv::storage::test {
namespace {

constexpr int kWorkers = 4;
constexpr int kRounds = 20;

// Key NO; F0..F3 one per worker; COUNT the counter.
const TableSpec& sharedTable() {
    static const TableSpec t("KVCONC",
                             {{"NO", KV_TYPE_CHAR, 8},
                              {"F0", KV_TYPE_DECIMAL, 5, 0},
                              {"F1", KV_TYPE_DECIMAL, 5, 0},
                              {"F2", KV_TYPE_DECIMAL, 5, 0},
                              {"F3", KV_TYPE_DECIMAL, 5, 0},
                              {"COUNT", KV_TYPE_DECIMAL, 8, 0},
                              {"AUDTDATE", KV_TYPE_DATE, 5},
                              {"AUDTTIME", KV_TYPE_TIME, 5},
                              {"AUDTUSER", KV_TYPE_CHAR, 8},
                              {"AUDTORG", KV_TYPE_CHAR, 6}},
                             {{0}});
    return t;
}

// A worker's session: what it does, each step retried while another session
// is in the way (106 locked, 122 changed: reconciled first).
class Worker {
public:
    Worker(KvLink link, KvFile file, int id) : link_(link), file_(file), id_(id) {}

    bool run(int rounds, std::string& why) {
        const std::string own = "OWN" + std::to_string(id_), mine = "F" + std::to_string(id_);
        for (int r = 1; r <= rounds; ++r) {
            if (!retry([&] { return setField(own, "COUNT", r); }, why)) return false;
            if (!retry([&] { return setField("SHARED", mine, r); }, why)) return false;
            if (!retry([&] { return countUnderLock(); }, why)) return false;
        }
        return true;
    }

private:
    // Read, change one field, update; after 122 reconcile and update again.
    KvStatus setField(const std::string& no, const std::string& field, int value) {
        Rec rec(sharedTable());
        rec.set("NO", no);
        if (KvStatus s = dbRead(link_, file_, 0, rec.data()); s != KV_OK) return s;
        rec.set(field, std::to_string(value));
        KvStatus s = dbUpdate(link_, file_, rec.data());
        while (s == KV_CHANGED_BY_OTHER) {
            if (KvStatus m = dbReconcile(link_, file_, -1, rec.data()); m != KV_OK) return m;
            s = dbUpdate(link_, file_, rec.data());
        }
        return s;
    }
    KvStatus countUnderLock() {
        int32_t level = 0;
        if (KvStatus s = txBegin(link_, &level); s != KV_OK) return s;
        Rec rec(sharedTable());
        rec.set("NO", "COUNTER");
        KvStatus s = dbReadLock(link_, file_, 0, rec.data());
        if (s == KV_OK) {
            rec.set("COUNT", std::to_string(std::stol(rec.get("COUNT")) + 1));
            s = dbUpdate(link_, file_, rec.data());
        }
        if (s == KV_OK) return txCommit(link_, level);
        txRollback(link_, level);
        return s;
    }
    template <class Step>
    bool retry(Step step, std::string& why) {
        for (int attempt = 0; attempt < 200; ++attempt) {
            KvStatus s = step();
            if (s == KV_OK) return true;
            KvDbError e{};
            dbLastError(link_, &e);
            if (s != KV_LOCKED) {
                why = "status " + std::to_string(s) + ": " + e.text;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5 + attempt % 7));
        }
        why = "still locked after 200 attempts";
        return false;
    }
    KvLink link_;
    KvFile file_;
    int id_;
};

// The worker's side: the environment gives the database and the worker's number.
TEST(ConcurrencyWorker, DISABLED_Run) {
    const char* location = std::getenv("KV_WORKER_LOCATION");
    const char* id = std::getenv("KV_WORKER_ID");
    ASSERT_TRUE(location && id) << "run by ConcurrencyTest only";
    const int n = std::atoi(id);
    LinkOwner owner{"W" + std::string(id), "SAMLTD", "USD", nullptr};
    KvLink link = 0;
    ASSERT_EQ(testBackend() == TestBackend::Postgres ? openPostgresLink(location, owner, &link)
                                                     : openSqliteLink(location, owner, &link),
              KV_OK)
        << lastOpenError();
    KvFile file = 0;
    ASSERT_EQ(dbOpenTable(link, &sharedTable().header, 0, &file), KV_OK);
    std::string why;
    EXPECT_TRUE(Worker(link, file, n).run(kRounds, why)) << "worker " << n << ": " << why;
    closeLink(link);
}

class ConcurrencyTest : public StorageTest {
protected:
    pid_t spawnWorker(int id) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) env.emplace_back(*e);
        env.push_back("KV_WORKER_LOCATION=" + location());
        env.push_back("KV_WORKER_ID=" + std::to_string(id));
        std::vector<char*> envp;
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string self = "/proc/self/exe", filter = "--gtest_filter=ConcurrencyWorker.DISABLED_Run",
                    disabled = "--gtest_also_run_disabled_tests", brief = "--gtest_brief=1";
        char* argv[] = {self.data(), filter.data(), disabled.data(), brief.data(), nullptr};
        pid_t pid = -1;
        EXPECT_EQ(posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv, envp.data()), 0);
        return pid;
    }
};

TEST_F(ConcurrencyTest, NoCommittedChangeIsLost) {
    KvFile f = create(sharedTable());
    std::vector<std::string> keys{"SHARED", "COUNTER"};
    for (int i = 0; i < kWorkers; ++i) keys.push_back("OWN" + std::to_string(i));
    for (const std::string& no : keys) {
        Rec r(sharedTable());
        r.set("NO", no);
        ASSERT_EQ(dbInsert(link_, f, r.data()), KV_OK) << errorText();
    }
    std::vector<pid_t> pids;
    for (int i = 0; i < kWorkers; ++i) pids.push_back(spawnWorker(i));
    for (pid_t pid : pids) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a worker failed (its output is above)";
    }
    // Every worker's last value in its own record and its field of the
    // shared one; the counter counts every locked increment once.
    auto read = [&](const std::string& no) {
        Rec r(sharedTable());
        r.set("NO", no);
        EXPECT_EQ(dbRead(link_, f, 0, r.data()), KV_OK) << errorText();
        return r;
    };
    const std::string last = std::to_string(kRounds);
    for (int i = 0; i < kWorkers; ++i) {
        EXPECT_EQ(read("OWN" + std::to_string(i)).get("COUNT"), last) << "worker " << i;
        EXPECT_EQ(read("SHARED").get("F" + std::to_string(i)), last) << "worker " << i;
    }
    EXPECT_EQ(read("COUNTER").get("COUNT"), std::to_string(kWorkers * kRounds));
}

}  // namespace
}  // namespace kv::storage::test
