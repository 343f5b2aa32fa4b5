// The audio engine's process-wide state, its start-up and shut-down, the
// source pool and the per-frame tick.
#pragma once

#include <cstdint>
#include <vector>

struct AudioVoice;

struct AudioEngineState {
    // The game options' audio-engine flag (cleared under "-noaudio").
    bool useNewAudio = false;
    bool suspended = false;
    bool started = false;
    int32_t channelCount = 128;
    int32_t voiceLimit = 127;
    std::vector<uint32_t> sourceIds;
    std::vector<AudioVoice*> voices;
    int32_t nextVoiceId = 400001;
    uint32_t defaultListenerMask = 1;
    int32_t falloffModel = 0;
    float* masterVolumeOwner = nullptr;
};
extern AudioEngineState g_Audio;

// Where the engine reads the game options' audio-engine flag when the sound
// system starts (the runner installs it); without one the flag is clear.
using AudioEngineFlagSource = bool (*)();
void Audio_SetEngineFlagSource(AudioEngineFlagSource source);
bool Audio_EngineFlagFromOptions();

// Start-up, called by the sound system's start with the legacy master volume.
void Audio_Init(float* masterVolumeOwner);
void Audio_CreateSources(int32_t n);
void Audio_SetChannelCount(int32_t n);
// Shut-down, called by the sound system's end.
void Audio_Shutdown();
// PrepareGame step after the rooms: the group lists and the data of group 0.
void Audio_Prepare();
void Audio_Suspend();
void Audio_Resume();
void Audio_Tick();

// Reads alGetError; logs "OpenAL error: %d (%s)\n" (or without a step name)
// for a code other than 0. Answers the code.
int32_t Audio_CheckError(const char* step);

// The engine's state as at program start (tests; the tables must be freed).
void Audio_ResetEngineState();

// The fade rule of asset and voice gains: the value at `now` (from + (to -
// from) x elapsed / span in double precision), or `to` once now > end.
float Audio_FadeStep(float from, float to, int64_t start, int64_t end, int64_t now, bool* ended);
