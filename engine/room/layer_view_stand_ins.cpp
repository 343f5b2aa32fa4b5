/*
 * Reads a mouse device's position straight from the input step, falling back to the main mouse for
 * device numbers outside 1 to IO_MOUSE_DEVICES - 1.
 */
#include "engine/room/layer.h"
#include "engine/room/view.h"

#include "engine/platform/io_input.h"

#define STAND_IN

STAND_IN int32_t g_ViewCurrent = 0;


// Without views the room point is the window point.
STAND_IN int32_t View_DeviceRoomX(int32_t device) {
    if (device <= 0 || device >= IO_MOUSE_DEVICES) return g_InputStep.mouseX;
    return g_InputStep.deviceX[device];
}
STAND_IN int32_t View_DeviceRoomY(int32_t device) {
    if (device <= 0 || device >= IO_MOUSE_DEVICES) return g_InputStep.mouseY;
    return g_InputStep.deviceY[device];
}
