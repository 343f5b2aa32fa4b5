// Stand-ins for the window-to-room conversions of views until views are
// built. Plain definitions: delete them when the real ones exist.
#pragma once

#include <cstdint>

// A window point to room coordinates through the view the point lies in.
void View_WindowToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY);
// The visible view port under a window point, or -1.
int32_t ViewPort_FindAtWindow(int32_t windowX, int32_t windowY);
