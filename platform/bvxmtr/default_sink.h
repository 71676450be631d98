// The default progress meter sink: a bar redrawn in place when standard error
// is a terminal, plain lines otherwise.
//
// Terminal form, redrawn with '\r' on every event and closed with a newline
// (cut to the terminal's width, the rest of the line erased with ESC [K):
//   Activating Veltran [######--------------]  33% creating freight bills
// Plain form, one line per text and per change of the percentage:
//   Activating Veltran: 33% creating freight bills
#ifndef KV_MTR_DEFAULT_SINK_H
#define KV_MTR_DEFAULT_SINK_H

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::mtr {

// What the default sink knows of one meter; the meter passes it as the
// sink's user data.
struct DefaultSinkState {
    bool terminal = false;  // decided when the meter opens
    std::string title;
    int percent = 0;
    int lastPrinted = -1;  // percentage of the last plain line, -1 before the first
    std::string text;
};

std::string plainLine(const std::string& title, int percent, const std::string& text);
// The bar line without the leading '\r' and trailing erase, at most columns - 1
// bytes, never cutting a UTF-8 character in two.
std::string barLine(const std::string& title, int percent, const std::string& text, size_t columns);

// Whether standard error is a terminal that can redraw a line.
bool stderrIsTerminal();

// The sink itself (user = DefaultSinkState*).
void defaultSink(void* user, int kind, int16_t percent, const char* text);

}  // namespace kv::mtr

#endif
