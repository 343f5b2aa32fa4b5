// The routines of the Function, Object, Boolean and error built-ins (the
// builtin signature: result, this object, other, argument count, arguments).
#pragma once

#include <cstdint>

#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/script/script_value.h"

// Declared by name only: the routines use these types only through pointers.
struct DVObjectBase;
class CInstance;

// Function prototype.
void JS_Function_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Every routine here uses the builtin signature. The answer goes into result, and argc gives how
// many entries args holds.
void JS_Function_Apply(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Function_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Function_Bind(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The poison accessors' routine: always throws TypeError "NoMessage".
void JS_ThrowTypeErrorFunction(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Object constructor.
void JS_Object_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// The Object constructor has separate routines for a plain call and for construction with new,
// with the same signature.
void JS_Object_Construct(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_GetPrototypeOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_GetOwnPropertyDescriptor(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                        ScriptValue* args);
void JS_Object_GetOwnPropertyNames(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void JS_Object_Keys(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_Create(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_DefineProperty(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_DefineProperties(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Seal, Freeze and PreventExtensions each restrict an object in the ECMAScript sense. IsSealed,
// IsFrozen and IsExtensible, declared just below, ask about the states they leave.
void JS_Object_Seal(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_Freeze(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_PreventExtensions(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_IsSealed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_IsFrozen(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_Object_IsExtensible(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Object prototype.
void JS_ObjectProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ObjectProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void JS_ObjectProto_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ObjectProto_HasOwnProperty(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
// IsPrototypeOf and PropertyIsEnumerable take the object to test through self and the candidate or
// property name through args.
void JS_ObjectProto_IsPrototypeOf(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);
void JS_ObjectProto_PropertyIsEnumerable(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                         ScriptValue* args);

// Boolean.
void JS_Boolean_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_BooleanProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_BooleanProto_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// Errors: the call and construct routines of Error, EvalError and URIError
// (the other four are in js_exception.h), the prototypes' toString, and the
// maker of one error type: its prototype (stored in the realm's `cell`,
// linked to `parent`) and its constructor.
void JS_Error_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// EvalError and URIError have only call routines declared here. They share the builtin signature,
// so either can be passed as the routine argument of JS_Error_MakeConstructor.
void JS_EvalError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_URIError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ErrorProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Answers the constructor object. The prototype it makes is reached afterwards through the realm
// cell given as cell.
DVObjectBase* JS_Error_MakeConstructor(const char* name, JSBuiltin routine, JSIntrinsic cell, DVObjectBase* parent);
