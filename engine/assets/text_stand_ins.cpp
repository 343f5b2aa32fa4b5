/*
 * Defines float-argument Text_Draw and Text_Width as stubs that draw nothing and measure 0.
 */
#include "engine/assets/text.h"

#define STAND_IN

STAND_IN void Text_Draw(const char*, float, float, float, float) {}
STAND_IN float Text_Width(const char*, float, float) { return 0.0f; }
