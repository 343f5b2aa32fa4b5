// One-row array results that builtins hand back (texture coordinates,
// matrices, tile data): made straight into the result value.
#pragma once

#include "engine/script/script_value.h"

// Makes result a new array of count reals, the variadic doubles in order.
void ScriptValue_MakeRealArray(ScriptValue* result, int count, ...);
// Makes result a new array of count elements from (double number, const
// char* text) pairs: the text as a string when it is not null, else the
// number as a real.
void ScriptValue_MakeStringArray(ScriptValue* result, int count, ...);
