/*
 * Defines the global application surface id, which starts at -1.
 */
#include "engine/gfx/graphics.h"

#define STAND_IN

STAND_IN int32_t g_ApplicationSurface = -1;
