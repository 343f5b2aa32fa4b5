/*
 * Reports the draw rectangle as the full device area, writing only through the non-null pointers.
 */
#include "engine/room/view.h"

#include "engine/platform/window.h"

#define STAND_IN

// No letterbox: the whole device area.
STAND_IN void Window_GetDrawRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom) {
    if (left) *left = 0;
    if (top) *top = 0;
    if (right) *right = g_DeviceWidth;
    if (bottom) *bottom = g_DeviceHeight;
}
