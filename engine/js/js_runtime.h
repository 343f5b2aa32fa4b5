// The object runtime's start and its accessor calls.
#pragma once

#include <cstdint>

struct DVObjectBase;
struct ScriptValue;
struct json_object;

// Initialises the object runtime; the header reader calls it when the
// header's object-model flag is set.
void JS_Runtime_Init();

// The object runtime's step after every chunk was read (object-model flag set).
void JS_Runtime_PostLoad();

// Accessor pairs (object kind 2: slot 0 the getter, slot 1 the setter).
// Runs the getter with `object` as self; its result replaces *slot (Undefined
// when the pair has no callable getter).
void JS_CallGetter(DVObjectBase* object, ScriptValue* slot, const ScriptValue* accessor);

// Runs the setter with `object` as self and the value as its one argument.
void JS_CallSetter(DVObjectBase* object, const ScriptValue* value, const ScriptValue* accessor);

// JSON of a script object: a new JSON object with one member per enumerable
// property, in the object's enumeration order, each value converted by
// Json_FromValue; null (written as null) when the object gives none.
json_object* Json_FromScriptObject(DVObjectBase* object);
