// Tests of the status hooks and the trace they write to standard error.
#include <gtest/gtest.h>

#include <string>

#include "kestav/rv.h"

namespace {

// The view answers KV_WARNING with nothing in the high bits. Since this routine belongs to no
// library the manager loaded, viewIdOfRoutine finds no ID for it, and callView names it "(view)"
// in the trace.
int32_t answerWarning(KvCallBlock*, int32_t) { return KV_WARNING; }

class Trace : public ::testing::Test {
protected:
    // kvTraceEnable overrides KESTAV_TRACE from then on, so each test is left with tracing off and
    // writes nothing unasked.
    void TearDown() override { kvTraceEnable(0); }
};

TEST_F(Trace, HooksPassTheStatusThrough) {
    for (int on : {0, 1}) {
        // The answer must not depend on the trace switch, so every status is checked once with
        // tracing off and once with it on.
        kvTraceEnable(on);
        ::testing::internal::CaptureStderr();
        // Statuses that are zero, positive, negative and near the 16-bit maximum all come back
        // unchanged from all three hooks.
        for (KvStatus s : {KvStatus{0}, KvStatus{10}, KvStatus{-3}, KvStatus{1142}, KvStatus{32766}}) {
            EXPECT_EQ(statusByOp(8, s), s);
            EXPECT_EQ(statusByLink(3, s), s);
            EXPECT_EQ(statusByStep(128, s), s);
        }
        ::testing::internal::GetCapturedStderr();
    }
}

TEST_F(Trace, OnlyNonzeroStatusesAreTraced) {
    kvTraceEnable(1);
    ::testing::internal::CaptureStderr();
    // A zero status writes no line, so the capture holds only the three failing steps, each tagged
    // with its kind.
    statusByOp(8, 0);
    statusByOp(8, 1142);
    statusByLink(3, -3);
    statusByStep(128, 125);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "kestav: op 8 status 1142\n"
              "kestav: link step 3 status -3\n"
              "kestav: step 128 status 125\n");
}

TEST_F(Trace, ViewCallsAreTraced) {
    kvTraceEnable(1);
    KvCallBlock b{};
    b.op = KV_OP_VERIFY;
    ::testing::internal::CaptureStderr();
    // KV_OP_VERIFY shows as op 10, and the routine's status is returned as well as traced.
    EXPECT_EQ(viewOp(&answerWarning, &b), KV_WARNING);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "kestav: call (view) op 10 -> 10\n");
}

TEST_F(Trace, NothingIsWrittenWhenOff) {
    kvTraceEnable(0);
    KvCallBlock b{};
    ::testing::internal::CaptureStderr();
    statusByOp(8, 1142);
    viewOp(&answerWarning, &b);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
