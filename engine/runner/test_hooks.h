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
#pragma once

#include <cstdint>

// Reads the variables again (the main loop calls it when it starts).
void TestHooks_Load();

bool TestHooks_NoPacing();
bool TestHooks_ReportFps();
// 0 when unset.
int64_t TestHooks_MaxFrames();
// True and the seed in *seed when a seed is fixed.
bool TestHooks_Seed(int64_t* seed);
