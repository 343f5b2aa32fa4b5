// The ECMAScript operators the interpreter and compiled code hand to the
// object runtime: relational comparison, abstract and strict equality, and
// the "@@typeof@@", "@@instanceof@@", "@@new@@" and "@@delete@@" builtins.
// Statuses as in ecma_conversions.h: 0 done, 1 a TypeError has been thrown,
// 2 a script exception from script code is in flight.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

// x < y: result becomes a Real 1 (true) or 0 (false), or undefined when a
// NaN takes part. With leftFirst clear, y is converted to a primitive first.
int32_t JS_Compare(ScriptValue* result, const ScriptValue* x, const ScriptValue* y, bool leftFirst);
// x == y: 1.0 or 0.0 goes into result's payload; its kind is left to the caller.
int32_t JS_Equals(ScriptValue* result, const ScriptValue* x, const ScriptValue* y);
// x === y. Bool counts as a number here: 1 === true.
bool JS_StrictEquals(const ScriptValue* x, const ScriptValue* y);

// "@@typeof@@" (value): the type name.
void F_JS_TypeOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@instanceof@@" (value, constructor): a Bool.
void F_JS_InstanceOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@new@@" (constructor, arguments ...): the constructed object.
void F_JS_New(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// "@@delete@@" (value): releases the value; the result is undefined.
void F_JS_Delete(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
