// Script builtins that test a value's kind and work on script arrays.
#pragma once

#include "engine/script/script_value.h"

class CInstance;

#define TYPE_ARRAY_BUILTIN(name) \
    void name(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args)

TYPE_ARRAY_BUILTIN(F_IsBool);
TYPE_ARRAY_BUILTIN(F_IsReal);
TYPE_ARRAY_BUILTIN(F_IsString);
TYPE_ARRAY_BUILTIN(F_IsArray);
TYPE_ARRAY_BUILTIN(F_IsUndefined);
TYPE_ARRAY_BUILTIN(F_IsInt32);
TYPE_ARRAY_BUILTIN(F_IsInt64);
TYPE_ARRAY_BUILTIN(F_IsPtr);
TYPE_ARRAY_BUILTIN(F_IsVec3);
TYPE_ARRAY_BUILTIN(F_IsVec4);
TYPE_ARRAY_BUILTIN(F_IsMatrix);
TYPE_ARRAY_BUILTIN(F_IsNan);
TYPE_ARRAY_BUILTIN(F_IsInfinity);
TYPE_ARRAY_BUILTIN(F_Typeof);

TYPE_ARRAY_BUILTIN(F_ArrayLength1d);
TYPE_ARRAY_BUILTIN(F_ArrayLength2d);
TYPE_ARRAY_BUILTIN(F_ArrayHeight2d);
TYPE_ARRAY_BUILTIN(F_ArrayGet);
TYPE_ARRAY_BUILTIN(F_ArraySet);
TYPE_ARRAY_BUILTIN(F_ArraySetPre);
TYPE_ARRAY_BUILTIN(F_ArraySetPost);
TYPE_ARRAY_BUILTIN(F_ArrayGet2D);
TYPE_ARRAY_BUILTIN(F_ArraySet2D);
TYPE_ARRAY_BUILTIN(F_ArraySet2DPre);
TYPE_ARRAY_BUILTIN(F_ArraySet2DPost);
TYPE_ARRAY_BUILTIN(F_ArrayEquals);
TYPE_ARRAY_BUILTIN(F_ArrayCreate);
TYPE_ARRAY_BUILTIN(F_ArrayCopy);

#undef TYPE_ARRAY_BUILTIN
