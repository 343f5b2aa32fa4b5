// Conversions and answers shared by the built-in variable accessors.
#pragma once

#include <cmath>
#include <cstdint>

#include "engine/script/argument_getters.h"
#include "engine/script/script_value.h"

// The number a setter takes: a real as it is, anything else converted (an
// unconvertible value is reported by the conversion).
inline double BuiltinVar_Number(const ScriptValue* value) {
    return value->is(ValueKind::Real) ? value->real : ScriptValue_ToReal(value);
}
inline float BuiltinVar_Float(const ScriptValue* value) { return static_cast<float>(BuiltinVar_Number(value)); }
// The nearest integer, ties to even.
inline int32_t BuiltinVar_Nearest(double number) { return static_cast<int32_t>(std::lrint(number)); }
inline int32_t BuiltinVar_NearestOf(const ScriptValue* value) { return BuiltinVar_Nearest(BuiltinVar_Number(value)); }
// A flag a setter takes: on when the nearest integer is above 0.
inline bool BuiltinVar_Flag(const ScriptValue* value) { return BuiltinVar_NearestOf(value) > 0; }
// A list variable's element: indices outside [0, count) use element 0.
inline int32_t BuiltinVar_Slot(int32_t arrayIndex, uint32_t count) {
    return static_cast<uint32_t>(arrayIndex) < count ? arrayIndex : 0;
}

// A getter's real answer; getters return what this returns.
inline bool BuiltinVar_Real(ScriptValue* out, double d) {
    out->setReal(d);
    return true;
}
