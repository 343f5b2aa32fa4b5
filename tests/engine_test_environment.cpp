// Test executables that link the whole engine start like the runner: the
// providers that lower areas ask of the areas above them are installed once,
// before the first test.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include "engine/debugger/debugger.h"
#include "engine/runner/input_record.h"
#include "engine/runner/startup.h"

namespace {

#if defined(__SANITIZE_ADDRESS__) || defined(RUNNER_TEST_UNDER_ASAN)
// The system GL and sound libraries the engine opens at run time keep some
// memory for the process's lifetime and are unloaded when the engine lets
// go of them; the leak checker then finds that memory without an owner:
// keep them loaded, so what they hold stays theirs.
void PinSystemLibraries() {
    for (const char* library :
         {"libGLX_mesa.so.0", "/usr/lib/x86_64-linux-gnu/dri/swrast_dri.so", "libopenal.so.1"})
        dlopen(library, RTLD_NOW | RTLD_NODELETE | RTLD_GLOBAL);
}
#else
void PinSystemLibraries() {}
#endif

class EngineEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        PinSystemLibraries();
        Debugger_Install();
        Runner_InstallProviders();
    }
    // Registering the builtins opens the gamepad slots; close them as the
    // runner does at exit.
    void TearDown() override { IO_End(); }
};

const ::testing::Environment* const g_Environment = ::testing::AddGlobalTestEnvironment(new EngineEnvironment);

}  // namespace
