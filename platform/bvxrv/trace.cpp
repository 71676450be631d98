// The runtime's diagnostic trace switch and line writer (see trace.h).
#include "trace.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kestav/rv.h"

namespace kv::rv {
namespace {

// -1 until the environment has been read, then 0 or 1.
std::atomic<int> traceState{-1};

int traceFromEnvironment() {
    const char* v = std::getenv("KESTAV_TRACE");
    return v != nullptr && v[0] != '\0' && std::strcmp(v, "0") != 0 ? 1 : 0;
}

}  // namespace

bool traceOn() {
    int state = traceState.load(std::memory_order_relaxed);
    if (state < 0) {
        int expected = -1;
        traceState.compare_exchange_strong(expected, traceFromEnvironment());
        state = traceState.load(std::memory_order_relaxed);
    }
    return state == 1;
}

void traceLine(const char* format, ...) {
    char line[512] = "kestav: ";
    const size_t prefix = std::strlen(line);
    va_list args;
    va_start(args, format);
    std::vsnprintf(line + prefix, sizeof line - prefix - 1, format, args);
    va_end(args);
    // vsnprintf cut the text to leave room for the newline.
    std::strcat(line, "\n");
    std::fputs(line, stderr);
}

}  // namespace kv::rv

extern "C" void kvTraceEnable(int on) { kv::rv::traceState.store(on ? 1 : 0); }
