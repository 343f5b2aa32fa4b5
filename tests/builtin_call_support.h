// Calling builtins directly in tests: arguments by value, the result owned
// by the caller, non-fatal reports read back from the error state.
#pragma once

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/script/builtin_registry.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"

namespace calltest {

// Calls fn with bitwise copies of the arguments, as the generic call does.
// The result starts undefined; the caller releases it.
inline ScriptValue Call(BuiltinFunction fn, std::vector<ScriptValue> args, const char* name = "builtin") {
    ScriptValue result = ScriptValue::Undefined();
    const char* saved = Function_SetCurrentBuiltinName(name);
    fn(result, nullptr, nullptr, static_cast<int>(args.size()), args.data());
    Function_SetCurrentBuiltinName(saved);
    return result;
}

// Calls fn with real arguments.
inline ScriptValue CallWithReals(BuiltinFunction fn, std::initializer_list<double> reals) {
    std::vector<ScriptValue> args;
    for (double d : reals) args.push_back(ScriptValue::Real(d));
    return Call(fn, std::move(args));
}

// The real result of a call that must give a Real.
inline double CallReal(BuiltinFunction fn, std::vector<ScriptValue> args) {
    ScriptValue r = Call(fn, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : std::nan("");
    ScriptValue_Clear(&r);
    return d;
}

// The text of the last non-fatal report shown, or "".
inline std::string LastReport() {
    return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr ? Error_State().lastText->text
                                                                                      : "";
}

// A one-row array value holding copies of `values`; release it with
// ScriptValue_Clear.
inline void FillArray(ScriptValue* array, const std::vector<ScriptValue>& values) {
    array->setUndefined();
    array->arr = RefArray_Create(array);
    array->flags = 0;
    array->kindWord = static_cast<uint32_t>(ValueKind::Array);
    for (size_t i = 0; i < values.size(); ++i) RefArray_SetElement(array, &values[i], static_cast<int32_t>(i));
}

// Element (row, column) as a real, NaN when absent or not a real.
inline double ElementReal(const ScriptValue* array, int32_t row, int32_t column) {
    if (!array->is(ValueKind::Array) || array->arr == nullptr) return std::nan("");
    const RefArray* b = array->arr;
    if (row < 0 || row >= b->rowCount || column < 0 || column >= b->rows[row].length) return std::nan("");
    const ScriptValue& v = b->rows[row].values[column];
    return v.is(ValueKind::Real) ? v.real : std::nan("");
}

}  // namespace calltest
