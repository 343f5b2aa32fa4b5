// The functions of the Math object (builtin signature). Arguments are
// converted with ToNumber in order; with fewer arguments than a function
// needs the result is NaN and nothing is converted.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

#define JS_MATH_FUNCTION(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

JS_MATH_FUNCTION(JS_Math_Abs);
JS_MATH_FUNCTION(JS_Math_Acos);
JS_MATH_FUNCTION(JS_Math_Asin);
JS_MATH_FUNCTION(JS_Math_Atan);
JS_MATH_FUNCTION(JS_Math_Atan2);
JS_MATH_FUNCTION(JS_Math_Ceil);
JS_MATH_FUNCTION(JS_Math_Cos);
JS_MATH_FUNCTION(JS_Math_Exp);
JS_MATH_FUNCTION(JS_Math_Floor);
JS_MATH_FUNCTION(JS_Math_Log);
// max and min: -Infinity and +Infinity for none; NaN sticks; among equal
// values (+0 and -0 included) the earlier one stays.
JS_MATH_FUNCTION(JS_Math_Max);
JS_MATH_FUNCTION(JS_Math_Min);
// pow (x, y): the exponent is converted first.
JS_MATH_FUNCTION(JS_Math_Pow);
// random (): [0, 1) from the engine's generator, shared with the script
// language's random functions.
JS_MATH_FUNCTION(JS_Math_Random);
// round (x): nearest integer, ties to even; -0.4 gives +0.
JS_MATH_FUNCTION(JS_Math_Round);
JS_MATH_FUNCTION(JS_Math_Sin);
JS_MATH_FUNCTION(JS_Math_Sqrt);
JS_MATH_FUNCTION(JS_Math_Tan);

#undef JS_MATH_FUNCTION
