// The JSON object (JSON.parse, JSON.stringify) and script objects turned
// into JSON. json-c parses and writes the text; the engine's general
// value-to-JSON converter and its scalar reader live in an area above this
// one, which installs them with JS_SetJsonHooks at start-up.
#pragma once

#include "engine/script/script_value.h"

struct DVObjectBase;
struct json_object;
class CInstance;

// What the JSON functions need of the engine's JSON converter.
struct JSJsonHooks {
    // Json_FromValue: a json-c tree for any value (null: written as null).
    json_object* (*fromValue)(const ScriptValue* value) = nullptr;
    // Json_ScalarToValue: booleans as the reals 1 and 0, numbers as reals,
    // strings as strings, null or no node as undefined.
    void (*scalarToValue)(json_object* node, ScriptValue* out) = nullptr;
};
void JS_SetJsonHooks(const JSJsonHooks& hooks);

// JSON.parse (text) and JSON.stringify (value); only the first argument is used.
void JS_JSON_Parse(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_JSON_Stringify(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// A json-c value as a script value: objects as plain Objects (members
// enumerable, configurable and writable), arrays as Array objects (elements
// configurable and writable), scalars through the scalar hook.
void JS_Json_ToValue(json_object* node, ScriptValue* out);
void JS_Json_ToObject(json_object* node, ScriptValue* out);

// A new json-c object with one member per own enumerable property of the
// object value (an Array's elements by their decimal indexes), each value
// converted by the fromValue hook; null for anything but an object, and for
// an object already being converted further out (it would contain itself).
json_object* JS_Json_FromObject(const ScriptValue* object);
