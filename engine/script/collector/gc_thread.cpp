// The "GC Thread": clears the contents of objects the collector hands over,
// pacing itself so that a cycle's work is spread over at most 40 ms.
#include <algorithm>

#include "engine/foundation/thread.h"
#include "engine/foundation/timing.h"
#include "engine/script/collector/gc_state.h"
#include "engine/script/gc.h"

namespace {

// Upper bound on the window over which one cycle's sleep is spread.
constexpr int64_t kMaxCycleMicroseconds = 40000;
constexpr int64_t kSleepSliceMicroseconds = 2000;

bool WorkWaiting() {
    const uint32_t handed = GC_State().handed.load(std::memory_order_acquire);
    const uint32_t finished = GC_State().finished.load(std::memory_order_relaxed);
    // The signed difference still works after the counters wrap: handed 1 and finished 0xFFFFFFFF
    // give 2.
    return static_cast<int32_t>(handed - finished) > 0;
}

// Sleeps in short slices so that a stop request is noticed quickly.
void PacedSleep(Thread* self, int64_t microseconds) {
    // Stop is checked before each slice of at most 2 ms, so a stop request waits at most about one
    // slice.
    while (microseconds > 0 && !self->StopRequested()) {
        const int64_t slice = std::min(microseconds, kSleepSliceMicroseconds);
        Platform_Sleep(slice);
        microseconds -= slice;
    }
}

void ThreadMain(Thread* self) {
    int64_t previousStart = -1;
    int64_t sleep = 0;
    while (!self->StopRequested()) {
        // Wake is read before the work check, so a hand-over that lands between the check and the
        // wait has already changed it and the wait returns at once.
        const uint32_t seen = GC_State().wake.load(std::memory_order_acquire);
        if (!WorkWaiting()) {
            if (self->StopRequested()) break;
            GC_State().wake.wait(seen, std::memory_order_acquire);
            continue;
        }
        const int64_t start = Timing_Time();
        GC_ThreadCycle();
        // The first cycle does not sleep. After that, sleep moves 2% toward the time remaining and
        // is capped at 90% of it. For example, with 40000 µs since the previous start and a 10000
        // µs cycle, 30000 remain and sleep goes from 0 to 600.
        if (previousStart >= 0) {
            const int64_t deadline = start + std::min(start - previousStart, kMaxCycleMicroseconds);
            const int64_t remaining = deadline - Timing_Time();
            const int64_t cap = static_cast<int64_t>(0.9 * static_cast<double>(remaining));
            if (sleep > cap) {
                sleep = cap;
            } else {
                sleep = sleep + static_cast<int64_t>(0.02 * static_cast<double>(remaining - sleep));
            }
            if (sleep < 0) sleep = 0;
            PacedSleep(self, sleep);
        }
        previousStart = start;
    }
}

}  // namespace

void GC_StartThread() {
    if (GC_State().thread != nullptr) return;
    auto* thread = new Thread();
    if (!thread->Start(ThreadMain, nullptr, "GC Thread", 0)) {
        // Without the thread, hand-overs are cleared on the main thread.
        delete thread;
        return;
    }
    GC_State().thread = thread;
}

void GC_StopThread() {
    Thread* thread = GC_State().thread;
    if (thread == nullptr) return;
    thread->RequestStop();
    // Changing wake and notifying wakes a thread blocked in wait, so Join does not hang.
    GC_State().wake.fetch_add(1, std::memory_order_release);
    GC_State().wake.notify_all();
    thread->Join();
    GC_State().thread = nullptr;
    delete thread;
}

bool GC_ThreadRunning() { return GC_State().thread != nullptr && GC_State().thread->IsRunning(); }
