// Function objects (CScriptRef, object kind 3) and calls: functions around
// bytecode scripts, builtins and native accessor routines; calls with this
// and arguments; getters and setters of accessor properties; the default
// [[HasInstance]] and the two construct hooks.
#pragma once

#include <cstdint>

#include "engine/js/js_object.h"
#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;
class CCode;

// True for a function object (object kind 3).
bool JS_IsFunctionObject(DVObjectBase* object);

// Calls `function` with `self` as this (a bound this replaces it). Missing
// arguments up to the declared "length" are undefined. Status 2 when a script
// exception is being thrown after the call, else 0.
int32_t JS_CallFunctionObject(DVObjectBase* self, ScriptValue* result, DVObjectBase* function, int32_t argc,
                              ScriptValue* args);
// As JS_CallFunctionObject for a value: status 1 (nothing runs) when it is not
// a function object.
int32_t JS_Call(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                ScriptValue* args);

// Runs the getter of an accessor pair value with `object` as this; its
// result replaces *slot (which is not released). A pair without a getter
// gives undefined; a value that is not a pair leaves the slot alone.
void JS_CallGetter(DVObjectBase* object, ScriptValue* slot, const ScriptValue* accessor);
// Runs the setter with `object` as this and the value as its one argument; a
// pair without a setter ignores the assignment.
void JS_CallSetter(DVObjectBase* object, const ScriptValue* value, const ScriptValue* accessor);

// [[HasInstance]]: 0 no, 1 the function's prototype object is on the value's
// chain, 2 the function's slot 0 holds no object.
int32_t JS_HasInstance(DVObjectBase* function, const ScriptValue* value);

// A function object with the Function defaults around a builtin; with the
// construct flag `new` on it gives an empty object.
DVObjectBase* JS_MakeBuiltinFunction(JSBuiltin builtin, int32_t length, bool constructible);
// A bare function object around a native accessor routine ("[[Call_Cpp_Builtin]]").
DVObjectBase* JS_MakeRoutineFunction(void* routine, int32_t length);
// result becomes a new function object with the Function defaults and nothing else.
void JS_MakeFunction(ScriptValue* result);

// The construct hooks: the new object in result.
void JS_ScriptConstruct(ScriptValue& result, DVObjectBase* function, DVObjectBase* other, int argc,
                        ScriptValue* args);
void JS_NativeConstruct(ScriptValue& result, DVObjectBase* function, DVObjectBase* other, int argc,
                        ScriptValue* args);

// "@@script_ref@@" (script id): a function object for the script.
void F_JS_ScriptRef(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RegisterFunctionBuiltins();

// What calls need of the interpreter (an area above this one installs it):
// run a function object's bytecode body with self and other both `self`, a
// fresh Locals object whose outer scope is the function's scope, and the
// arguments (the interpreter makes the body's arguments object when its code
// reads one). False when the function has no bytecode to run.
using JSRunFunctionBody = bool (*)(DVObjectBase* function, CCode* code, DVObjectBase* self, ScriptValue* result,
                                   int32_t argc, const ScriptValue* args);
void JS_SetFunctionRunner(JSRunFunctionBody runner);
// The script frame's Locals object @@script_ref@@ captures (null when no frame runs).
void JS_SetCurrentLocalsProvider(DVObjectBase* (*provider)());
