/*
 * Gives InitSoundResourceFunctions an empty body, so no sound builtins are registered.
 */
#include "engine/audio/sound_resource_builtins.h"

#define STAND_IN

STAND_IN void InitSoundResourceFunctions() {}
