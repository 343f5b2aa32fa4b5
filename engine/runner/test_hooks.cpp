#include "engine/runner/test_hooks.h"

#include <cerrno>
#include <cstdlib>

#include "engine/platform/dialog_box.h"

namespace {

bool g_Loaded = false;
bool g_NoPacing = false;
bool g_ReportFps = false;
int64_t g_MaxFrames = 0;
bool g_HasSeed = false;
int64_t g_Seed = 0;
TestHookOverrides g_Overrides;

// Whole base-10 number, nothing else in the text.
bool ParseInteger(const char* text, int64_t* out) {
    if (!text || !*text) return false;
    char* end = nullptr;
    errno = 0;
    long long v = std::strtoll(text, &end, 10);
    if (errno != 0 || end == text || *end != 0) return false;
    *out = v;
    return true;
}

void EnsureLoaded() {
    if (!g_Loaded) TestHooks_Load();
}

}  // namespace

void TestHooks_Load() {
    g_Loaded = true;
    g_NoPacing = std::getenv("RUNNER_TEST_NO_PACING") != nullptr;
    g_ReportFps = std::getenv("RUNNER_TEST_REPORT_FPS") != nullptr;
    int64_t frames = 0;
    g_MaxFrames = ParseInteger(std::getenv("RUNNER_TEST_MAX_FRAMES"), &frames) && frames > 0 ? frames : 0;
    g_HasSeed = ParseInteger(std::getenv("RUNNER_TEST_SEED"), &g_Seed);
    if (!g_HasSeed) g_Seed = 0;
}

bool TestHooks_NoPacing() {
    EnsureLoaded();
    return g_Overrides.noPacing.value_or(g_NoPacing);
}

bool TestHooks_ReportFps() {
    EnsureLoaded();
    return g_Overrides.reportFps.value_or(g_ReportFps);
}

int64_t TestHooks_MaxFrames() {
    EnsureLoaded();
    if (g_Overrides.maxFrames) return *g_Overrides.maxFrames > 0 ? *g_Overrides.maxFrames : 0;
    return g_MaxFrames;
}

bool TestHooks_Seed(int64_t* seed) {
    EnsureLoaded();
    if (g_Overrides.seed) {
        if (seed) *seed = *g_Overrides.seed;
        return true;
    }
    if (g_HasSeed && seed) *seed = g_Seed;
    return g_HasSeed;
}

void TestHooks_SetOverrides(const TestHookOverrides& overrides) {
    g_Overrides = overrides;
    DialogBox_SetTestAnswer(overrides.dialogAnswer ? &*overrides.dialogAnswer : nullptr);
}

void TestHooks_ClearOverrides() { TestHooks_SetOverrides(TestHookOverrides{}); }
