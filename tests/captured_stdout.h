// What a piece of code writes to standard output, for tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace test_support {

inline std::string CapturedStdout(void (*write)()) {
    testing::internal::CaptureStdout();
    write();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace test_support
