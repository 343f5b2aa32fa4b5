/*
 * Empty bodies for frame start, frame end and display reset, so these calls do nothing.
 */
#include "engine/gfx/graphics.h"

#define STAND_IN

STAND_IN void Start_Frame() {}
STAND_IN void End_Frame(bool) {}
STAND_IN void Graphics_ResetDisplay() {}
