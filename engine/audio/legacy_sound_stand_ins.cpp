// Stand-ins for the legacy sound resources and the sound builtins, until
// they are built.
#include "engine/audio/audio.h"

#define STAND_IN

STAND_IN void Sound_FreeAll() {}
STAND_IN void Sound_PreloadAll() {}
STAND_IN bool Sound_Init(const uint8_t*, uint32_t, const uint8_t*) { return true; }
STAND_IN bool Wave_Init(const uint8_t*, uint32_t, const uint8_t*) { return true; }
STAND_IN int32_t Sound_FindByName(const char*) { return -1; }
STAND_IN void InitSoundFunctions() {}
