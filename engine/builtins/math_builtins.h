// Script builtins for arithmetic, exponentials, trigonometry, selection
// (min, max, choose, median ...) and the explicit conversions (real, bool,
// string, int64, ptr), plus the direct-call forms compiled scripts use.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

class CInstance;

BUILTIN_FUNCTION(F_Abs);
BUILTIN_FUNCTION(F_Round);
BUILTIN_FUNCTION(F_Floor);
BUILTIN_FUNCTION(F_Ceil);
BUILTIN_FUNCTION(F_Sign);
BUILTIN_FUNCTION(F_Frac);
BUILTIN_FUNCTION(F_Sqrt);
BUILTIN_FUNCTION(F_Sqr);
BUILTIN_FUNCTION(F_Exp);
BUILTIN_FUNCTION(F_Ln);
BUILTIN_FUNCTION(F_Log2);
BUILTIN_FUNCTION(F_Log10);
BUILTIN_FUNCTION(F_Power);
BUILTIN_FUNCTION(F_Logn);
BUILTIN_FUNCTION(F_Degtorad);
BUILTIN_FUNCTION(F_Radtodeg);

BUILTIN_FUNCTION(F_Sin);
BUILTIN_FUNCTION(F_Cos);
BUILTIN_FUNCTION(F_Tan);
BUILTIN_FUNCTION(F_Arcsin);
BUILTIN_FUNCTION(F_Arccos);
BUILTIN_FUNCTION(F_Arctan);
BUILTIN_FUNCTION(F_Arctan2);
BUILTIN_FUNCTION(F_Dsin);
BUILTIN_FUNCTION(F_Dcos);
BUILTIN_FUNCTION(F_Dtan);
BUILTIN_FUNCTION(F_Darcsin);
BUILTIN_FUNCTION(F_Darccos);
BUILTIN_FUNCTION(F_Darctan);
BUILTIN_FUNCTION(F_Darctan2);

BUILTIN_FUNCTION(F_Min);
BUILTIN_FUNCTION(F_Max);
BUILTIN_FUNCTION(F_Min3);
BUILTIN_FUNCTION(F_Max3);
BUILTIN_FUNCTION(F_Mean);
BUILTIN_FUNCTION(F_Median);
BUILTIN_FUNCTION(F_Choose);
BUILTIN_FUNCTION(F_Clamp);
BUILTIN_FUNCTION(F_Lerp);

BUILTIN_FUNCTION(F_Real);
BUILTIN_FUNCTION(F_Bool);
BUILTIN_FUNCTION(F_String);
BUILTIN_FUNCTION(F_Int64);
BUILTIN_FUNCTION(F_Ptr);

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
