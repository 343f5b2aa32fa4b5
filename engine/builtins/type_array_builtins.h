// Script builtins that test a value's kind and work on script arrays.
#pragma once

#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"

class CInstance;

BUILTIN_FUNCTION(F_IsBool);
BUILTIN_FUNCTION(F_IsReal);
BUILTIN_FUNCTION(F_IsString);
BUILTIN_FUNCTION(F_IsArray);
BUILTIN_FUNCTION(F_IsUndefined);
BUILTIN_FUNCTION(F_IsInt32);
BUILTIN_FUNCTION(F_IsInt64);
BUILTIN_FUNCTION(F_IsPtr);
BUILTIN_FUNCTION(F_IsVec3);
BUILTIN_FUNCTION(F_IsVec4);
BUILTIN_FUNCTION(F_IsMatrix);
BUILTIN_FUNCTION(F_IsNan);
BUILTIN_FUNCTION(F_IsInfinity);
BUILTIN_FUNCTION(F_Typeof);

BUILTIN_FUNCTION(F_ArrayLength1d);
BUILTIN_FUNCTION(F_ArrayLength2d);
BUILTIN_FUNCTION(F_ArrayHeight2d);
BUILTIN_FUNCTION(F_ArrayGet);
BUILTIN_FUNCTION(F_ArraySet);
BUILTIN_FUNCTION(F_ArraySetPre);
BUILTIN_FUNCTION(F_ArraySetPost);
BUILTIN_FUNCTION(F_ArrayGet2D);
BUILTIN_FUNCTION(F_ArraySet2D);
BUILTIN_FUNCTION(F_ArraySet2DPre);
BUILTIN_FUNCTION(F_ArraySet2DPost);
BUILTIN_FUNCTION(F_ArrayEquals);
BUILTIN_FUNCTION(F_ArrayCreate);
BUILTIN_FUNCTION(F_ArrayCopy);
// Tests: the source indices array_copy has looked at so far.
uint64_t ArrayCopy_IndicesVisited();
