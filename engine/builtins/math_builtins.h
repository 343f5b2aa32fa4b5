// Script builtins for arithmetic, exponentials, trigonometry, selection
// (min, max, choose, median ...) and the explicit conversions (real, bool,
// string, int64, ptr), plus the direct-call forms compiled scripts use.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CInstance;

#define MATH_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

MATH_BUILTIN(F_Abs);
MATH_BUILTIN(F_Round);
MATH_BUILTIN(F_Floor);
MATH_BUILTIN(F_Ceil);
MATH_BUILTIN(F_Sign);
MATH_BUILTIN(F_Frac);
MATH_BUILTIN(F_Sqrt);
MATH_BUILTIN(F_Sqr);
MATH_BUILTIN(F_Exp);
MATH_BUILTIN(F_Ln);
MATH_BUILTIN(F_Log2);
MATH_BUILTIN(F_Log10);
MATH_BUILTIN(F_Power);
MATH_BUILTIN(F_Logn);
MATH_BUILTIN(F_Degtorad);
MATH_BUILTIN(F_Radtodeg);

MATH_BUILTIN(F_Sin);
MATH_BUILTIN(F_Cos);
MATH_BUILTIN(F_Tan);
MATH_BUILTIN(F_Arcsin);
MATH_BUILTIN(F_Arccos);
MATH_BUILTIN(F_Arctan);
MATH_BUILTIN(F_Arctan2);
MATH_BUILTIN(F_Dsin);
MATH_BUILTIN(F_Dcos);
MATH_BUILTIN(F_Dtan);
MATH_BUILTIN(F_Darcsin);
MATH_BUILTIN(F_Darccos);
MATH_BUILTIN(F_Darctan);
MATH_BUILTIN(F_Darctan2);

MATH_BUILTIN(F_Min);
MATH_BUILTIN(F_Max);
MATH_BUILTIN(F_Min3);
MATH_BUILTIN(F_Max3);
MATH_BUILTIN(F_Mean);
MATH_BUILTIN(F_Median);
MATH_BUILTIN(F_Choose);
MATH_BUILTIN(F_Clamp);
MATH_BUILTIN(F_Lerp);

MATH_BUILTIN(F_Real);
MATH_BUILTIN(F_Bool);
MATH_BUILTIN(F_String);
MATH_BUILTIN(F_Int64);
MATH_BUILTIN(F_Ptr);

#undef MATH_BUILTIN

// Direct-call forms for compiled scripts: native arguments, no getters.
double Math_Abs(double x);
double Math_Sign(double x);
// Double-precision cosine; magnitudes below 1e-5 (as a float) give 0.
double Math_Cos(double x);
double Math_DegToRad(double x);
// `result` must hold a valid value (undefined is fine): it is released and
// replaced by a copy of the chosen value. Returns `result`.
ScriptValue* Math_Min(ScriptValue* result, int32_t count, ScriptValue** values);
ScriptValue* Math_Max(ScriptValue* result, int32_t count, ScriptValue** values);
ScriptValue* Math_Choose(ScriptValue* result, int32_t count, ScriptValue** values);
