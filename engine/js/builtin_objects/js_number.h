// The Number constructor and the Number prototype's methods (builtin
// signature: result, this object, other, argument count, arguments). The
// this object of a method is a Number wrapper holding its number in
// "[[PrimitiveValue]]".
#pragma once

#include "engine/script/script_value.h"

class CInstance;

// Number called as a function: +0 without an argument, else the argument's
// number; TypeError "Could not convert to a number" when it has none.
void JS_Number_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// toString (radix): decimal text, or the digits in a radix from 2 to 36.
void JS_NumberProto_ToString(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_NumberProto_ToLocaleString(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args);
void JS_NumberProto_ValueOf(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// toFixed (digits), toExponential (digits), toPrecision (precision): the C
// library's "%.*f", "%.*e" and "%.*g" forms; 0 to 20 digits, 1 to 20 for a
// precision, else RangeError.
void JS_NumberProto_ToFixed(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_NumberProto_ToExponential(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                  ScriptValue* args);
void JS_NumberProto_ToPrecision(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                ScriptValue* args);
