// Display capabilities.
#pragma once

#include <cstdint>

// The anti-aliasing levels the display offers (a bit per level; 0 for none).
int32_t Display_GetAALevels();
