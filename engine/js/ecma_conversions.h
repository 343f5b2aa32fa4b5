// The ECMAScript type conversions over every kind of script value. Those
// that can fail write into a caller-supplied slot (overwritten without
// being released) and return a status: 0 done, 1 not convertible (the caller
// raises its own TypeError or takes its own fallback), 2 a script exception
// is being thrown (the caller stops and returns 2 outwards).
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

constexpr int32_t kJSDone = 0;
constexpr int32_t kJSNotConvertible = 1;
constexpr int32_t kJSThrowing = 2;

// The NaN these conversions produce: all bits but the sign set.
double JS_NaN();

bool JS_ToBoolean(const ScriptValue* v);
int32_t F_JS_ToNumber(ScriptValue* result, const ScriptValue* v);
int32_t F_JS_ToString(ScriptValue* result, const ScriptValue* v);
// hint: Real, Int32 or Int64 ask for a number, String for a string.
int32_t F_JS_ToPrimitive(ScriptValue* result, const ScriptValue* v, ValueKind hint);
int32_t JS_Object_DefaultValue(DVObjectBase* object, ScriptValue* result, ValueKind hint);
int32_t F_JS_ToInt32(ScriptValue* result, const ScriptValue* v);
// An object for the value (objects as they are, primitives wrapped); 1 when
// the value has none (undefined, null).
int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* v);
int32_t F_JS_ToUint32(ScriptValue* result, const ScriptValue* v);
double F_JS_ToInteger(const ScriptValue* v);
bool JS_IsCallable(const ScriptValue* v);
// True for both infinities and NaN.
bool JS_IsNonFinite(double x);

// The ToNumber grammar for a text (null reads as +0).
double JS_StringToNumber(const char* text);
// ECMAScript white space, as the ToNumber grammar sees it.
bool JS_IsWhiteSpace(uint32_t codePoint);
