// Stand-ins for the audio calls of start-up and shut-down until the audio
// subsystem exists. Each keeps its real name and is a plain definition: when
// the real one is built, delete the stand-in (the linker reports the
// duplicate otherwise).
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
