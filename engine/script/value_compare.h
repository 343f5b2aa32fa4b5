// The one three-way comparison of two script values.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// -1 when a is less than b, 0 when equal, 1 when greater or when the pair
// cannot be ordered. Reals compare within `epsilon`; `report` decides whether
// a string that cannot be read as a number raises an error.
int32_t ScriptValue_Compare(const ScriptValue* a, const ScriptValue* b, bool report, double epsilon);
