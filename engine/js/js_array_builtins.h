// The array builtins compiled scripts call to make arrays.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// `@@NewKRLArray@@` (values ...): a new script-language array owned by the
// result whose row 0 holds copies of the arguments in order; with no
// arguments an empty array (no rows). Array literals compile to it.
void F_NewKRLArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// `@@NewArray@@` (values ...): a new Array object of the arguments.
void F_JS_NewArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers `@@NewKRLArray@@` (any number of arguments).
void JS_RegisterArrayBuiltins();

// A new, empty Array object (class "Array", the Array prototype, "length"
// read from its element store in slot 1) with room for `capacity` elements.
void JS_NewArrayObject(ScriptValue* result, int32_t capacity);
// "length" of an Array object: its element count as a real.
void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Fills a new array's element store with copies of `count` values (each
// keeping its attribute bits) and makes that its length; the store must have
// room for them (JS_NewArrayObject's capacity).
struct DVObjectBase;
void JS_Array_SetElements(DVObjectBase* array, const ScriptValue* values, int32_t count);
