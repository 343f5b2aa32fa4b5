// The keyboard builtins that simulate or query keys directly, and the
// on-screen keyboard, joystick and wait builtins, which do nothing on this
// platform.
#pragma once

#include "engine/script/builtin_registry.h"

BUILTIN_FUNCTION(F_KeyboardGetNumlock);
BUILTIN_FUNCTION(F_KeyboardSetNumlock);
// Presses the key, then types the character whose code is the key's low byte.
BUILTIN_FUNCTION(F_KeyboardKeyPress);
BUILTIN_FUNCTION(F_KeyboardKeyRelease);
// 1 or 0: the keyboard_check test on the step state.
BUILTIN_FUNCTION(F_KeyboardCheckDirect);
BUILTIN_FUNCTION(F_KeyboardVirtualShow);
BUILTIN_FUNCTION(F_KeyboardVirtualHide);
BUILTIN_FUNCTION(F_KeyboardVirtualStatus);
BUILTIN_FUNCTION(F_KeyboardVirtualHeight);
BUILTIN_FUNCTION(F_JoystickExists);
BUILTIN_FUNCTION(F_JoystickDirection);
BUILTIN_FUNCTION(F_JoystickName);
BUILTIN_FUNCTION(F_JoystickAxes);
BUILTIN_FUNCTION(F_JoystickButtons);
BUILTIN_FUNCTION(F_JoystickHasPov);
BUILTIN_FUNCTION(F_JoystickCheckButton);
BUILTIN_FUNCTION(F_JoystickXpos);
BUILTIN_FUNCTION(F_JoystickYpos);
BUILTIN_FUNCTION(F_JoystickZpos);
BUILTIN_FUNCTION(F_JoystickRpos);
BUILTIN_FUNCTION(F_JoystickUpos);
BUILTIN_FUNCTION(F_JoystickVpos);
BUILTIN_FUNCTION(F_JoystickPov);
BUILTIN_FUNCTION(F_KeyboardWait);
BUILTIN_FUNCTION(F_MouseWait);
