// Registration of the keyboard, mouse and io builtins (keyboard_check,
// keyboard_set_map, mouse_clear, io_clear and the ones that do nothing here).
#pragma once

#include "engine/script/builtin_registry.h"

// The flag of device_mouse_dbclick_enable (nothing on this platform reads it).
bool IO_MouseDoubleClickEnabled();

// The builtins themselves (the interaction registrar registers them).
void F_KeyboardSetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The mapped index of argument 0; a key outside the table returns itself.
void F_KeyboardGetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Makes every key map to itself again.
void F_KeyboardUnsetMap(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// 1 or 0 from the step state; key 0 means no key is held and key 1 means any key is.
void F_KeyboardCheck(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// True in the step after the key went down, as gathered by the last latch.
void F_KeyboardCheckPressed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// True in the step after the key went up; a press and release between latches show only here.
void F_KeyboardCheckReleased(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Clears the key in the step and live states alike.
void F_KeyboardClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Button -1 clears every button.
void F_MouseClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Device 0's wheel-up flag for this step.
void F_MouseWheelUp(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Device 0's wheel-down flag for this step.
void F_MouseWheelDown(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Empties text and the key, button and wheel state of both copies.
void F_IoClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Sets the result to undefined and does nothing else.
void F_IoHandle(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Only stores the flag; without an argument it stays as it was.
void F_DeviceMouseDbclickEnable(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Sets the result to undefined and does nothing else, as does each GPIO builtin below.
void F_BrowserInputCapture(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GpioSet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GpioClear(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GpioGet(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_GpioSetMode(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_FGPIOSetFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
