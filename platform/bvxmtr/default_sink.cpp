// The default progress meter sink (see default_sink.h for the two forms).
#include "default_sink.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kestav/meter.h"

namespace kv::mtr {
namespace {

constexpr int kBarWidth = 20;
constexpr size_t kDefaultColumns = 80;

size_t terminalColumns() {
    winsize ws{};
    if (ioctl(STDERR_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0) return ws.ws_col;
    return kDefaultColumns;
}

void write(const std::string& s) {
    std::fputs(s.c_str(), stderr);
    std::fflush(stderr);
}

}  // namespace

std::string plainLine(const std::string& title, int percent, const std::string& text) {
    std::string line = title + ": " + std::to_string(percent) + "%";
    if (!text.empty()) line += " " + text;
    return line;
}

std::string barLine(const std::string& title, int percent, const std::string& text, size_t columns) {
    const int filled = percent * kBarWidth / 100;  // whole cells only: 100% fills the bar
    char pct[8];
    std::snprintf(pct, sizeof pct, "%3d%%", percent);
    std::string bar = "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '-') + "] " + pct;
    if (!text.empty()) bar += " " + text;
    // One column stays free so that the cursor never wraps to the next line.
    const size_t limit = columns > 1 ? columns - 1 : 0;
    std::string line = title + " " + bar;
    // Too wide: the title goes first (the text says what is being done, and
    // the last one, "... finished", names the title again); the text is cut
    // only when the bar and it alone do not fit.
    if (line.size() > limit) line = bar;
    if (line.size() > limit) {
        size_t cut = limit;
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80) --cut;
        line.resize(cut);
    }
    return line;
}

bool stderrIsTerminal() {
    if (!isatty(STDERR_FILENO)) return false;
    const char* term = std::getenv("TERM");
    return term == nullptr || std::strcmp(term, "dumb") != 0;
}

void defaultSink(void* user, int kind, int16_t percent, const char* text) {
    auto* s = static_cast<DefaultSinkState*>(user);
    const std::string value = text ? text : "";
    switch (kind) {
        case KV_METER_OPEN: s->title = value; break;
        case KV_METER_PERCENT: s->percent = percent; break;
        case KV_METER_TEXT: s->text = value; break;
        case KV_METER_CLOSE: break;
        default: return;
    }
    if (s->terminal) {
        std::string out = "\r" + barLine(s->title, s->percent, s->text, terminalColumns()) + "\033[K";
        if (kind == KV_METER_CLOSE) out += "\n";
        write(out);
        return;
    }
    const bool percentChanged = kind == KV_METER_PERCENT && s->percent != s->lastPrinted;
    if (kind == KV_METER_TEXT || percentChanged) {
        s->lastPrinted = s->percent;
        write(plainLine(s->title, s->percent, s->text) + "\n");
    }
}

}  // namespace kv::mtr
