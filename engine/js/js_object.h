// The object runtime's object model: properties with attributes (the
// ValueFlag bits Enumerable, Configurable and Writable of each cell),
// accessor properties (a cell holding an accessor pair object: getter in
// slot 0, setter in slot 1, each of kind Accessor), the prototype chain and
// the per-object hooks every property access goes through, property
// descriptors, Arguments objects, the accessor properties of instances and
// the global "resource" object.
//
// A property descriptor is one ScriptValue: its flags are the attribute
// bits; its value is the property value (data descriptor) or an Object
// holding an accessor pair (accessor descriptor); Unset is a descriptor
// without a value field.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;
class CInstance;

// Object defaults: prototype Object.prototype, class name "Object", the
// extensible bit and the three default hooks.
void JS_SetObjectDefaults(DVObjectBase* object);
// The same with prototype Function.prototype and class name "Function".
void JS_SetFunctionDefaults(DVObjectBase* object);
// A new plain object with the Object defaults in result.
void JS_MakeObject(ScriptValue* result);

// The default get-own hook: result becomes a plain 16-byte copy of the own
// property's cell (a view: the caller must not release it), or has kind
// Unset. Only the property map is consulted.
void JS_Object_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name);
// The default define hook: 1 done; on rejection 2 with the throw flag set, else 0.
int32_t JS_Object_DefineOwnProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor,
                                    bool throwOnReject);
// The default delete hook: result becomes a Bool, true when deleted or absent.
// A strict delete of a non-configurable property throws a TypeError.
void JS_Object_Delete(DVObjectBase* object, ScriptValue* result, const char* name, bool strict);
// The get-own hook of Arguments objects: index names read the element store.
void JS_Arguments_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name);

// Reads the own property of `object` through its effective get-own hook
// (its own, else the nearest prototype's, else the default).
void JS_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name);

// The first property found along the prototype chain, without running
// getters (an accessor property yields its pair object); result is a view
// of the cell, Unset (and the answer false) when none.
bool JS_GetProperty(DVObjectBase* object, ScriptValue* result, const char* name);
// [[Get]]: as JS_GetProperty, but an accessor property yields its getter's
// result (undefined without a getter). Status 2 when the getter threw.
int32_t JS_GetPropertyValue(DVObjectBase* object, ScriptValue* result, const char* name);
bool JS_HasProperty(DVObjectBase* object, const char* name);
// [[DefineOwnProperty]] through the object's effective define hook.
int32_t JS_DefineProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor, bool throwOnReject);
// [[Delete]] through the object's effective delete hook.
void JS_DeleteProperty(DVObjectBase* object, ScriptValue* result, const char* name, bool strict);

// A descriptor from a descriptor object ("value", "writable", "get", "set",
// "enumerable", "configurable"): status 0, or 1 when the value is not an
// object or the fields contradict each other.
int32_t JS_ToPropertyDescriptor(ScriptValue* descriptor, const ScriptValue* value);
// The descriptor as a new object, or undefined for an absent descriptor.
void JS_FromPropertyDescriptor(ScriptValue* result, const ScriptValue* descriptor);
bool JS_IsDataDescriptor(const ScriptValue* descriptor);
bool JS_IsAccessorDescriptor(const ScriptValue* descriptor);
// True for an Object value holding an accessor pair.
bool JS_IsAccessorPair(const ScriptValue* value);
bool JS_SameValue(const ScriptValue* x, const ScriptValue* y);

// A new accessor pair (two slots, object kind 2, both Unset).
DVObjectBase* JS_MakeAccessorPair();
// Native accessor routines: called as (this object, 0, value slot); the slot
// is the result of a getter and the new value of a setter.
using JSNativeGetter = bool (*)(CInstance* self, int32_t arrayIndex, ScriptValue* out);
using JSNativeSetter = bool (*)(CInstance* self, int32_t arrayIndex, const ScriptValue* value);
// A pair whose getter and setter are bare function objects around the routines.
DVObjectBase* JS_MakeNativeAccessor(JSNativeGetter getter, JSNativeSetter setter);
// A pair whose getter and setter are function objects around builtins.
using JSBuiltin = void (*)(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
DVObjectBase* JS_MakeBuiltinAccessor(JSBuiltin getter, JSBuiltin setter);

// The Arguments object of a call in result: "length", an element store of
// max(declared parameters, count) elements in slot 1, "callee" unless strict.
void JS_MakeArguments(ScriptValue* result, DVObjectBase* function, int32_t count, const ScriptValue* args,
                      bool strict);

// True for the names of built-in variables that live on the runtime's
// namespace object instead of on instances.
bool JS_IsGlobalBuiltinName(const char* name);
// Gives a new instance one enumerable accessor property per instance
// built-in variable (games whose header enables the object runtime).
void JS_AddInstanceAccessors(DVObjectBase* instance);

// What the resource object needs of each resource family (objects, sprites,
// sounds, audio assets, backgrounds, paths, fonts, timelines, scripts, rooms,
// shaders, in that order): how many indices to try, whether one exists and
// its name. The runner installs the families at start-up.
struct JSResourceFamily {
    int32_t (*count)() = nullptr;
    bool (*exists)(int32_t index) = nullptr;
    const char* (*name)(int32_t index) = nullptr;
};
void JS_SetResourceFamilies(const JSResourceFamily* families, int32_t count);
// Installs "resource" on the global object: every existing resource's name
// mapped to its index (a later family replaces an earlier one of the same name).
void JS_MakeResourceObject();
