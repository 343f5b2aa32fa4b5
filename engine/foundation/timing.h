// The microsecond clock, sleeping, and the frame clock (CGameClock).
// All times are microseconds counted from Timing_Init on the monotonic clock.
#pragma once

#include <cstdint>

// Takes the clock base; Timing_Time counts from it.
void Timing_Init();
// Microseconds since the base (never decreases).
int64_t Timing_Time();
// Waits the given microseconds: 1 ms sleeps while more than 1 ms remains,
// then spins on the clock for the rest. 0 or less returns at once.
void Timing_Sleep(int64_t microseconds);
// Same as Timing_Sleep.
void Platform_Sleep(int64_t microseconds);

// The frame clock used in place of the room speed when the game file asks
// for it. With a fixed rate the ticks are evenly spaced whatever the real
// time; without one each tick reads the clock.
class CGameClock {
public:
    // Stores the rate (0 or less: measured), then Reset().
    void SetFrameRate(double rate);
    void Reset();
    void Tick();
    // The fixed rate when above 0; else 1,000,000 / last frame length when
    // that is above 0; else 30.
    double GetFrameRate() const;

    int64_t m_AccumulatedTime = 0;
    int64_t m_LastTick = 0;
    bool m_Paused = false;
    double m_FixedFrameRate = 0.0;
    int64_t m_LastFrameLength = 0;
};

// The game's frame clock (one per process).
const CGameClock& GameClock_Get();
double GameClock_FrameRate();
void GameClock_SetFrameRate(double rate);
void GameClock_Tick();
// Puts a clock kept earlier back in place (tests that change the rate).
void GameClock_Restore(const CGameClock& clock);
