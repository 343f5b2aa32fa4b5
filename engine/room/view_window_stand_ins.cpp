#include "engine/room/view.h"

#define STAND_IN

// Without views the room is drawn one to one into the window.
STAND_IN void View_WindowToRoom(int32_t windowX, int32_t windowY, float* roomX, float* roomY) {
    if (roomX) *roomX = static_cast<float>(windowX);
    if (roomY) *roomY = static_cast<float>(windowY);
}

STAND_IN int32_t ViewPort_FindAtWindow(int32_t, int32_t) { return -1; }
