/*
 * Keeps the mixer's clock hook and its two shared time stamps as process-wide atomics, so the
 * audio tick, the threads that start sources and the output device's thread can read and write
 * them without a lock. Every store is a release and every load an acquire, and Mixer_Now falls
 * back to Timing_Time while no clock is put in.
 */
#include "engine/audio/mixer/mixer_clock.h"

#include <atomic>

#include "engine/foundation/timing.h"

namespace zezurava {

namespace {

std::atomic<MixerClock> s_Clock{nullptr};
std::atomic<int64_t> s_AudioTimeStamp{0};
std::atomic<int64_t> s_LastMixTime{0};

}  // namespace

void Mixer_SetClock(MixerClock clock) { s_Clock.store(clock, std::memory_order_release); }

int64_t Mixer_Now() {
    MixerClock clock = s_Clock.load(std::memory_order_acquire);
    return clock ? clock() : Timing_Time();
}

int64_t Mixer_AudioTimeStamp() { return s_AudioTimeStamp.load(std::memory_order_acquire); }

void Mixer_SetAudioTimeStamp(int64_t microseconds) { s_AudioTimeStamp.store(microseconds, std::memory_order_release); }

int64_t Mixer_LastMixTime() { return s_LastMixTime.load(std::memory_order_acquire); }

void Mixer_SetLastMixTime(int64_t microseconds) { s_LastMixTime.store(microseconds, std::memory_order_release); }

bool Mixer_InitLastMixTime(int64_t microseconds) {
    int64_t expected = 0;
    // The compare-exchange from 0 lets only the first caller set the stamp. A later call, or one
    // made after Mixer_SetLastMixTime stored a nonzero value, leaves the stamp alone and answers
    // false.
    return s_LastMixTime.compare_exchange_strong(expected, microseconds, std::memory_order_acq_rel);
}

}  // namespace zezurava
