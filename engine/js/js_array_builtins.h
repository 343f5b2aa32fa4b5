// Array objects, their element store and length accessor, the Array
// constructor, Array.isArray, the Array prototype's methods, and the two
// builtins compiled scripts call to make arrays.
//
// An Array object (class "Array", the Array prototype) keeps in slot 0 a bare
// object whose "constructor" is the array, and in slot 1 its element store:
// an object whose flat slots are the elements in index order, whose slot
// count is the array's length and whose slot capacity is the room allocated.
// Slots from the length up to the capacity are Unset; an Unset slot below the
// length is a hole (an element never stored). "length" is an accessor pair
// (JS_Array_GetLength, JS_Array_SetLength), configurable and writable.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;

// `@@NewKRLArray@@` (values ...): a new script-language array owned by the
// result whose row 0 holds copies of the arguments in order; with no
// arguments an empty array (no rows). Array literals compile to it.
void F_NewKRLArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// `@@NewArray@@` (values ...): a new Array object with room for max(n, 8)
// elements holding copies of the n arguments (enumerable, configurable,
// writable).
void F_JS_NewArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Registers `@@NewKRLArray@@` (any number of arguments).
void JS_RegisterArrayBuiltins();

// The most elements an element store is given room for; a length or an
// index beyond it is refused with a RangeError instead of exhausting memory.
constexpr uint32_t kJSArrayMaxElements = 1u << 24;

// A new, empty Array object (length 0) with room for `capacity` elements.
void JS_NewArrayObject(ScriptValue* result, int32_t capacity);
// The element store of an Array or Arguments object (the object in slot 1),
// or null.
DVObjectBase* JS_Array_ElementStore(DVObjectBase* object);
// Stores a copy of `value` at `index` of an element store (configurable,
// writable), growing the room by half (at least to index + 1) and the length
// to index + 1; Unset slots skipped over become undefined. False (and a
// RangeError thrown) when the index is beyond kJSArrayMaxElements.
bool JS_ElementStore_Set(DVObjectBase* store, uint32_t index, const ScriptValue* value);
// Fills a new array's element store with copies of `count` values (each
// keeping its attribute bits) and makes that its length.
void JS_Array_SetElements(DVObjectBase* array, const ScriptValue* values, int32_t count);
// An element as a value: for an Array object the slot at the key's index
// (undefined at or beyond the length); for any other object the own property
// the key's text names (false, out untouched, when it has none).
bool JS_Array_GetElement(const ScriptValue* object, const ScriptValue* key, ScriptValue* out);

// The hooks of Array objects: index names ("" and runs of 0-9) reach the
// element store; other names the property map.
void JS_Array_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name);
int32_t JS_Array_DefineOwnProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor,
                                   bool throwOnReject);

// The "length" accessor: the element count as a real (0 for a this that is
// not an Array); the setter makes the store exactly the new length.
void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Array_SetLength(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// The Array constructor (called or constructed alike) and Array.isArray.
void JS_Array_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Array_IsArray(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Array.prototype. join, toString, toLocaleString, concat, pop, push,
// reverse, shift, slice and splice work on any object with a length; sort,
// unshift, indexOf, lastIndexOf and the callback methods need an Array this
// (any other this is a TypeError "NoMessage").
void JS_ArrayProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Concat(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Join(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Pop(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Push(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Reverse(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Shift(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Slice(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Sort(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Splice(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Unshift(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_IndexOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_LastIndexOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Every(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Some(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_ForEach(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Map(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Filter(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_Reduce(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ArrayProto_ReduceRight(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
