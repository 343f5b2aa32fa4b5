/*
 * Builds the object runtime on the existing global object. JS_Runtime_Init runs the installers in
 * a fixed order, and each installer makes its prototype, native methods and constructor through
 * the shared helpers here. MakePrototype records each prototype in its realm cell and links it to
 * whatever the Object prototype cell holds at that moment. FinishConstructor ties the constructor,
 * the prototype and the global name together. JS_Global_Init fills the global object and builds
 * the namespace object kr from the builtin registry, the code constants and the global builtin
 * variables, then makes kr the global's outer scope.
 */
#include <cstring>

#include "engine/js/builtin_objects/js_date.h"
#include "engine/js/builtin_objects/js_global_functions.h"
#include "engine/js/builtin_objects/js_regexp.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_json.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/constants.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

// Enumerable only; used for kr's members and for the "kr" and "global" properties.
constexpr uint32_t kE = ValueFlag::Enumerable;

// memcpy reinterprets the 64 bits as a double without breaking aliasing rules.
double FromBits(uint64_t bits) {
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

struct Method {
    const char* name;
    int32_t length;
    JSBuiltin routine;  // null: exists by name only
};

void AddMethods(DVObjectBase* object, const Method* methods, size_t count, uint32_t attributes) {
    for (size_t i = 0; i < count; ++i) {
        const Method& m = methods[i];
        // A null routine still installs a function under the name, backed by JS_Unimplemented, so
        // the property exists.
        JS_AddNativeFunction(object, m.name, m.routine ? m.routine : JS_Unimplemented, m.length, attributes);
    }
}

// Lets a fixed array be passed directly, with N deduced from it.
template <size_t N>
void AddMethods(DVObjectBase* object, const Method (&methods)[N], uint32_t attributes) {
    AddMethods(object, methods, N, attributes);
}

// The constructor pattern: the prototype (already made, with its methods)
// gets "constructor", the constructor its prototype slot, and the global
// object the constructor under its name.
void FinishConstructor(DVObjectBase* constructor, DVObjectBase* prototype, const char* name,
                       uint32_t constructorAttributes, uint32_t slotAttributes) {
    // constructorAttributes govern the prototype's "constructor" property and slotAttributes
    // govern slot 0. Array passes kNone for both, while Date and RegExp make the slot kCW.
    prototype->AddObjectProperty("constructor", constructor, constructorAttributes);
    JS_SetPrototypeSlot(constructor, prototype, slotAttributes);
    // Without a global object the constructor is still built but gets no global name.
    if (DVObjectBase* global = GC_GetGlobalObject()) global->AddObjectProperty(name, constructor, kNone);
}

DVObjectBase* MakePrototype(JSIntrinsic cell, const char* className) {
    DVObjectBase* prototype = JS_MakePlainObject();
    JS_SetIntrinsic(cell, prototype);
    prototype->className = className;
    // The Object prototype is read from its cell now. If that cell is still null, the prototype
    // gets no link and no write barrier.
    JS_SetPrototypeLink(prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    return prototype;
}

DVObjectBase* MakeConstructor(JSBuiltin call, JSBuiltin construct, int32_t length) {
    // The call routine becomes the function's body and the construct routine its construct hook.
    // Calling and new can therefore differ, as for Date, or match, as for Array, which passes the
    // same routine twice.
    DVObjectBase* constructor = JS_MakeBuiltinFunction(call, length, false);
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(construct);
    return constructor;
}

}  // namespace

// An all-ones exponent with a nonzero fraction is a NaN. 0x7FF0000000000000, with a zero fraction,
// is positive infinity.
double JS_StoredNaN() { return FromBits(0x7FFFFFFFFFFFFFFFull); }
double JS_PositiveInfinity() { return FromBits(0x7FF0000000000000ull); }

// ---------------------------------------------------------------------------
// Helpers of the installers

DVObjectBase* JS_MakePlainObject() {
    ScriptValue v;
    // The object comes from JS_MakeObject, so it carries the Object defaults; only the pointer is
    // kept.
    JS_MakeObject(&v);
    return v.obj;
}

DVObjectBase* JS_AddNativeFunction(DVObjectBase* object, const char* name, JSBuiltin routine, int32_t length,
                                   uint32_t attributes) {
    // Built without a construct hook; the function is returned as well as stored under name.
    DVObjectBase* function = JS_MakeBuiltinFunction(routine, length, false);
    object->AddObjectProperty(name, function, attributes);
    return function;
}

void JS_SetPrototypeSlot(DVObjectBase* function, DVObjectBase* prototype, uint32_t attributes) {
    // Slot 0 is the prototype slot, and the call does nothing if that slot cannot be obtained. An
    // old payload that needs freeing is freed before it is overwritten. Then the object, flags and
    // kind are written, and the barrier records the new reference.
    ScriptValue* slot = function->GetOrAddSlot(0);
    if (slot == nullptr) return;
    if (slot->needsFree()) ScriptValue_Free(slot);
    slot->obj = prototype;
    slot->flags = attributes;
    slot->setKind(ValueKind::Object);
    GC_WriteBarrier(function, prototype);
}

void JS_SetPrototypeLink(DVObjectBase* object, DVObjectBase* prototype) {
    object->prototype = prototype;
    // A null prototype clears the link and needs no barrier.
    if (prototype) GC_WriteBarrier(object, prototype);
}

// ---------------------------------------------------------------------------
// The set-up

void JS_Runtime_Init() {
    // Without a global object the whole set-up is skipped. JS_Global_Init and JS_JSON_Init depend
    // on this, since they use the global object without checking it.
    if (GC_GetGlobalObject() == nullptr) return;
    // Mended: slots 0 and 1 are the runtime's own (a function's prototype, an
    // array's elements); a name table that gives out ids from 0 would give
    // them to the first two property names, and writing a constructor's
    // prototype slot replaced its "length". Two internal names claim those
    // ids first. (The runner's table gives new names slots above every
    // declared one, so there they take such slots, harmlessly.)
    const ObjectServices& services = Object_GetServices();
    // If the services offer no findOrAddSlot, the two names are not reserved.
    if (services.findOrAddSlot) {
        services.findOrAddSlot("[[PrototypeSlot]]");
        services.findOrAddSlot("[[ElementStore]]");
    }
    // Array, Date and RegExp run after JS_Object_Init; MakePrototype reads the Object prototype
    // cell at that point.
    JS_Function_Init();
    JS_Global_Init();
    JS_Object_Init();
    JS_Array_Init();
    JS_String_Init();
    JS_Math_Init();
    JS_Boolean_Init();
    JS_Error_Init();
    JS_Number_Init();
    JS_Date_Init();
    JS_RegExp_Init();
    JS_JSON_Init();
}

void JS_Global_Init() {
    DVObjectBase* global = GC_GetGlobalObject();
    // undefined, NaN and Infinity get kNone, unlike the functions below, which get kCW.
    const ScriptValue undefinedValue = ScriptValue::Undefined();
    const ScriptValue nanValue = ScriptValue::Real(JS_StoredNaN());
    const ScriptValue infinityValue = ScriptValue::Real(JS_PositiveInfinity());
    global->AddValueProperty("undefined", &undefinedValue, kNone);
    global->AddValueProperty("NaN", &nanValue, kNone);
    global->AddValueProperty("Infinity", &infinityValue, kNone);
    // Every global function has length 0. The four URI functions have no routine and are installed
    // as JS_Unimplemented.
    static const Method kGlobalFunctions[] = {
        {"isNaN", 0, JS_Global_IsNaN},
        {"isFinite", 0, JS_Global_IsFinite},
        {"parseInt", 0, JS_Global_ParseInt},
        {"parseFloat", 0, JS_Global_ParseFloat},
        {"decodeURI", 0, nullptr},
        {"decodeURIComponent", 0, nullptr},
        {"encodeURI", 0, nullptr},
        {"encodeURIComponent", 0, nullptr},
    };
    AddMethods(global, kGlobalFunctions, kCW);
    // The global object's own fields; its prototype link follows once the
    // Object prototype exists.
    global->className = "Object";
    global->flags |= ObjectFlag::Extensible;
    // The global object takes the plain-object hooks, so reading, defining and deleting its own
    // properties goes through the same routines as for any object.
    global->getOwnProperty = JS_Object_GetOwnProperty;
    global->deleteProperty = JS_Object_Delete;
    global->defineOwnProperty = JS_Object_DefineOwnProperty;

    DVObjectBase* kr = JS_MakePlainObject();
    JS_SetIntrinsic(JSIntrinsic::KrObject, kr);
    // kr is the collector's pushed context while it is filled, and it is popped before being
    // stored on the global object.
    GC_PushContext(kr);
    const int32_t builtins = Function_Count();
    for (int32_t i = 0; i < builtins; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction function = nullptr;
        int32_t count = 0;
        Function_GetEntry(i, &entry, &function, &count);
        // Registry rows lacking an entry or a function are skipped; count becomes the function's
        // length.
        if (entry == nullptr || function == nullptr) continue;
        JS_AddNativeFunction(kr, entry->name, function, count, kE);
    }
    const int32_t constants = Code_Constant_Count();
    for (int32_t i = 0; i < constants; ++i) {
        const char* name = Code_Constant_GetName(i);
        const ScriptValue* value = Code_Constant_GetValue(i);
        // A constant named "global" is skipped, because the global object gets its own "global"
        // property below.
        if (name == nullptr || value == nullptr || std::strcmp(name, "global") == 0) continue;
        kr->AddValueProperty(name, value, kE);
    }
    const int32_t variables = Variable_BuiltinCount();
    for (int32_t i = 0; i < variables; ++i) {
        const BuiltinVariableEntry* entry = Variable_GetBuiltin(i);
        // Only builtin variables whose names JS_IsGlobalBuiltinName accepts are exposed, each as a
        // native accessor over its getter and setter.
        if (entry == nullptr || !JS_IsGlobalBuiltinName(entry->name)) continue;
        kr->AddObjectProperty(entry->name, JS_MakeNativeAccessor(entry->getter, entry->setter), kE);
    }
    GC_PopContext();
    global->AddObjectProperty("kr", kr, kE);
    // global.global refers to the global object itself.
    global->AddObjectProperty("global", global, kE);
    // A free name the global object does not hold is looked up in kr.
    global->outerScope = kr;
    // The barrier records the global's new reference to kr. kr's outer scope is null, which ends
    // the lookup chain.
    GC_WriteBarrier(global, kr);
    kr->outerScope = nullptr;
}

// ---------------------------------------------------------------------------
// The installers whose methods other parts of the runtime provide

void JS_Array_Init() {
    DVObjectBase* prototype = MakePrototype(JSIntrinsic::ArrayPrototype, "[[Array]]");
    static const Method kMethods[] = {
        {"toString", 0, JS_ArrayProto_ToString},
        {"toLocaleString", 0, JS_ArrayProto_ToLocaleString},
        {"concat", 1, JS_ArrayProto_Concat},
        {"join", 0, JS_ArrayProto_Join},
        {"pop", 0, JS_ArrayProto_Pop},
        {"push", 1, JS_ArrayProto_Push},
        {"reverse", 0, JS_ArrayProto_Reverse},
        {"shift", 0, JS_ArrayProto_Shift},
        {"slice", 2, JS_ArrayProto_Slice},
        {"sort", 1, JS_ArrayProto_Sort},
        {"splice", 2, JS_ArrayProto_Splice},
        {"unshift", 1, JS_ArrayProto_Unshift},
        {"indexOf", 1, JS_ArrayProto_IndexOf},
        {"lastIndexOf", 1, JS_ArrayProto_LastIndexOf},
        {"every", 1, JS_ArrayProto_Every},
        {"some", 1, JS_ArrayProto_Some},
        {"forEach", 1, JS_ArrayProto_ForEach},
        {"map", 1, JS_ArrayProto_Map},
        {"filter", 1, JS_ArrayProto_Filter},
        {"reduce", 1, JS_ArrayProto_Reduce},
        {"reduceRight", 1, JS_ArrayProto_ReduceRight},
    };
    AddMethods(prototype, kMethods, kCW);
    // JS_Array_Construct serves as both the call and the construct routine, so Array(...) and new
    // Array(...) run the same code.
    DVObjectBase* constructor = MakeConstructor(JS_Array_Construct, JS_Array_Construct, 0);
    // isArray lives on the constructor, not on the prototype.
    JS_AddNativeFunction(constructor, "isArray", JS_Array_IsArray, 0, kNone);
    FinishConstructor(constructor, prototype, "Array", kNone, kNone);
}

// String, Math and Number install themselves from their own files
// (js_string.cpp, js_math.cpp, js_number.cpp).

void JS_Date_Init() {
    // The Date NaN is set first, so it holds JS_StoredNaN from the moment the Date set-up runs.
    JS_SetDateNaN(JS_StoredNaN());
    DVObjectBase* prototype = MakePrototype(JSIntrinsic::DatePrototype, "Date");
    static const char* const kMethods[] = {
        "toString",        "toDateString",    "toTimeString",       "toLocaleString",     "toLocaleDateString",
        "toLocaleTimeString", "valueOf",      "getTime",            "getFullYear",        "getUTCFullYear",
        "getMonth",        "getUTCMonth",     "getDate",            "getUTCDate",         "getDay",
        "getUTCDay",       "getHours",        "getUTCHours",        "getMinutes",         "getUTCMinutes",
        "getSeconds",      "getUTCSeconds",   "getMilliseconds",    "getUTCMilliseconds", "getTimezoneOffset",
        "setTime",         "setMilliseconds", "setUTCMilliseconds", "setSeconds",         "setUTCSeconds",
        "setMinutes",      "setUTCMinutes",   "setHours",           "setUTCHours",        "setDate",
        "setUTCDate",      "setMonth",        "setUTCMonth",        "setFullYear",        "setUTCFullYear",
        "toUTCString",     "toISOString",     "toJSON"};
    for (const char* name : kMethods) {
        const bool iso = std::strcmp(name, "toISOString") == 0;
        // Of these names only toISOString has a routine. Every other method exists by name only,
        // backed by JS_Unimplemented with length 0.
        JS_AddNativeFunction(prototype, name, iso ? JS_Date_ToISOString : JS_Unimplemented, 0, kCW);
    }
    // Date has separate call and construct routines and length 7; UTC also has length 7.
    DVObjectBase* constructor = MakeConstructor(JS_Date_Call, JS_Date_Construct, 7);
    JS_AddNativeFunction(constructor, "now", JS_Date_Now, 0, kNone);
    JS_AddNativeFunction(constructor, "UTC", JS_Date_UTC, 7, kNone);
    JS_AddNativeFunction(constructor, "parse", JS_Date_Parse, 0, kNone);
    FinishConstructor(constructor, prototype, "Date", kNone, kCW);
}

void JS_RegExp_Init() {
    DVObjectBase* prototype = MakePrototype(JSIntrinsic::RegExpPrototype, "RegExp");
    static const Method kMethods[] = {
        {"toString", 0, JS_RegExpProto_ToString}, {"exec", 1, JS_RegExpProto_Exec}, {"test", 1, JS_RegExpProto_Test}};
    AddMethods(prototype, kMethods, kCW);
    DVObjectBase* constructor = MakeConstructor(JS_RegExp_Call, JS_RegExp_Construct, 2);
    FinishConstructor(constructor, prototype, "RegExp", kNone, kCW);
    // The RegExp services are installed only after the constructor and prototype are in place.
    JS_RegExp_InstallServices();
}

void JS_JSON_Init() {
    // JSON is a plain namespace object, not a constructor: it gets class name "JSON" and is added
    // to the global object with kNone.
    DVObjectBase* json = JS_MakePlainObject();
    json->className = "JSON";
    static const Method kMethods[] = {{"parse", 0, JS_JSON_Parse}, {"stringify", 0, JS_JSON_Stringify}};
    AddMethods(json, kMethods, kCW);
    GC_GetGlobalObject()->AddObjectProperty("JSON", json, kNone);
}
