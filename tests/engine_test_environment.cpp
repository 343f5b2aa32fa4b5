// Test executables that link the whole engine start like the runner: the
// providers that lower areas ask of the areas above them are installed once,
// before the first test.
#include <gtest/gtest.h>

#include "engine/runner/startup.h"

namespace {

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override { Runner_InstallProviders(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
