// Array objects: the element store, the hooks through which index names reach
// it, the length accessor, the Array constructor and Array.isArray.
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

using namespace js_support;

namespace {

using K = ValueKind;

// A name made only of the digits 0-9 (the empty name reads as 0).
bool ElementIndexName(const char* name, long long* index) {
    if (name == nullptr) return false;
    for (const char* p = name; *p; ++p) {
        if (*p < '0' || *p > '9') return false;
    }
    *index = std::strtoll(name, nullptr, 10);
    return true;
}

// Holds an object in a property-map slot of `owner` (attributes none).
void SetObjectSlot(DVObjectBase* owner, int32_t id, DVObjectBase* object) {
    ScriptValue* cell = owner->GetOrAddSlot(id);
    if (cell == nullptr) return;
    if (cell->needsFree()) ScriptValue_Free(cell);
    *cell = ObjectValue(object);
    GC_WriteBarrier(owner, object);
}

// Makes the slot block exactly `capacity` slots; new slots get `fill`.
void ResizeStore(DVObjectBase* store, uint32_t capacity, K fill) {
    const uint32_t old = store->slots != nullptr ? store->slotCapacity : 0;
    if (capacity == 0) {
        if (store->slots != nullptr) MM_FREE(store->slots);
        store->slots = nullptr;
    } else {
        store->slots =
            static_cast<ScriptValue*>(MM_REALLOC(store->slots, sizeof(ScriptValue) * static_cast<uint64_t>(capacity)));
        for (uint32_t i = old; i < capacity; ++i) {
            SetUnset(&store->slots[i]);
            if (fill == K::Undefined) store->slots[i].setUndefined();
        }
    }
    store->slotCapacity = capacity;
}

// The element at an index of an Array object's store (undefined at or beyond
// the length).
void ElementAt(DVObjectBase* array, long long index, ScriptValue* out) {
    DVObjectBase* store = JS_Array_ElementStore(array);
    if (store == nullptr || store->slots == nullptr || index < 0 || index >= store->slotCount) {
        out->setUndefined();
        return;
    }
    *out = store->slots[index];
}

DVObjectBase* ThisArray(CInstance* self) {
    auto* object = reinterpret_cast<DVObjectBase*>(self);
    return IsArray(object) ? object : nullptr;
}

// A new array of length `length`, every element Unset; false after a
// RangeError when that is more than a store may hold.
bool MakeSizedArray(ScriptValue& result, uint64_t length) {
    // Mended: a length up to 2^32 - 1 asked for room for that many elements at
    // once (tens of gigabytes) and took the process down; lengths beyond what
    // a store may hold are refused like a bad length.
    if (length > kJSArrayMaxElements) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    JS_NewArrayObject(&result, static_cast<int32_t>(length));
    if (DVObjectBase* store = JS_Array_ElementStore(result.obj)) store->slotCount = static_cast<uint32_t>(length);
    return true;
}

// Fills a new array with copies of the values (configurable, writable).
void FillArray(ScriptValue& result, int32_t count, const ScriptValue* values) {
    JS_NewArrayObject(&result, count);
    DVObjectBase* store = JS_Array_ElementStore(result.obj);
    if (store == nullptr) return;
    GC_PushContext(store);
    for (int32_t i = 0; i < count; ++i) JS_ElementStore_Set(store, static_cast<uint32_t>(i), &values[i]);
    GC_PopContext();
}

}  // namespace

// ---------------------------------------------------------------------------
// Array objects and their element store

