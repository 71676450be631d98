// Running a built program of the project in a child process (no shell) with
// its standard input from a file and its output and errors captured: the
// end-to-end tests of the command-line tools.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace kvtest {

namespace fs = std::filesystem;

struct Ran {
    int exit = -1;  // the exit status; -1 when the program did not end normally
    std::string out;
    std::string err;
    std::vector<std::string> lines() const {
        std::vector<std::string> v;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) v.push_back(l);
        return v;
    }
};

inline std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Variables set (a value) or removed (none) in the child only.
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Runs args[0] with args; standard input from inFile when given (else the
// test's own), output and errors into stdout.txt and stderr.txt of dir.
inline Ran runProgram(const fs::path& dir, const std::vector<std::string>& args, const fs::path& inFile = {},
                      const Environment& env = {}) {
    const fs::path out = dir / "stdout.txt", err = dir / "stderr.txt";
    const pid_t pid = fork();
    if (pid == 0) {
        auto redirect = [](const fs::path& p, int fd, bool write) {
            FILE* f = std::fopen(p.c_str(), write ? "wb" : "rb");
            if (!f) _exit(127);
            dup2(fileno(f), fd);
        };
        redirect(out, 1, true);
        redirect(err, 2, true);
        if (!inFile.empty()) redirect(inFile, 0, false);
        for (const auto& [name, value] : env) {
            if (value) setenv(name.c_str(), value->c_str(), 1);
            else unsetenv(name.c_str());
        }
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Ran r;
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status)) r.exit = WEXITSTATUS(status);
    r.out = readFile(out);
    r.err = readFile(err);
    return r;
}

}  // namespace kvtest
