// The base fixture of tests on the whole engine: every test starts and ends
// with one reset pass of the lifecycle table (engine/runner/lifecycle.h), the
// path the runner's own restart takes, so no test sees what another left.
// A fixture that overrides SetUp or TearDown calls EngineTest's first in
// SetUp and last in TearDown.
#pragma once

#include <gtest/gtest.h>

#include "engine/runner/lifecycle.h"

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { Lifecycle_ResetAll(); }
    void TearDown() override { Lifecycle_ResetAll(); }
};
