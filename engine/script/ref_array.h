// Reference-counted two-dimensional script arrays with copy-on-write: a
// write through a value that is not the block's owner, while the block is
// shared, first gives that value its own copy.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// Left by failed element accesses for the caller to word the error.
struct ArrayIndexError {
    bool failed;
    int32_t row;
    int32_t column;
    int32_t rowCount;
    int32_t rowLength;  // -1 when the row itself is outside the array
};
extern ArrayIndexError g_ArrayIndexError;

inline int32_t ArrayIndex_Pack(int32_t row, int32_t column) { return row * kArrayRowStride + column; }
inline int32_t ArrayIndex_Row(int32_t packed) { return packed / kArrayRowStride; }
inline int32_t ArrayIndex_Column(int32_t packed) { return packed % kArrayRowStride; }

RefArray* RefArray_Create(ScriptValue* owner);
RefArray* RefArray_Clone(RefArray* block, ScriptValue* newOwner);
// Drops the reference that `holder` has on the block (under the
// reference-count lock); the last reference frees the block and its elements.
void RefArray_Release(RefArray* block, const ScriptValue* holder);

bool ScriptValue_GetElement(ScriptValue* dst, const ScriptValue* array, int32_t index);
ScriptValue* ScriptValue_ElementForRead(const ScriptValue* v, int32_t index);
ScriptValue* ScriptValue_ElementForWrite(ScriptValue* v, int32_t index);
void ScriptValue_SetElement(ScriptValue* target, const ScriptValue* source, int32_t index);
void RefArray_SetElement(ScriptValue* target, const ScriptValue* source, int32_t index);

