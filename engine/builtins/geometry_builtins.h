// Two- and three-dimensional geometry builtins, the math epsilon builtins,
// and the direct-call forms compiled scripts use.
#pragma once

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

class CInstance;

BUILTIN_FUNCTION(F_PointDistance);
BUILTIN_FUNCTION(F_PointDirection);
BUILTIN_FUNCTION(F_LengthdirX);
BUILTIN_FUNCTION(F_LengthdirY);
BUILTIN_FUNCTION(F_PointDistance3d);
BUILTIN_FUNCTION(F_DotProduct);
// Registered as both "dot_product_normalised" and "dot_product_normalized".
BUILTIN_FUNCTION(F_DotProductNormalised);
BUILTIN_FUNCTION(F_DotProduct3d);
// Registered as both "dot_product_3d_normalised" and "dot_product_3d_normalized".
BUILTIN_FUNCTION(F_DotProduct3dNormalised);
BUILTIN_FUNCTION(F_MathSetEpsilon);
BUILTIN_FUNCTION(F_MathGetEpsilon);
BUILTIN_FUNCTION(F_AngleDifference);

// Direct-call forms for compiled scripts (single precision throughout).
float Math_PointDirection(float x1, float y1, float x2, float y2);
float Math_LengthDirX(float length, float direction);
float Math_LengthDirY(float length, float direction);
