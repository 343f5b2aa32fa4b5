// The keyboard, mouse and io builtins.
#include "engine/platform/io_builtins.h"

#include "engine/platform/io_input.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

// Starts true. F_DeviceMouseDbclickEnable is the only writer and IO_MouseDoubleClickEnabled the
// only reader.
bool g_MouseDoubleClickEnabled = true;

// Script booleans are the reals 1.0 and 0.0.
void SetBool(ScriptValue& result, bool b) { result.setReal(b ? 1.0 : 0.0); }

void F_Nothing(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setUndefined(); }

}  // namespace

// The map is applied when keys arrive, so a remap changes which index later presses mark.
// IO_SetKeyMap ignores a source key outside the table.
void F_KeyboardSetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t key = DVGI32(args, 0);
    int32_t value = DVGI32(args, 1);
    IO_SetKeyMap(key, value);
    result.setUndefined();
}

// A key outside the table comes back as itself.
void F_KeyboardGetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(IO_KeyMap(DVGI32(args, 0)));
}

// Every key maps to itself again; any arguments are ignored.
void F_KeyboardUnsetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    IO_ResetKeyMap();
    result.setUndefined();
}

// Key 0 asks "no key held" and key 1 "any key held", both answered from the step state.
void F_KeyboardCheck(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_Check(DVGI32(args, 0)));
}

void F_KeyboardCheckPressed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_CheckPressed(DVGI32(args, 0)));
}

void F_KeyboardCheckReleased(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_CheckReleased(DVGI32(args, 0)));
}

// Both the step and live copies are cleared, so the key stays clear after the next latch until it
// is pressed again.
void F_KeyboardClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IO_ClearKey(DVGI32(args, 0));
    result.setUndefined();
}

// Button -1 clears every button; the wheel flags are not touched.
void F_MouseClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IO_ClearMouseButton(DVGI32(args, 0));
    result.setUndefined();
}

// Only device 0 is asked, and IO_Latch refreshes it each step from the live wheel flag.
void F_MouseWheelUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetBool(result, IO_WheelUp(0));
}

void F_MouseWheelDown(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetBool(result, IO_WheelDown(0));
}

// Typed text and the key, button and wheel state are emptied; the pointer and key map stay.
void F_IoClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    IO_Clear();
    result.setUndefined();
}

void F_DeviceMouseDbclickEnable(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // Without an argument the flag keeps its value.
    if (argc > 0) g_MouseDoubleClickEnabled = DVGB(args, 0);
    result.setUndefined();
}

// The builtins that do nothing on this platform, each under its own name.
#define IO_NOTHING(fn) \
    BUILTIN_FUNCTION(fn) { F_Nothing(result, self, other, argc, args); }
// Unlike the empty builtins of the interaction file, these set the result to undefined through
// F_Nothing.
IO_NOTHING(F_IoHandle)
IO_NOTHING(F_BrowserInputCapture)
IO_NOTHING(F_GpioSet)
IO_NOTHING(F_GpioClear)
IO_NOTHING(F_GpioGet)
IO_NOTHING(F_GpioSetMode)
IO_NOTHING(F_FGPIOSetFunction)
#undef IO_NOTHING

bool IO_MouseDoubleClickEnabled() { return g_MouseDoubleClickEnabled; }
