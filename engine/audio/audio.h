// The audio engine as start-up, the frame and shut-down see it.
#pragma once

#include <cstdint>

// PrepareGame's sound step: starts the sound system (output device, master
// volume, audio engine) and loads the sounds' data; false on failure.
bool Sound_Prepare();

// The file names the output device tries for the system's sound library,
// in order (a name that does not exist: the silent device); null or 0 names
// restore the system's own. For tests and headless harnesses.
void Sound_SetSystemLibraryNames(const char* const* names, int count);

// The sound system's end: stops every sound, shuts the audio engine down and
// closes the output device. Safe to call when it never started.
void SoundSystem_End();

// Frees the legacy sound resources.
void Sound_FreeAll();
// Loads the sample of every legacy resource marked for preloading.
void Sound_PreloadAll();

// Everything the audio area holds for a run, taken down as after the sound
// system's end (the lifecycle's finaliser and test reset).
void Audio_Finalise();

// The sound builtin family.
void InitSoundFunctions();

// Posts asynchronous event 75 with {"event_type": "audio_system_status",
// "status": "available"}.
void Audio_PostSystemStatus();

// Index of the first sound resource, or of the last audio asset, with exactly
// that name; -1 when none.
int32_t Sound_FindByName(const char* name);
int32_t Audio_FindByName(const char* name);

// How many emitters are in use (resource report).
int32_t AudioEmitter_CountUsed();

// The audio debug displays of the overlay (options bits 0x10 and 0x20).
void Audio_DrawDebug();
void Audio_DrawSyncDebug();

// Advances the sound once per frame, before the game step.
void SoundTick();

// Reads the "SOND" chunk (new audio); false when it is malformed.
bool Audio_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "SOND" chunk (old audio); false when it is malformed.
bool Sound_Init(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "AUDO" chunk (new audio); false when it is malformed.
bool Audio_WAVs(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "AUDO" chunk (old audio); false when it is malformed.
bool Wave_Init(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "AGRP" chunk (new audio); false when it is malformed.
bool AudioGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);

// The game options' audio-engine flag, read when the sound system starts
// (the runner installs it with its providers).
void Audio_SetEngineFlagSource(bool (*source)());
