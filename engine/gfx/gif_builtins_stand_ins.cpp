/*
 * Gives Gif_RegisterBuiltins an empty body, so no GIF builtins are registered.
 */
#include "engine/gfx/gif_builtins.h"

#define STAND_IN

STAND_IN void Gif_RegisterBuiltins() {}
