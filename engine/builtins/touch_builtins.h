// The device (mouse and touch contact) builtins, the display DPI queries and
// the GUI-size settings. Device 0 is the mouse; 1-9 further contacts.
#pragma once

#include "engine/script/builtin_registry.h"

// Also registered as Drovan_MouseCheckButton, Drovan_MouseCheckButtonPressed,
// Drovan_MouseCheckButtonReleased, Drovan_MouseX, Drovan_MouseY,
// Drovan_MouseXRaw, Drovan_MouseYRaw, Drovan_GetTiltX/Y/Z.
BUILTIN_FUNCTION(F_DeviceMouseCheckButton);
BUILTIN_FUNCTION(F_DeviceMouseCheckButtonPressed);
BUILTIN_FUNCTION(F_DeviceMouseCheckButtonReleased);
BUILTIN_FUNCTION(F_DeviceMouseX);
BUILTIN_FUNCTION(F_DeviceMouseY);
BUILTIN_FUNCTION(F_DeviceMouseRawX);
BUILTIN_FUNCTION(F_DeviceMouseRawY);
BUILTIN_FUNCTION(F_DeviceMouseXToGui);
BUILTIN_FUNCTION(F_DeviceMouseYToGui);
BUILTIN_FUNCTION(F_DeviceGetTiltX);
BUILTIN_FUNCTION(F_DeviceGetTiltY);
BUILTIN_FUNCTION(F_DeviceGetTiltZ);
BUILTIN_FUNCTION(F_DisplayGetDpiX);
BUILTIN_FUNCTION(F_DisplayGetDpiY);
BUILTIN_FUNCTION(F_DisplaySetGuiSize);
BUILTIN_FUNCTION(F_DisplaySetGuiMaximise);
BUILTIN_FUNCTION(F_DisplaySetGuiMaximize);
BUILTIN_FUNCTION(F_DisplayGetGuiWidth);
BUILTIN_FUNCTION(F_DisplayGetGuiHeight);

// The device-0 family registered with the interaction builtins.
BUILTIN_FUNCTION(F_MouseCheckButton);
BUILTIN_FUNCTION(F_MouseCheckButtonPressed);
BUILTIN_FUNCTION(F_MouseCheckButtonReleased);

// The button tests behind the builtins (button -1 any, 0 none, 1-3 that
// button, of the given device); the result is real 0 or 1.
void Device_MouseCheckButton(ScriptValue& result, int button, int device);
void Device_MouseCheckButtonPressed(ScriptValue& result, int button, int device);
void Device_MouseCheckButtonReleased(ScriptValue& result, int button, int device);

// Registers the device, DPI and GUI-size builtins with their Drovan_ second
// names (platform-service registrar). The mouse_check_button family is
// registered by the interaction registrar.
void TouchBuiltins_Register();
