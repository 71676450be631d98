// The fixture of lxadmin's end-to-end tests: a temporary folder, the built
// program run in a child process with its exit status and output captured,
// and a small sample site.
#ifndef LXADMIN_TEST_FIXTURE_H
#define LXADMIN_TEST_FIXTURE_H

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace lxtest {
namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

inline std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class Lxadmin : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/lxadmin-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        tmp = pattern;
        site = (tmp / "site").string();
    }
    void TearDown() override { fs::remove_all(tmp); }

    // Runs lxadmin with args; input goes to its standard input; siteEnv, when
    // given, becomes KESTAV_SITE (else it is unset).
    Outcome run(std::vector<std::string> args, const std::string& input = "",
            const char* siteEnv = nullptr) {
        std::ofstream(tmp / "in") << input;
        pid_t pid = fork();
        if (pid == 0) {
            if (siteEnv) setenv("KESTAV_SITE", siteEnv, 1);
            else unsetenv("KESTAV_SITE");
            int in = open((tmp / "in").c_str(), O_RDONLY);
            int out = open((tmp / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int err = open((tmp / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv{const_cast<char*>(LXADMIN_PATH)};
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(LXADMIN_PATH, argv.data());
            _exit(127);
        }
        Outcome r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = slurp(tmp / "out");
        r.err = slurp(tmp / "err");
        return r;
    }

    // Runs and expects exit status `status`, reporting the output otherwise.
    Outcome expect(int status, std::vector<std::string> args, const std::string& input = "") {
        Outcome r = run(std::move(args), input);
        EXPECT_EQ(r.status, status) << "stdout: " << r.out << "\nstderr: " << r.err;
        return r;
    }

    void makeSite() {
        expect(0, {"site", "create", site});
        expect(0, {"company", "create", site, "samltd", "--name", "Sample Importers Ltd.",
                   "--home-currency", "cad"});
        expect(0, {"user", "add", site, "clerk", "--password-stdin"}, "Secret1\n");
        expect(0, {"user", "add", site, "viewer"});
        expect(0, {"group", "add", site, "SAMLTD", "BUYERS", "LXFBC", "lxmaintain"});
        expect(0, {"user", "assign", site, "SAMLTD", "CLERK", "BUYERS"});
    }

    fs::path tmp;
    std::string site;
};

}  // namespace lxtest

#endif
