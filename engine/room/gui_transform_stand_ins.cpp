#include "engine/room/view.h"

#define STAND_IN

STAND_IN float g_WindowToGuiMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
STAND_IN bool g_GuiTransformReady = false;
STAND_IN void Display_UpdateGUIBounds() {}

// Without views a room point is the window point.
STAND_IN void ViewPort_WindowToRoom(int32_t, int32_t windowX, int32_t windowY, float* roomX, float* roomY) {
    *roomX = static_cast<float>(windowX);
    *roomY = static_cast<float>(windowY);
}
