// The mixer's clock and the two time stamps it shares with the audio tick.
//
// Both stamps are microseconds of the mixer's clock (the engine's monotonic
// clock unless a test put another in) and are read and written from several
// threads: the audio time stamp is written by the audio tick and read by
// alSourcePlay on whichever thread starts a source; the last mix time is
// written by the output device's thread after every mix.
#pragma once

#include <cstdint>

namespace zezurava {

using MixerClock = int64_t (*)();

// Puts in the clock the mixer reads (last mix time, the silent device's
// pacing); null restores the engine's monotonic clock.
void Mixer_SetClock(MixerClock clock);
int64_t Mixer_Now();

// Taken by the audio tick at its start; alSourcePlay gives it to the sources
// it starts as their play time.
int64_t Mixer_AudioTimeStamp();
void Mixer_SetAudioTimeStamp(int64_t microseconds);

// The clock at the end of the last mix; 0 until a mix ran.
int64_t Mixer_LastMixTime();
void Mixer_SetLastMixTime(int64_t microseconds);
// Sets the last mix time only while it is still 0; true when it did.
bool Mixer_InitLastMixTime(int64_t microseconds);

}  // namespace zezurava
