// Deadlines in tests only guard against a hang: a test waits for what it
// expects (an answer from a thread, a child process, a server, a device)
// until it happens, and gives up only after HangGuard(), long enough that a
// busy machine or a sanitizer never reaches it. What a test checks is the
// work done (steps, calls, lookups, frames), never how long it took; times
// belong in bench/.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace test_support {

// True in the sanitizer builds. Test code under AddressSanitizer builds
// uninstrumented and learns of it from RUNNER_TEST_UNDER_ASAN.
inline constexpr bool kUnderSanitizer =
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__) || defined(RUNNER_TEST_UNDER_ASAN)
    true;
#else
    false;
#endif

// The longest a test waits for something that should happen soon: a minute,
// three under a sanitizer.
inline std::chrono::steady_clock::duration HangGuard() { return std::chrono::seconds(kUnderSanitizer ? 180 : 60); }

// The same in microseconds and milliseconds, for waits on the engine's
// clock (Timing_Time).
inline int64_t HangGuardMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(HangGuard()).count();
}
inline int64_t HangGuardMilliseconds() { return HangGuardMicroseconds() / 1000; }

// Checks `done` every `pause` until it holds (true) or HangGuard() has
// passed (false).
inline bool WaitUntil(const std::function<bool()>& done,
                      std::chrono::steady_clock::duration pause = std::chrono::milliseconds(1)) {
    const auto end = std::chrono::steady_clock::now() + HangGuard();
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(pause);
    }
    return true;
}

}  // namespace test_support
