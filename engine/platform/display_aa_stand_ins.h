// Stand-in for the display's anti-aliasing query until the GL context
// reports its multisampling levels. It keeps its real name and is a plain
// definition: when the real one is built, delete the stand-in.
#pragma once

#include <cstdint>

// The anti-aliasing levels the display offers (a bit per level; 0 for none).
int32_t Display_GetAALevels();
