// Stand-in for the loading and unloading of audio groups, until it is built:
// no group other than 0 loads, so no load or unload finishes.
#include "engine/audio/audio_group.h"

#define STAND_IN

STAND_IN void AudioGroup_Tick() {}
