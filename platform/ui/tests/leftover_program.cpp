// A UI program library for the registry's tests: each run leaves an object
// of its own class behind, deleted later by the caller's event loop (as a
// program's closed window is), and answers how often it has run in this
// process ("RUNS=n").
#include <QObject>
#include <cstdio>

namespace {

class Leftover : public QObject {
public:
    ~Leftover() override { alive = false; }
    bool alive = true;
};

int runs = 0;

}  // namespace

extern "C" __attribute__((visibility("default"))) int kvUiProgramRun(const char*, const char*, const char*, void*,
                                                                      char* result, size_t resultSize) {
    (new Leftover)->deleteLater();
    std::snprintf(result, resultSize, "RUNS=%d\n", ++runs);
    return 0;
}
