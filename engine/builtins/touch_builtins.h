// The device (mouse and touch contact) builtins, the display DPI queries and
// the GUI-size settings. Device 0 is the mouse; 1-9 further contacts.
#pragma once

#include "engine/script/builtin_registry.h"

#define TOUCH_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

// Also registered as Drovan_MouseCheckButton, Drovan_MouseCheckButtonPressed,
// Drovan_MouseCheckButtonReleased, Drovan_MouseX, Drovan_MouseY,
// Drovan_MouseXRaw, Drovan_MouseYRaw, Drovan_GetTiltX/Y/Z.
TOUCH_BUILTIN(F_DeviceMouseCheckButton);
TOUCH_BUILTIN(F_DeviceMouseCheckButtonPressed);
TOUCH_BUILTIN(F_DeviceMouseCheckButtonReleased);
TOUCH_BUILTIN(F_DeviceMouseX);
TOUCH_BUILTIN(F_DeviceMouseY);
TOUCH_BUILTIN(F_DeviceMouseRawX);
TOUCH_BUILTIN(F_DeviceMouseRawY);
TOUCH_BUILTIN(F_DeviceMouseXToGui);
TOUCH_BUILTIN(F_DeviceMouseYToGui);
TOUCH_BUILTIN(F_DeviceGetTiltX);
TOUCH_BUILTIN(F_DeviceGetTiltY);
TOUCH_BUILTIN(F_DeviceGetTiltZ);
TOUCH_BUILTIN(F_DisplayGetDpiX);
TOUCH_BUILTIN(F_DisplayGetDpiY);
TOUCH_BUILTIN(F_DisplaySetGuiSize);
TOUCH_BUILTIN(F_DisplaySetGuiMaximise);
TOUCH_BUILTIN(F_DisplaySetGuiMaximize);
TOUCH_BUILTIN(F_DisplayGetGuiWidth);
TOUCH_BUILTIN(F_DisplayGetGuiHeight);

// The device-0 family registered with the interaction builtins.
TOUCH_BUILTIN(F_MouseCheckButton);
TOUCH_BUILTIN(F_MouseCheckButtonPressed);
TOUCH_BUILTIN(F_MouseCheckButtonReleased);

#undef TOUCH_BUILTIN

// The button tests behind the builtins (button -1 any, 0 none, 1-3 that
// button, of the given device); the result is real 0 or 1.
void Device_MouseCheckButton(ScriptValue& result, int button, int device);
void Device_MouseCheckButtonPressed(ScriptValue& result, int button, int device);
void Device_MouseCheckButtonReleased(ScriptValue& result, int button, int device);

// Registers the device, DPI and GUI-size builtins with their Drovan_ second
// names (platform-service registrar). The mouse_check_button family is
// registered by the interaction registrar.
void TouchBuiltins_Register();
