// Audio groups: the AGRP table, which sound belongs to which group, and the
// loading of a group's data from "audiogroup<N>.dat" on a thread of its own.
// Group 0 is the default group: its data comes with the game file.
#pragma once

#include <cstdint>

struct AudioAsset;

// The number of groups of the AGRP chunk (0 without one).
int32_t AudioGroup_Count();
// True for 0; false for numbers outside the table; else the group is loaded.
bool AudioGroup_IsLoaded(int32_t group);
// "<undefined>" for a number outside the table.
const char* AudioGroup_GetName(int32_t group);
// Fills every group's list of its sounds, in sound-slot order.
void AudioGroup_AssignAssets();
// The number of sounds in a group's list (0 outside the table).
int32_t AudioGroup_AssetCount(int32_t group);
// Reads the group's file and starts its load thread; false when refused.
bool AudioGroup_StartLoad(int32_t group);
// Soft-stops the group's sounds; their buffers and the file go in a later
// tick. False unless the group is loaded.
bool AudioGroup_Unload(int32_t group);
// 0 to 100.
int32_t AudioGroup_Progress(int32_t group);
// Finished loads and unloads (run by the audio tick).
void AudioGroup_Tick();
// Waits for every load thread, then frees every group (shut-down).
void AudioGroup_DestroyAll();

// Soft-stops every voice of the group's sounds.
void Audio_GroupStopAll(int32_t group);
// Sets the gain of every sound of the group (with a fade when timeMs is not 0).
void Audio_GroupSetGain(int32_t group, float gain, double timeMs);
// True when no active voice plays a sound of the group.
bool Audio_GroupIsIdle(int32_t group);
