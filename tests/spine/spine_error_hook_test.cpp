#include "engine/spine/spine_error_hook.h"

#include <gtest/gtest.h>

#include "tests/captured_stdout.h"

#include <cstdio>
#include <string>

namespace {

using test_support::CapturedStdout;

TEST(SpineErrorHook, ErrorsAreLoggedCountedAndKept) {
    Spine_ResetErrors();
    EXPECT_EQ(CapturedStdout([] { Spine_ErrorHook("bad bone"); }), "Spine Error:bad bone\n");
    std::string longText(3000, 'x');
    testing::internal::CaptureStdout();
    Spine_ErrorHook(longText.c_str());
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(Spine_ErrorCount(), 2);
    EXPECT_EQ(std::string(Spine_LastError()), std::string(1023, 'x'));
    Spine_ResetErrors();
    EXPECT_EQ(Spine_ErrorCount(), 0);
}

}  // namespace
