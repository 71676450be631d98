// Tests of the progress meter: the events a sink receives, the default sink's
// plain lines on a pipe, and the terminal bar's layout.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "default_sink.h"
#include "kestav/meter.h"

namespace {

// A sink that renders every event as "kind:percent:text;".
void recordingSink(void* user, int kind, int16_t percent, const char* text) {
    *static_cast<std::string*>(user) +=
        std::to_string(kind) + ":" + std::to_string(percent) + ":" + text + ";";
}

// The meter steps of a module activation, as the initialization view drives them.
void activationSteps() {
    KvMeter* m = meterOpen(nullptr, "Activating Veltran");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(meterPercent(m, 0), KV_OK);
    EXPECT_EQ(meterText(m, "creating options"), KV_OK);
    EXPECT_EQ(meterPercent(m, 16), KV_OK);
    EXPECT_EQ(meterPercent(m, 16), KV_OK);  // unchanged: no new plain line
    EXPECT_EQ(meterText(m, "creating item rates"), KV_OK);
    EXPECT_EQ(meterPercent(m, 150), KV_OK);  // clamped
    EXPECT_EQ(meterText(m, "Activating Veltran finished"), KV_OK);
    EXPECT_EQ(meterClose(m), KV_OK);
}

class Meter : public ::testing::Test {
protected:
    void TearDown() override { meterSetSink(nullptr, nullptr); }
};

TEST_F(Meter, SinkReceivesEveryEvent) {
    std::string events;
    meterSetSink(&recordingSink, &events);
    activationSteps();
    EXPECT_EQ(events,
              "0:0:Activating Veltran;"
              "1:0:;"
              "2:0:creating options;"
              "1:16:creating options;"
              "1:16:creating options;"
              "2:16:creating item rates;"
              "1:100:creating item rates;"
              "2:100:Activating Veltran finished;"
              "3:100:Activating Veltran finished;");
}

TEST_F(Meter, MeterKeepsTheSinkItOpenedWith) {
    std::string first, second;
    meterSetSink(&recordingSink, &first);
    KvMeter* m = meterOpen(nullptr, "T");
    meterSetSink(&recordingSink, &second);
    meterPercent(m, -4);
    meterClose(m);
    EXPECT_EQ(first, "0:0:T;1:0:;3:0:;");
    EXPECT_EQ(second, "");
}

TEST_F(Meter, NullMeterIsRefused) {
    EXPECT_EQ(meterPercent(nullptr, 5), KV_INVALID_ARGUMENT);
    EXPECT_EQ(meterText(nullptr, "x"), KV_INVALID_ARGUMENT);
    EXPECT_EQ(meterClose(nullptr), KV_INVALID_ARGUMENT);
}

// Run steps with standard error on a pipe; answers what was written.
std::string stderrThroughPipe(void (*steps)()) {
    int fds[2];
    if (pipe(fds) != 0) return "pipe failed";
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    dup2(fds[1], STDERR_FILENO);
    close(fds[1]);
    steps();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::string out;
    char buf[256];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
    close(fds[0]);
    return out;
}

TEST_F(Meter, DefaultSinkWritesPlainLinesOnAPipe) {
    EXPECT_EQ(stderrThroughPipe(&activationSteps),
              "Activating Veltran: 0%\n"
              "Activating Veltran: 0% creating options\n"
              "Activating Veltran: 16% creating options\n"
              "Activating Veltran: 16% creating item rates\n"
              "Activating Veltran: 100% creating item rates\n"
              "Activating Veltran: 100% Activating Veltran finished\n");
}

TEST(MeterBar, Layout) {
    const struct {
        int percent;
        const char* text;
        size_t columns;
        const char* expected;
    } cases[] = {
        {0, "", 80, "Title [--------------------]   0%"},
        {33, "tables", 80, "Title [######--------------]  33% tables"},
        {100, "done", 80, "Title [####################] 100% done"},
        // Too wide with the title: the bar and the text without it.
        {100, "Title finished", 48, "[####################] 100% Title finished"},
        {50, "a long text", 41, "[##########----------]  50% a long text"},
        // Too wide even so: the text is cut, never splitting a multi-byte
        // character ("é" is two bytes).
        {50, "a long text", 32, "[##########----------]  50% a l"},
        {50, "\xC3\xA9t\xC3\xA9", 33, "[##########----------]  50% \xC3\xA9t"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        EXPECT_EQ(kv::mtr::barLine("Title", c.percent, c.text, c.columns), c.expected);
    }
}

}  // namespace
