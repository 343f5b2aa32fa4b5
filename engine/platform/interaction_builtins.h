// The keyboard builtins that simulate or query keys directly, and the
// on-screen keyboard, joystick and wait builtins, which do nothing on this
// platform.
#pragma once

#include "engine/script/builtin_registry.h"

#define INTERACTION_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

INTERACTION_BUILTIN(F_KeyboardGetNumlock);
INTERACTION_BUILTIN(F_KeyboardSetNumlock);
// Presses the key, then types the character whose code is the key's low byte.
INTERACTION_BUILTIN(F_KeyboardKeyPress);
INTERACTION_BUILTIN(F_KeyboardKeyRelease);
// 1 or 0: the keyboard_check test on the step state.
INTERACTION_BUILTIN(F_KeyboardCheckDirect);
INTERACTION_BUILTIN(F_KeyboardVirtualShow);
INTERACTION_BUILTIN(F_KeyboardVirtualHide);
INTERACTION_BUILTIN(F_KeyboardVirtualStatus);
INTERACTION_BUILTIN(F_KeyboardVirtualHeight);
INTERACTION_BUILTIN(F_JoystickExists);
INTERACTION_BUILTIN(F_JoystickDirection);
INTERACTION_BUILTIN(F_JoystickName);
INTERACTION_BUILTIN(F_JoystickAxes);
INTERACTION_BUILTIN(F_JoystickButtons);
INTERACTION_BUILTIN(F_JoystickHasPov);
INTERACTION_BUILTIN(F_JoystickCheckButton);
INTERACTION_BUILTIN(F_JoystickXpos);
INTERACTION_BUILTIN(F_JoystickYpos);
INTERACTION_BUILTIN(F_JoystickZpos);
INTERACTION_BUILTIN(F_JoystickRpos);
INTERACTION_BUILTIN(F_JoystickUpos);
INTERACTION_BUILTIN(F_JoystickVpos);
INTERACTION_BUILTIN(F_JoystickPov);
INTERACTION_BUILTIN(F_KeyboardWait);
INTERACTION_BUILTIN(F_MouseWait);

#undef INTERACTION_BUILTIN
