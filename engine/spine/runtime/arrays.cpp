/*
 * Implements the growable arrays declared in arrays.h. The ArrayOps template holds each operation
 * once, and SPINE_DEFINE_ARRAY stamps out the C-style <Type>_<Operation> functions for each
 * element type by forwarding to it. Every growth path goes through Reserve, which reallocates to
 * an exact capacity, so the capacity field and the items block stay in step. Within this file, Add
 * is the only operation that appends; AddAll and AddAllValues loop over it, so a bulk add may grow
 * the storage several times.
 */
#include "engine/spine/runtime/arrays.h"

#include <cstring>

#include "engine/spine/runtime/extension.h"

namespace {

// Multiplies in float and truncates, with a floor of 8 so small arrays do not grow one slot at a
// time: n = 0 or 4 gives 8, n = 10 gives 17, and n = 16 gives 28.
int32_t GrownCapacity(int32_t n) {
    int32_t grown = static_cast<int32_t>(static_cast<float>(n) * 1.75f);
    return grown < 8 ? 8 : grown;
}

// Array must have int32_t size and capacity fields and an Element* items field, which is the
// layout SPINE_DECLARE_ARRAY gives every array type.
template <typename Array, typename Element>
struct ArrayOps {
    // All initialCapacity slots are allocated up front and size starts at 0. With a capacity of 0,
    // the first Add finds size == capacity and grows the array to 8.
    static Array* Create(int32_t initialCapacity) {
        Array* self = SPINE_NEW(Array);
        self->size = 0;
        self->capacity = initialCapacity;
        self->items = SPINE_CALLOC(Element, initialCapacity);
        return self;
    }
    static void Dispose(Array* self) {
        SPINE_FREE(self->items);
        SPINE_FREE(self);
    }
    // Sets the capacity to exactly the request. Both callers pass only values above the current
    // capacity, so the storage never shrinks.
    static void Reserve(Array* self, int32_t capacity) {
        self->capacity = capacity;
        self->items = SPINE_REALLOC(self->items, Element, capacity);
    }
    // The size is stored before any growth. Slots between the old size and newSize are not written
    // here. For example, capacity 8 and SetSize 20 reserve GrownCapacity(20) = 35.
    static Array* SetSize(Array* self, int32_t newSize) {
        self->size = newSize;
        if (self->capacity < newSize) Reserve(self, GrownCapacity(newSize));
        return self;
    }
    // Grows to exactly newCapacity, without GrownCapacity's margin, and leaves the size alone.
    static Array* EnsureCapacity(Array* self, int32_t newCapacity) {
        if (self->capacity < newCapacity) Reserve(self, newCapacity);
        return self;
    }
    // Grows only when full, computing the new capacity from the current size: an array with size 8
    // and capacity 8 grows to 14 before the ninth item is stored.
    static void Add(Array* self, Element value) {
        if (self->size == self->capacity) Reserve(self, GrownCapacity(self->size));
        self->items[self->size++] = value;
    }
    // Reads values[offset] through values[offset + count - 1]. A count of 0 or less adds nothing.
    static void AddAllValues(Array* self, const Element* values, int32_t offset, int32_t count) {
        for (int32_t i = 0; i < count; ++i) Add(self, values[offset + i]);
    }
    // Shifts the later items down by one and keeps their order. With size 5 and index 1, the size
    // becomes 4 and items 2..4 move to 1..3. Removing the last item moves nothing.
    static void RemoveAt(Array* self, int32_t index) {
        --self->size;
        if (index < self->size)
            std::memmove(self->items + index, self->items + index + 1,
                         sizeof(Element) * static_cast<size_t>(self->size - index));
    }
    // Returns -1 when found and 0 otherwise, matching the int32_t truth values used across the
    // runtime. It uses ==, so for pointer arrays it compares addresses, not pointees.
    static int32_t Contains(const Array* self, Element value) {
        for (int32_t i = 0; i < self->size; ++i)
            if (self->items[i] == value) return -1;
        return 0;
    }
};

}  // namespace

// Clear resets only the size and keeps the storage. Pop and Peek read items[size - 1] directly.
#define SPINE_DEFINE_ARRAY(NAME, ELEMENT)                                                                         \
    NAME* NAME##_Create(int32_t initialCapacity) { return ArrayOps<NAME, ELEMENT>::Create(initialCapacity); }     \
    void NAME##_Dispose(NAME* self) { ArrayOps<NAME, ELEMENT>::Dispose(self); }                                   \
    void NAME##_Clear(NAME* self) { self->size = 0; }                                                             \
    NAME* NAME##_SetSize(NAME* self, int32_t newSize) { return ArrayOps<NAME, ELEMENT>::SetSize(self, newSize); } \
    NAME* NAME##_EnsureCapacity(NAME* self, int32_t newCapacity) {                                                \
        return ArrayOps<NAME, ELEMENT>::EnsureCapacity(self, newCapacity);                                        \
    }                                                                                                             \
    void NAME##_Add(NAME* self, ELEMENT value) { ArrayOps<NAME, ELEMENT>::Add(self, value); }                     \
    void NAME##_AddAll(NAME* self, const NAME* other) {                                                           \
        /* other may be self: its size is taken before the first Add. */                                          \
        int32_t n = other->size;                                                                                  \
        for (int32_t i = 0; i < n; ++i) ArrayOps<NAME, ELEMENT>::Add(self, other->items[i]);                      \
    }                                                                                                             \
    void NAME##_AddAllValues(NAME* self, ELEMENT const* values, int32_t offset, int32_t count) {                  \
        ArrayOps<NAME, ELEMENT>::AddAllValues(self, values, offset, count);                                       \
    }                                                                                                             \
    void NAME##_RemoveAt(NAME* self, int32_t index) { ArrayOps<NAME, ELEMENT>::RemoveAt(self, index); }           \
    int32_t NAME##_Contains(const NAME* self, ELEMENT value) {                                                    \
        return ArrayOps<NAME, ELEMENT>::Contains(self, value);                                                    \
    }                                                                                                             \
    ELEMENT NAME##_Pop(NAME* self) { return self->items[--self->size]; }                                          \
    ELEMENT NAME##_Peek(const NAME* self) { return self->items[self->size - 1]; }

// Each line defines the twelve functions for one element type. The pointer-element arrays store
// and copy only the pointers.
SPINE_DEFINE_ARRAY(FloatArray, float)
SPINE_DEFINE_ARRAY(IntArray, int32_t)
SPINE_DEFINE_ARRAY(ShortArray, int16_t)
SPINE_DEFINE_ARRAY(UnsignedShortArray, uint16_t)
SPINE_DEFINE_ARRAY(ArrayFloatArray, FloatArray*)
SPINE_DEFINE_ARRAY(ArrayShortArray, ShortArray*)
SPINE_DEFINE_ARRAY(TrackEntryArray, TrackEntry*)
