// Property writes of the object runtime: whether a write may happen, the
// write itself (setters, element stores, the define hooks), the deletion
// test, defines by a name value, and a diagnostic dump of an object.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct DVObjectBase;

// [[CanPut]]: the own property decides (an accessor by its setter, data by
// its writable bit), else the first object of the chain that answers, else
// the object's extensible bit.
bool JS_CanPut(DVObjectBase* object, const char* name);
// [[Put]]: a refused write does nothing, or throws TypeError "NoMessage" with
// the throw flag. An own data property keeps its attributes (Array and
// Arguments objects store into their element store); an inherited accessor
// runs its setter; anything else becomes a new own property (enumerable,
// configurable, writable).
void JS_PutPropertyValue(DVObjectBase* object, const ScriptValue* value, const char* name, bool throwOnReject);
// JS_DefineProperty with the name given as a value (its text).
int32_t JS_DefinePropertyByKey(DVObjectBase* object, const ScriptValue* name, const ScriptValue* descriptor,
                               bool throwOnReject);
// True when the own property is absent, undefined or configurable; otherwise
// false, after a TypeError "NoMessage" with the throw flag.
bool JS_CanDeleteProperty(DVObjectBase* object, const char* name, bool throwOnReject);
// One element write of an Array object: index names that fit a non-negative
// int32 go to the element store, every other name through the define hook.
void JS_Array_PutElement(DVObjectBase* array, const ScriptValue* value, const char* name);
// One element write of an Arguments object: an index inside its element
// store replaces that element (its count unchanged); any other name goes
// through the define hook.
void JS_Arguments_PutElement(DVObjectBase* arguments, const ScriptValue* value, const char* name);
// "name = value\n" for every property, own and inherited (internal "[["
// names left out), as a new string in result.
void JS_Object_DumpProperties(DVObjectBase* object, ScriptValue* result);
// False for the kinds real, string, object, int32 and int64, true for all others.
bool JS_IsNonJSValueKind(const ScriptValue* value);
