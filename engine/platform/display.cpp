#include "engine/platform/display.h"

// The window's GL visual (window.cpp) asks for no multisample buffers, so the
// display offers no anti-aliasing level.
int32_t Display_GetAALevels() { return 0; }
