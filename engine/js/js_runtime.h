// The object runtime's start, its built-in objects and their cells.
#pragma once

#include <cstdint>

#include "engine/js/js_function.h"
#include "engine/js/js_global_functions.h"
#include "engine/js/js_wrappers.h"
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

// The cells the set-up fills (null, or undefined values, until it runs and
// after the collector's shut-down). The Object and Function prototypes are
// in js_object.h, the TypeError, ReferenceError, SyntaxError and RangeError
// prototypes in js_exception.h, the Number, Boolean and String prototypes
// in js_wrappers.h.
extern DVObjectBase* g_JSArrayPrototype;
extern DVObjectBase* g_JSDatePrototype;
extern DVObjectBase* g_JSRegExpPrototype;
extern DVObjectBase* g_JSErrorPrototype;
extern DVObjectBase* g_JSEvalErrorPrototype;
extern DVObjectBase* g_JSURIErrorPrototype;
// The engine namespace object: every builtin, named constant and global
// built-in variable; the global object's outer scope.
extern DVObjectBase* g_JSKrObject;
// The Object constructor as an Object value.
extern ScriptValue g_JSObjectConstructor;
// The three global values (attributes none).
extern ScriptValue g_JSGlobalUndefined;
extern ScriptValue g_JSGlobalNaN;
extern ScriptValue g_JSGlobalInfinity;
// The Date functions' NaN.
extern double g_JSDateNaN;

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

// Forgets every cell above (the collector's shut-down; tests).
void JS_Runtime_Reset();
