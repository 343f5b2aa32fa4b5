#include "engine/platform/platform_stand_ins.h"

#include "engine/platform/dialog_builtins.h"
#include "engine/platform/io_builtins.h"

#define STAND_IN

STAND_IN void Gesture_Finalise() {}
STAND_IN void InitInteractionFunctions() {
    Dialog_RegisterBuiltins();
    IO_RegisterBuiltins();
}
STAND_IN void Window_SetColour(int32_t) {}
STAND_IN void Platform_SetOrientations(bool, bool, bool, bool) {}
STAND_IN void InitOsConstants() {}
STAND_IN void Gesture_Process() {}
STAND_IN void VirtualButton_ClearAll() {}