void JS_NewArrayObject(ScriptValue* result, int32_t capacity) {
    JS_MakeObject(result);
    DVObjectBase* array = result->obj;
    GC_PushContext(array);
    JS_SetPrototypeLink(array, JS_Intrinsic(JSIntrinsic::ArrayPrototype));
    array->className = "Array";
    array->flags |= ObjectFlag::Extensible;
    array->getOwnProperty = JS_Array_GetOwnProperty;
    array->defineOwnProperty = JS_Array_DefineOwnProperty;
    array->AddObjectProperty("length", JS_MakeBuiltinAccessor(JS_Array_GetLength, JS_Array_SetLength), kCW);

    DVObjectBase* holder = DVObjectBase_Alloc(0, K::Unset, false);
    holder->className = "Object";
    holder->flags |= ObjectFlag::Extensible;
    JS_SetPrototypeLink(holder, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    holder->AddObjectProperty("constructor", array, kCW);
    SetObjectSlot(array, 0, holder);

    if (capacity < 0) capacity = 0;
    DVObjectBase* store = DVObjectBase_Alloc(static_cast<uint32_t>(capacity), K::Unset, true);
    for (int32_t i = 0; i < capacity; ++i) SetUnset(&store->slots[i]);
    store->slotCount = 0;
    SetObjectSlot(array, 1, store);
    GC_PopContext();
}

DVObjectBase* JS_Array_ElementStore(DVObjectBase* object) {
    if (object == nullptr) return nullptr;
    const ScriptValue* cell =
        object->slots != nullptr ? (object->slotCount > 1 ? &object->slots[1] : nullptr) : object->FindSlot(1);
    return cell != nullptr && cell->is(K::Object) ? cell->obj : nullptr;
}

bool JS_ElementStore_Set(DVObjectBase* store, uint32_t index, const ScriptValue* value) {
    if (store == nullptr || value == nullptr) return false;
    // Mended: a write far beyond the length (a[2000000000] = 1) grew the slot
    // block to that size; such an index is refused with a RangeError.
    if (index >= kJSArrayMaxElements) {
        JS_ThrowRangeError("NoMessage");
        return false;
    }
    GC_PushContext(store);
    const uint32_t capacity = store->slots != nullptr ? store->slotCapacity : 0;
    if (index >= capacity) {
        const uint64_t grown = static_cast<uint64_t>(capacity) * 3 / 2;
        ResizeStore(store, grown > index ? static_cast<uint32_t>(grown) : index + 1, K::Unset);
    }
    if (index >= store->slotCount) {
        for (uint32_t i = store->slotCount; i < index; ++i) {
            if (store->slots[i].is(K::Unset)) store->slots[i].setUndefined();
        }
        store->slotCount = index + 1;
    }
    ScriptValue& cell = store->slots[index];
    if (cell.needsFree()) ScriptValue_Free(&cell);
    ScriptValue_Assign(&cell, value);
    cell.flags = kCW;
    GC_PopContext();
    return true;
}

void JS_Array_SetElements(DVObjectBase* array, const ScriptValue* values, int32_t count) {
    DVObjectBase* store = JS_Array_ElementStore(array);
    if (store == nullptr || count <= 0 || values == nullptr) return;
    for (int32_t i = 0; i < count; ++i) {
        if (!JS_ElementStore_Set(store, static_cast<uint32_t>(i), &values[i])) return;
        store->slots[i].flags = values[i].flags;
    }
}

bool JS_Array_GetElement(const ScriptValue* object, const ScriptValue* key, ScriptValue* out) {
    if (object == nullptr || !object->is(K::Object) || object->obj == nullptr || key == nullptr) return false;
    DVObjectBase* o = object->obj;
    if (IsArray(o)) {
        long long index = key->is(K::Real) ? static_cast<long long>(std::trunc(key->real))
                                           : static_cast<long long>(DVGI32(const_cast<ScriptValue*>(key), 0));
        if (key->is(K::Real) && !(std::fabs(key->real) < 9e18)) index = -1;
        ElementAt(o, index, out);
        return true;
    }
    const char* name = ScriptValue_Text(key);
    const ScriptValue* cell = name ? o->FindProperty(name) : nullptr;
    if (cell == nullptr || cell->is(K::Unset)) return false;
    ScriptValue_Assign(out, cell);
    return true;
}

// ---------------------------------------------------------------------------
// Hooks

void JS_Array_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    long long index = 0;
    if (IsArray(object) && ElementIndexName(name, &index)) {
        ElementAt(object, index, result);
        return;
    }
    // Objects that inherit the hook from an Array (and Array names that are
    // not indexes) read their property map.
    JS_Object_GetOwnProperty(object, result, name);
}

int32_t JS_Array_DefineOwnProperty(DVObjectBase* object, const char* name, const ScriptValue* descriptor,
                                   bool throwOnReject) {
    long long index = 0;
    if (IsArray(object) && ElementIndexName(name, &index) && index <= INT32_MAX && descriptor != nullptr) {
        if (DVObjectBase* store = JS_Array_ElementStore(object)) {
            JS_ElementStore_Set(store, static_cast<uint32_t>(index), descriptor);
            return 1;
        }
    }
    JS_Object_DefineOwnProperty(object, name, descriptor, throwOnReject);
    return 1;
}

// ---------------------------------------------------------------------------
// The length accessor

void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* store = JS_Array_ElementStore(ThisArray(self));
    result.setReal(store != nullptr ? store->slotCount : 0);
}

void JS_Array_SetLength(ScriptValue&, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* store = JS_Array_ElementStore(ThisArray(self));
    if (store == nullptr) return;
    ScriptValue value = argc > 0 && args != nullptr ? args[0] : ScriptValue::Undefined();
    const uint32_t n = DVGU32(&value, 0);
    // Mended: as for the constructor, a length past what a store may hold
    // would have been allocated at once.
    if (n > kJSArrayMaxElements) {
        JS_ThrowRangeError("NoMessage");
        return;
    }
    const uint32_t capacity = store->slots != nullptr ? store->slotCapacity : 0;
    for (uint32_t i = n; i < capacity; ++i) {
        ScriptValue& cell = store->slots[i];
        if (cell.needsFree()) ScriptValue_Free(&cell);
        SetUnset(&cell);
    }
    if (n != capacity) ResizeStore(store, n, K::Undefined);
    store->slotCount = n;
}

// ---------------------------------------------------------------------------
// The constructor, isArray and @@NewArray@@

void JS_Array_Construct(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 0 || args == nullptr) argc = 0;
    if (argc == 1 && args[0].is(K::Real)) {
        const double d = args[0].real;
        if (std::isnan(d) || d < 0 || d > 4294967295.0 || d != std::floor(d))
            JS_ThrowRangeError("NoMessage");
        else
            MakeSizedArray(result, static_cast<uint64_t>(d));
    } else if (argc == 1 && (args[0].is(K::Int32) || args[0].is(K::Int64))) {
        const int64_t n = args[0].is(K::Int32) ? args[0].i32 : args[0].i64;
        if (n < 0 || n > int64_t{0xFFFFFFFF})
            JS_ThrowRangeError("NoMessage");
        else
            MakeSizedArray(result, static_cast<uint64_t>(n));
    } else {
        FillArray(result, argc, args);
    }
}

void JS_Array_IsArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    result.setBool(argc > 0 && args != nullptr && args[0].is(K::Object) && IsArray(args[0].obj));
}

void F_JS_NewArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 0 || args == nullptr) argc = 0;
    ScriptValue_Clear(&result);
    JS_NewArrayObject(&result, argc > 8 ? argc : 8);
    DVObjectBase* store = JS_Array_ElementStore(result.obj);
    if (store == nullptr) return;
    GC_PushContext(store);
    for (int32_t i = 0; i < argc; ++i) {
        ScriptValue& cell = store->slots[i];
        ScriptValue_Assign(&cell, &args[i]);
        cell.flags = kECW;
    }
    store->slotCount = static_cast<uint32_t>(argc);
    GC_PopContext();
}
