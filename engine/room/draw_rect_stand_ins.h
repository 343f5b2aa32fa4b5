// Stand-in for the window's draw rectangle (the letterboxed area the game is
// drawn into) until views are built. Plain definition: delete when real.
#pragma once

#include <cstdint>

// Left, top, right and bottom of the draw rectangle in window pixels.
void Window_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom);
