/*
 * Measures microseconds from a base taken by Timing_Init on the monotonic clock, and sleeps with
 * coarse 1 ms sleeps finished by spinning. It keeps one process-wide CGameClock behind the
 * GameClock_* functions. Each Tick moves the last tick either one fixed step, derived from the
 * rate, or to the current time. The frame length is added to the accumulated time unless the clock
 * is paused. Until Timing_Init runs, the base is 0 and times are raw monotonic microseconds.
 */
#include "engine/foundation/timing.h"

#include <time.h>
#include <unistd.h>

#include <atomic>

namespace {

std::atomic<int64_t> s_ClockBase{0};
std::atomic<int64_t> s_ClockBaseCopy{0};

int64_t MonotonicMicroseconds() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    // Seconds and nanoseconds are combined as nanoseconds, then divided and truncated; 2 s and
    // 1,500 ns give 2,000,001 µs.
    double us = (static_cast<double>(ts.tv_sec) * 1e9 + static_cast<double>(ts.tv_nsec)) / 1000.0;
    return static_cast<int64_t>(us);
}

CGameClock g_GameClock;

}  // namespace

const CGameClock& GameClock_Get() { return g_GameClock; }
double GameClock_FrameRate() { return g_GameClock.GetFrameRate(); }
void GameClock_SetFrameRate(double rate) { g_GameClock.SetFrameRate(rate); }
void GameClock_Tick() { g_GameClock.Tick(); }
void GameClock_Restore(const CGameClock& clock) { g_GameClock = clock; }

void Timing_Init() {
    int64_t now = MonotonicMicroseconds();
    s_ClockBase.store(now);
    s_ClockBaseCopy.store(now);
}

int64_t Timing_Time() { return MonotonicMicroseconds() - s_ClockBase.load(std::memory_order_relaxed); }

void Timing_Sleep(int64_t microseconds) {
    if (microseconds <= 0) return;
    int64_t remaining = microseconds;
    int64_t last = Timing_Time();
    // Each pass subtracts the time actually measured rather than 1000, so oversleeping is counted,
    // and remaining may go below 0 and skip the spin.
    while (remaining > 1000) {
        usleep(1000);
        int64_t now = Timing_Time();
        remaining -= now - last;
        last = now;
    }
    // The last millisecond or less is a busy wait on the clock.
    while (remaining > 0) {
        int64_t now = Timing_Time();
        remaining -= now - last;
        last = now;
    }
}

void Platform_Sleep(int64_t microseconds) { Timing_Sleep(microseconds); }

void CGameClock::SetFrameRate(double rate) {
    m_FixedFrameRate = rate;
    Reset();
}

void CGameClock::Reset() {
    m_AccumulatedTime = 0;
    // With no fixed rate the last tick is 0, so the first Tick's frame length is the whole time
    // since the base.
    m_LastTick = m_FixedFrameRate > 0.0 ? Timing_Time() : 0;
    m_LastFrameLength = 0;
    m_Paused = false;
}

void CGameClock::Tick() {
    int64_t next;
    if (m_FixedFrameRate > 0.0)
        next = m_LastTick + static_cast<int64_t>(1.0 / m_FixedFrameRate * 1000000.0);
    else
        next = Timing_Time();
    m_LastFrameLength = next - m_LastTick;
    // A paused clock still moves its last tick and frame length; only the accumulated time stands
    // still.
    if (!m_Paused) m_AccumulatedTime += m_LastFrameLength;
    m_LastTick = next;
}

double CGameClock::GetFrameRate() const {
    if (m_FixedFrameRate > 0.0) return m_FixedFrameRate;
    if (m_LastFrameLength > 0) return 1000000.0 / static_cast<double>(m_LastFrameLength);
    return 30.0;
}
