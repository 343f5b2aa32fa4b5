// Audio groups: the AGRP table, which sound belongs to which group, and
// whether a group's data is loaded. Group 0 is the default group: its data
// comes with the game file.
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
// Finished loads and unloads (run by the audio tick).
void AudioGroup_Tick();
// Frees every group (shut-down).
void AudioGroup_DestroyAll();
