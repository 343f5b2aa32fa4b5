/*
 * Gives InitGraphicsStateFunctions an empty body, so registering that builtin family does nothing.
 */
#include "engine/gfx/graphics.h"

#define STAND_IN

STAND_IN void InitGraphicsStateFunctions() {}
