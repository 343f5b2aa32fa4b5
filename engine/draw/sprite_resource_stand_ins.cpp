/*
 * Both registration entry points have empty bodies and register no builtins.
 */
#include "engine/draw/sprite_resource_builtins.h"

#define STAND_IN

STAND_IN void InitSpriteResourceFunctions() {}
STAND_IN void InitBackgroundPrefetchFunctions() {}
