// The object runtime's member lookup through the prototype chain, the
// function-object test, calls, and whether a script exception is unwinding.
// JS_InstallObjectRuntime hands them (with ToNumber) to the value model.
#pragma once

#include <cstdint>

struct DVObjectBase;
struct ScriptValue;

// The named property through the prototype chain; out becomes Unset (and the
// answer false) when nothing answers.
bool JS_GetProperty(DVObjectBase* object, ScriptValue* out, const char* name);
// True for a function object (object kind 3).
bool JS_IsFunctionObject(DVObjectBase* object);
// Calls `function` with `self` as this; 0 when it was called, 1 when it is
// not a function object. After a call, JS_IsUnwinding tells whether it threw.
int32_t JS_Call(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                ScriptValue* args);
// True while a script exception is being thrown.
bool JS_IsUnwinding();
// The object's class name ("Object", "Date", ...), or "" when it has none.
const char* JS_ClassName(DVObjectBase* object);

// Installs the answers above as the value model's object runtime.
void JS_InstallObjectRuntime();
