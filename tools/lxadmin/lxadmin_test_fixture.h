// The fixture of lxadmin's end-to-end tests: a temporary folder, the built
// program run in a child process with its exit status and output captured,
// and a small sample site.
#ifndef LXADMIN_TEST_FIXTURE_H
#define LXADMIN_TEST_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "run_program.h"

namespace lxtest {
namespace fs = std::filesystem;

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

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
        std::vector<std::string> argv{LXADMIN_PATH};
        argv.insert(argv.end(), args.begin(), args.end());
        const kvtest::Ran ran = kvtest::runProgram(
            tmp, argv, tmp / "in", {{"KESTAV_SITE", siteEnv ? std::optional<std::string>(siteEnv) : std::nullopt}});
        return Outcome{ran.exit, ran.out, ran.err};
    }

    // Runs and expects exit status `status`, reporting the output otherwise.
    Outcome expect(int status, std::vector<std::string> args, const std::string& input = "") {
        Outcome r = run(std::move(args), input);
        EXPECT_EQ(r.status, status) << "stdout: " << r.out << "\nstderr: " << r.err;
        return r;
    }

    void makeSite() {
        expect(0, {"site", "create", site, "--no-password"});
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
