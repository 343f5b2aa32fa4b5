// Environment hooks for tests. Each is read from a RUNNER_TEST_* variable and
// has no effect when the variable is unset (or does not hold a number where
// one is needed). They add no command-line options.
//
//   RUNNER_TEST_NO_PACING   any value: frames run back to back, no waiting
//   RUNNER_TEST_MAX_FRAMES  N > 0: the main loop stops after N frames and
//                           the pass ends normally (exit code 0)
//   RUNNER_TEST_SEED        integer: the random seed is fixed to it
//   RUNNER_TEST_REPORT_FPS  any value: when the main loop ends, a line
//                           "frames: N in S s, F fps" on the main console
//   RUNNER_TEST_DIALOG_ANSWER (read by the dialogs, engine/platform/dialog_box.h)
//   RUNNER_TEST_SCREENSHOTS folder, with RUNNER_TEST_SCREENSHOT_FRAMES
//                           (frame numbers N,N,... counted from 1): the window
//                           as drawn by frame N is saved as
//                           <folder>/frame_<N>.png (a frame that changes the
//                           room draws nothing: its picture is the next drawn
//                           frame's, under its own number)
//
// Tests that run the engine inside their own process set the same hooks
// through TestHooks_SetOverrides instead; an override wins over its variable
// until the overrides are cleared, and TestHooks_Load keeps it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// Reads the variables again (the main loop calls it when it starts).
void TestHooks_Load();

bool TestHooks_NoPacing();
bool TestHooks_ReportFps();
// 0 when unset.
int64_t TestHooks_MaxFrames();
// True and the seed in *seed when a seed is fixed.
bool TestHooks_Seed(int64_t* seed);

// The file that frame `frame` (the count of frames run, from 1) is to be
// saved to, when the screenshot hook lists it; false otherwise.
bool TestHooks_ScreenshotPath(int64_t frame, std::string* path);

// In-process settings; an empty field leaves its variable in force.
struct TestHookOverrides {
    std::optional<bool> noPacing = std::nullopt;
    std::optional<int64_t> maxFrames = std::nullopt;  // 0 or less: no limit
    std::optional<int64_t> seed = std::nullopt;       // a fixed seed
    std::optional<bool> reportFps = std::nullopt;
    std::optional<int32_t> dialogAnswer = std::nullopt;  // every dialog answered with this button value
};
void TestHooks_SetOverrides(const TestHookOverrides& overrides);
// Back to the variables alone.
void TestHooks_ClearOverrides();
