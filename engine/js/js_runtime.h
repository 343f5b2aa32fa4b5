// The object runtime's start and its accessor calls.
#pragma once

#include <cstdint>

#include "engine/js/js_function.h"

struct DVObjectBase;
struct ScriptValue;
struct json_object;

// Initialises the object runtime; the header reader calls it when the
// header's object-model flag is set.
void JS_Runtime_Init();

// The object runtime's step after every chunk was read (object-model flag set).
void JS_Runtime_PostLoad();

// JSON of a script object: a new JSON object with one member per enumerable
// property, in the object's enumeration order, each value converted by
// Json_FromValue; null (written as null) when the object gives none.
json_object* Json_FromScriptObject(DVObjectBase* object);
