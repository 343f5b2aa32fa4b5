#include "engine/spine/spine_error_hook.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

std::string Captured(void (*write)()) {
    testing::internal::CaptureStdout();
    write();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

TEST(SpineErrorHook, ErrorsAreLoggedCountedAndKept) {
    Spine_ResetErrors();
    EXPECT_EQ(Captured([] { Spine_ErrorHook("bad bone"); }), "Spine Error:bad bone\n");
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
