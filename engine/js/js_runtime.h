// The object runtime's start, its built-in objects and their cells.
#pragma once

#include <cstdint>

#include "engine/js/js_function.h"
#include "engine/script/script_value.h"

struct DVObjectBase;
struct json_object;
class CInstance;

// Initialises the object runtime; the header reader calls it when the
// header's object-model flag is set. The global object must exist: it
// receives the global values, functions and constructors, "kr" and "global".
void JS_Runtime_Init();

// The object runtime's step after every chunk was read (object-model flag set).
void JS_Runtime_PostLoad();

// JSON of a script object: a new JSON object with one member per own
// enumerable property, in the object's enumeration order, each value
// converted by Json_FromValue; null (written as null) when there is no
// object, or when it is already being converted further out (js_json.cpp).
json_object* Json_FromScriptObject(DVObjectBase* object);

// The cells the set-up fills (the prototypes, the Object constructor, the
// engine namespace object, the Date functions' NaN) are the realm's
// (js_realm.h).

// The NaN and infinity bit patterns the runtime stores as its constants.
double JS_StoredNaN();
double JS_PositiveInfinity();

// The installers JS_Runtime_Init runs, in this order.
void JS_Function_Init();
void JS_Global_Init();
void JS_Object_Init();
void JS_Array_Init();
void JS_String_Init();
void JS_Math_Init();
void JS_Boolean_Init();
void JS_Error_Init();
void JS_Number_Init();
void JS_Date_Init();
void JS_RegExp_Init();
void JS_JSON_Init();

// Helpers of the installers. A plain object: the Object defaults.
DVObjectBase* JS_MakePlainObject();
// A native function (like JS_MakeBuiltinFunction without construct hook)
// added to `object` under `name` with the attributes; answers the function.
DVObjectBase* JS_AddNativeFunction(DVObjectBase* object, const char* name, JSBuiltin routine, int32_t length,
                                   uint32_t attributes);
// Writes `prototype` into the function's prototype slot (slot 0) as an Object
// value with the attributes.
void JS_SetPrototypeSlot(DVObjectBase* function, DVObjectBase* prototype, uint32_t attributes);
// Sets an object's prototype link through the collector's write barrier.
void JS_SetPrototypeLink(DVObjectBase* object, DVObjectBase* prototype);

// True for the kinds apply, call and bind wrap as a this value: real,
// string, undefined, int32, int64, null and bool.
bool JS_IsPrimitiveKind(ValueKind kind);
