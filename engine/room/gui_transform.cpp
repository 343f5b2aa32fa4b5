#include "engine/room/view.h"

void Device_WindowToGui(float x, float y, float* guiX, float* guiY) {
    const float* m = g_WindowToGuiMatrix;
    *guiX = m[0] * x + m[4] * y + m[12];
    *guiY = m[1] * x + m[5] * y + m[13];
}
