// The runtime's growable arrays: seven record types of one layout {size,
// capacity, items}, each with the same twelve operations named
// <Type>_<Operation>. An array owns its items storage, not the arrays an
// ArrayFloatArray or ArrayShortArray refers to.
//
// Growth: Add on a full array and SetSize beyond the capacity take the
// capacity to max(8, (int)(n x 1.75f)); EnsureCapacity takes it to exactly
// the request. Storage never shrinks. RemoveAt, Pop and Peek trust the
// caller: the index must be below size, and the array must not be empty.
#pragma once

#include <cstdint>

struct TrackEntry;

#define SPINE_DECLARE_ARRAY(NAME, ELEMENT)                                                      \
    struct NAME {                                                                               \
        int32_t size;                                                                           \
        int32_t capacity;                                                                       \
        ELEMENT* items;                                                                         \
    };                                                                                          \
    NAME* NAME##_Create(int32_t initialCapacity);                                               \
    void NAME##_Dispose(NAME* self);                                                            \
    void NAME##_Clear(NAME* self);                                                              \
    NAME* NAME##_SetSize(NAME* self, int32_t newSize);                                          \
    NAME* NAME##_EnsureCapacity(NAME* self, int32_t newCapacity);                               \
    void NAME##_Add(NAME* self, ELEMENT value);                                                 \
    void NAME##_AddAll(NAME* self, const NAME* other);                                          \
    void NAME##_AddAllValues(NAME* self, ELEMENT const* values, int32_t offset, int32_t count); \
    void NAME##_RemoveAt(NAME* self, int32_t index);                                            \
    int32_t NAME##_Contains(const NAME* self, ELEMENT value);                                   \
    ELEMENT NAME##_Pop(NAME* self);                                                             \
    ELEMENT NAME##_Peek(const NAME* self);

SPINE_DECLARE_ARRAY(FloatArray, float)
SPINE_DECLARE_ARRAY(IntArray, int32_t)
SPINE_DECLARE_ARRAY(ShortArray, int16_t)
SPINE_DECLARE_ARRAY(UnsignedShortArray, uint16_t)
SPINE_DECLARE_ARRAY(ArrayFloatArray, FloatArray*)
SPINE_DECLARE_ARRAY(ArrayShortArray, ShortArray*)
SPINE_DECLARE_ARRAY(TrackEntryArray, TrackEntry*)

#undef SPINE_DECLARE_ARRAY
