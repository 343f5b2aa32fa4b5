/*
 * Reads test-run settings from RUNNER_TEST_* environment variables into file-scope values. They
 * load on the first query, and an explicit TestHooks_Load rereads them. Each query returns an
 * override from TestHooks_SetOverrides when one is set, and the environment value otherwise.
 * Screenshot frames are kept sorted and without repeats, so each query is a binary search.
 */
#include "engine/runner/test_hooks.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "engine/platform/dialog_box.h"

namespace {

bool g_Loaded = false;
bool g_NoPacing = false;
bool g_ReportFps = false;
int64_t g_MaxFrames = 0;
bool g_HasSeed = false;
int64_t g_Seed = 0;
TestHookOverrides g_Overrides;
std::string g_ShotFolder;
std::vector<int64_t> g_ShotFrames;  // sorted, no repeats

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

// "N,N,...": whole numbers above 0; anything else in the list drops it all.
std::vector<int64_t> ParseFrameList(const char* text) {
    std::vector<int64_t> frames;
    if (!text) return frames;
    std::string list(text);
    size_t start = 0;
    while (start <= list.size()) {
        size_t comma = list.find(',', start);
        if (comma == std::string::npos) comma = list.size();
        int64_t n = 0;
        if (!ParseInteger(list.substr(start, comma - start).c_str(), &n) || n < 1) return {};
        frames.push_back(n);
        start = comma + 1;
    }
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    return frames;
}

void EnsureLoaded() {
    if (!g_Loaded) TestHooks_Load();
}

}  // namespace

void TestHooks_Load() {
    g_Loaded = true;
    // Presence alone turns pacing off and FPS reporting on; the values are not read.
    g_NoPacing = std::getenv("RUNNER_TEST_NO_PACING") != nullptr;
    g_ReportFps = std::getenv("RUNNER_TEST_REPORT_FPS") != nullptr;
    int64_t frames = 0;
    // A missing, malformed or non-positive value gives 0.
    g_MaxFrames = ParseInteger(std::getenv("RUNNER_TEST_MAX_FRAMES"), &frames) && frames > 0 ? frames : 0;
    g_HasSeed = ParseInteger(std::getenv("RUNNER_TEST_SEED"), &g_Seed);
    if (!g_HasSeed) g_Seed = 0;
    const char* folder = std::getenv("RUNNER_TEST_SCREENSHOTS");
    g_ShotFolder = folder ? folder : "";
    // The frame list is parsed only when a folder is set; with no folder, no frame ever matches.
    g_ShotFrames =
        g_ShotFolder.empty() ? std::vector<int64_t>{} : ParseFrameList(std::getenv("RUNNER_TEST_SCREENSHOT_FRAMES"));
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
    // An override of 0 or less reads as 0, just like the environment value.
    if (g_Overrides.maxFrames) return *g_Overrides.maxFrames > 0 ? *g_Overrides.maxFrames : 0;
    return g_MaxFrames;
}

bool TestHooks_Seed(int64_t* seed) {
    EnsureLoaded();
    // An override seed counts as fixed even when the seed pointer is null.
    if (g_Overrides.seed) {
        if (seed) *seed = *g_Overrides.seed;
        return true;
    }
    if (g_HasSeed && seed) *seed = g_Seed;
    return g_HasSeed;
}

bool TestHooks_ScreenshotPath(int64_t frame, std::string* path) {
    EnsureLoaded();
    // Relies on g_ShotFrames being sorted. Example: folder "out" and frame 30 give
    // "out/frame_30.png".
    if (!std::binary_search(g_ShotFrames.begin(), g_ShotFrames.end(), frame)) return false;
    if (path) *path = g_ShotFolder + "/frame_" + std::to_string(frame) + ".png";
    return true;
}

void TestHooks_SetOverrides(const TestHookOverrides& overrides) {
    g_Overrides = overrides;
    // A dialog answer in the overrides is passed on to the dialog box; overrides without one clear
    // it.
    DialogBox_SetTestAnswer(overrides.dialogAnswer ? &*overrides.dialogAnswer : nullptr);
}

void TestHooks_ClearOverrides() { TestHooks_SetOverrides(TestHookOverrides{}); }
