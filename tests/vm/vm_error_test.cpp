/*
 * Checks the three endings of VM_Error on a bare frame. With errors suppressed, it records that an
 * error happened and moves pc to codeSize without showing anything. When reported, it prints an
 * "ERROR!!! :: " line with the formatted message and hands -1 to the exit hook. With no hook, the
 * process itself exits. TearDown removes the hook so later tests do not reach it.
 */
#include "engine/vm/frames/vm_error.h"

#include <gtest/gtest.h>

#include "engine/script/runtime_error.h"
#include "engine/vm/frames/vm_frame.h"
#include "tests/engine_fixture.h"
#include "tests/leak_check.h"

namespace vm_vm_error_test {

namespace {

class VMErrorTest : public EngineTest {
protected:
    void TearDown() override {
        Error_SetExitHook(nullptr);
        EngineTest::TearDown();
    }
};

int g_ExitStatus = 0;

TEST_F(VMErrorTest, SuppressedErrorFinishesTheFrameAndReturns) {
    VMFrame frame;
    frame.pc = 12;
    frame.codeSize = 80;
    Error_SetSuppressed(true);
    VM_Error(&frame, "stack underflow at %d", 12);
    EXPECT_TRUE(Error_State().happened);
    EXPECT_EQ(frame.pc, 80);  // nothing more of this frame runs
    EXPECT_FALSE(Error_State().shown);
}

TEST_F(VMErrorTest, ReportedErrorEndsWithStatusMinusOne) {
    g_ExitStatus = 0;
    Error_SetEnvironment(ErrorEnvironment{});
    Error_GetEnvironment().dialogsEnabled = false;
    Error_SetExitHook([](int status) { g_ExitStatus = status; });
    VMFrame frame;
    frame.codeSize = 8;
    ::testing::internal::CaptureStdout();
    VM_Error(&frame, "unknown opcode %d", 0x3f);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(g_ExitStatus, -1);
    EXPECT_TRUE(Error_State().happened);
    EXPECT_NE(out.find("ERROR!!! :: "), std::string::npos);
    EXPECT_NE(out.find("unknown opcode 63"), std::string::npos);
}

// With no exit hook, status -1 ends the process, and its exit code keeps only the low eight bits,
// 255. The leak check is skipped in that child.
TEST(VMErrorDeathTest, ProcessExitsWith255) {
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            Error_SetEnvironment(ErrorEnvironment{});
            Error_GetEnvironment().dialogsEnabled = false;
            VMFrame frame;
            VM_Error(&frame, "bad frame");
        },
        ::testing::ExitedWithCode(255), "");
}

}  // namespace

}  // namespace vm_vm_error_test
