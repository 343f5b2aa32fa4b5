/*
 * Reports that the display offers no anti-aliasing level to choose.
 */
#include "engine/platform/display.h"

#define STAND_IN

STAND_IN int32_t Display_GetAALevels() { return 0; }
