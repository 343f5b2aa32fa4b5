/*
 * Builds a fresh array result from variadic arguments, one element per index, replacing whatever
 * result held.
 */
#include "engine/gfx/result_array.h"

#include <cstdarg>

#include "engine/script/ref_array.h"

namespace {

// result becomes an empty array that it owns.
void MakeEmptyArray(ScriptValue* result) {
    ScriptValue_Clear(result);
    result->arr = RefArray_Create(result);
    result->flags = 0;
    result->kindWord = static_cast<uint32_t>(ValueKind::Array);
}

}  // namespace

void ScriptValue_MakeRealArray(ScriptValue* result, int count, ...) {
    MakeEmptyArray(result);
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i) {
        // va_arg reads a double, so callers must pass doubles; an int literal such as 1 in place
        // of 1.0 is undefined behaviour.
        const ScriptValue element = ScriptValue::Real(va_arg(list, double));
        RefArray_SetElement(result, &element, i);
    }
    va_end(list);
}

void ScriptValue_MakeStringArray(ScriptValue* result, int count, ...) {
    MakeEmptyArray(result);
    va_list list;
    va_start(list, count);
    for (int i = 0; i < count; ++i) {
        const double number = va_arg(list, double);
        // Each pair is read number first, then text, so both must be passed for every element even
        // when the text is used.
        const char* text = va_arg(list, const char*);
        ScriptValue element = ScriptValue::Real(number);
        if (text != nullptr) {
            element.setUndefined();
            ScriptValue_MakeString(&element, text);
        }
        RefArray_SetElement(result, &element, i);
        ScriptValue_Clear(&element);
    }
    va_end(list);
}
