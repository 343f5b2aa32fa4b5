// The direct keyboard builtins and the ones with no work on this platform.
#include "engine/platform/interaction_builtins.h"

#include "engine/platform/io_input.h"
#include "engine/script/argument_getters.h"

// Each expansion is an empty builtin: the result is left as the caller passed it, not even set to
// undefined.
#define INTERACTION_NOTHING(name) \
    BUILTIN_FUNCTION(name) {}

INTERACTION_NOTHING(F_KeyboardGetNumlock)
INTERACTION_NOTHING(F_KeyboardSetNumlock)
INTERACTION_NOTHING(F_KeyboardVirtualShow)
INTERACTION_NOTHING(F_KeyboardVirtualHide)
INTERACTION_NOTHING(F_KeyboardVirtualStatus)
INTERACTION_NOTHING(F_KeyboardVirtualHeight)
INTERACTION_NOTHING(F_JoystickExists)
INTERACTION_NOTHING(F_JoystickDirection)
INTERACTION_NOTHING(F_JoystickName)
INTERACTION_NOTHING(F_JoystickAxes)
INTERACTION_NOTHING(F_JoystickButtons)
INTERACTION_NOTHING(F_JoystickHasPov)
INTERACTION_NOTHING(F_JoystickCheckButton)
INTERACTION_NOTHING(F_JoystickXpos)
INTERACTION_NOTHING(F_JoystickYpos)
INTERACTION_NOTHING(F_JoystickZpos)
INTERACTION_NOTHING(F_JoystickRpos)
INTERACTION_NOTHING(F_JoystickUpos)
INTERACTION_NOTHING(F_JoystickVpos)
INTERACTION_NOTHING(F_JoystickPov)
INTERACTION_NOTHING(F_KeyboardWait)
INTERACTION_NOTHING(F_MouseWait)

#undef INTERACTION_NOTHING

void F_KeyboardKeyPress(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Without an argument nothing is pressed or typed, and the result is left untouched.
    if (argc < 1) return;
    const int32_t key = DVGI32(args, 0);
    // The press goes through the key map, but the typed character does not. Key 0x141 types 'A'
    // (0x41), and low bytes under 32 other than 8 add no text.
    IO_KeyPress(key);
    IO_CharTyped(key & 0xff);
}

void F_KeyboardKeyRelease(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    IO_KeyRelease(DVGI32(args, 0));
}

void F_KeyboardCheckDirect(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument, key 0 is checked, which Keyboard_Check reads as "no key held" rather than
    // as an index.
    const int32_t key = argc > 0 ? DVGI32(args, 0) : 0;
    result.setReal(Keyboard_Check(key) ? 1.0 : 0.0);
}
