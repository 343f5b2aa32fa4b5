// The keyboard, mouse and io builtins.
#include "engine/platform/io_builtins.h"

#include "engine/platform/io_input.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"

namespace {

bool g_MouseDoubleClickEnabled = true;

void SetBool(ScriptValue& result, bool b) { result.setReal(b ? 1.0 : 0.0); }

void F_KeyboardSetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    int32_t key = DVGI32(args, 0);
    int32_t value = DVGI32(args, 1);
    if (key >= 0 && key < IO_KEY_COUNT) g_KeyMap[key] = value;
    result.setUndefined();
}

void F_KeyboardGetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    result.setReal(IO_KeyMap(DVGI32(args, 0)));
}

void F_KeyboardUnsetMap(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    IO_ResetKeyMap();
    result.setUndefined();
}

void F_KeyboardCheck(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_Check(DVGI32(args, 0)));
}

void F_KeyboardCheckPressed(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_CheckPressed(DVGI32(args, 0)));
}

void F_KeyboardCheckReleased(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    SetBool(result, Keyboard_CheckReleased(DVGI32(args, 0)));
}

void F_KeyboardClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IO_ClearKey(DVGI32(args, 0));
    result.setUndefined();
}

void F_MouseClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue* args) {
    IO_ClearMouseButton(DVGI32(args, 0));
    result.setUndefined();
}

void F_MouseWheelUp(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetBool(result, IO_WheelUp(0));
}

void F_MouseWheelDown(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    SetBool(result, IO_WheelDown(0));
}

void F_IoClear(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    IO_Clear();
    result.setUndefined();
}

void F_DeviceMouseDbclickEnable(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc > 0) g_MouseDoubleClickEnabled = DVGB(args, 0);
    result.setUndefined();
}

void F_Nothing(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setUndefined(); }

}  // namespace

void IO_RegisterBuiltins() {
    Function_Register("keyboard_set_map", F_KeyboardSetMap, 2);
    Function_Register("keyboard_get_map", F_KeyboardGetMap, 1);
    Function_Register("keyboard_unset_map", F_KeyboardUnsetMap, 0);
    Function_Register("keyboard_check", F_KeyboardCheck, 1);
    Function_Register("keyboard_check_pressed", F_KeyboardCheckPressed, 1);
    Function_Register("keyboard_check_released", F_KeyboardCheckReleased, 1);
    Function_Register("keyboard_clear", F_KeyboardClear, 1);
    Function_Register("mouse_clear", F_MouseClear, 1);
    Function_Register("mouse_wheel_up", F_MouseWheelUp, 0);
    Function_Register("mouse_wheel_down", F_MouseWheelDown, 0);
    Function_Register("io_clear", F_IoClear, 0);
    Function_Register("io_handle", F_Nothing, 0);
    Function_Register("device_mouse_dbclick_enable", F_DeviceMouseDbclickEnable, 0);
    Function_Register("browser_input_capture", F_Nothing, 1);
    Function_Register("gpio_set", F_Nothing, 2);
    Function_Register("gpio_clear", F_Nothing, 1);
    Function_Register("gpio_get", F_Nothing, 1);
    Function_Register("gpio_set_mode", F_Nothing, 2);
}

bool IO_MouseDoubleClickEnabled() { return g_MouseDoubleClickEnabled; }
