// The audio engine as start-up, the frame and shut-down see it.
#pragma once

#include <cstdint>

// Prepares the sound resources and starts the audio engine; false on failure.
bool Audio_Prepare();

// Stops every sound and closes the audio engine.
void Audio_Shutdown();

// Frees the sound resources.
void Sound_FreeAll();

// The sound builtin family.
void InitSoundFunctions();

// Posts asynchronous event 75 with {"event_type": "audio_system_status",
// "status": "available"}.
void Audio_PostSystemStatus();

// Index of the first sound resource, or of the last audio asset, with exactly
// that name; -1 when none (there are none yet).
int32_t Sound_FindByName(const char* name);
int32_t Audio_FindByName(const char* name);

// How many entries of the resource table are in use (resource report); none yet.
int32_t AudioEmitter_CountUsed();

// The audio debug displays of the overlay (options bits 0x10 and 0x20).
void Audio_DrawDebug();
void Audio_DrawSyncDebug();

// Advances the sound once per frame.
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
