// Two- and three-dimensional geometry builtins, the math epsilon builtins,
// and the direct-call forms compiled scripts use.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

#define GEOMETRY_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

GEOMETRY_BUILTIN(F_PointDistance);
GEOMETRY_BUILTIN(F_PointDirection);
GEOMETRY_BUILTIN(F_LengthdirX);
GEOMETRY_BUILTIN(F_LengthdirY);
GEOMETRY_BUILTIN(F_PointDistance3d);
GEOMETRY_BUILTIN(F_DotProduct);
// Registered as both "dot_product_normalised" and "dot_product_normalized".
GEOMETRY_BUILTIN(F_DotProductNormalised);
GEOMETRY_BUILTIN(F_DotProduct3d);
// Registered as both "dot_product_3d_normalised" and "dot_product_3d_normalized".
GEOMETRY_BUILTIN(F_DotProduct3dNormalised);
GEOMETRY_BUILTIN(F_MathSetEpsilon);
GEOMETRY_BUILTIN(F_MathGetEpsilon);
GEOMETRY_BUILTIN(F_AngleDifference);

#undef GEOMETRY_BUILTIN

// Direct-call forms for compiled scripts (single precision throughout).
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
