// For tests that need something from the machine (a virtual X server, a
// font): `if (!have) SKIP_OUTSIDE_CI() << "no virtual X server";` skips the
// test on a developer's machine that lacks it, but fails it in CI
// (environment CI=true), so a CI run missing a package cannot stay green
// without running these tests.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace test_support {

inline bool RunningInCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace test_support

#define SKIP_OUTSIDE_CI()                                                                                         \
    return GTEST_MESSAGE_(::test_support::RunningInCi() ? "Failed: missing in CI (CI=true)" : "Skipped",         \
                          ::test_support::RunningInCi() ? ::testing::TestPartResult::kFatalFailure                \
                                                        : ::testing::TestPartResult::kSkip)
