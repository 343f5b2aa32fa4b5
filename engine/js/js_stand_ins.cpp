#include <cstring>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/js/js_string_object.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

#define STAND_IN

STAND_IN json_object* Json_FromScriptObject(DVObjectBase*) { return nullptr; }

// Array objects come with the Array constructor and its element store.
STAND_IN void F_JS_NewArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

// Array objects: the Array prototype, an element store in slot 1 read
// through the Arguments get-own hook, and "length" from the store's count.
// The Array hooks and the "length" setter come with the Array methods.
STAND_IN void JS_NewArrayObject(ScriptValue* result, int32_t capacity) {
    JS_MakeObject(result);
    DVObjectBase* array = result->obj;
    GC_PushContext(array);
    JS_SetPrototypeLink(array, g_JSArrayPrototype);
    array->className = "Array";
    array->getOwnProperty = JS_Arguments_GetOwnProperty;
    array->AddObjectProperty("length", JS_MakeBuiltinAccessor(JS_Array_GetLength, nullptr),
                             ValueFlag::Configurable | ValueFlag::Writable);
    if (capacity < 0) capacity = 0;
    DVObjectBase* store = DVObjectBase_Alloc(static_cast<uint32_t>(capacity), ValueKind::Unset, true);
    store->slotCount = 0;
    if (ScriptValue* cell = array->GetOrAddSlot(1)) {
        cell->obj = store;
        cell->flags = 0;
        cell->setKind(ValueKind::Object);
        GC_WriteBarrier(array, store);
    }
    GC_PopContext();
}

STAND_IN void JS_Array_GetLength(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    auto* array = reinterpret_cast<DVObjectBase*>(self);
    const ScriptValue* cell = array ? array->FindSlot(1) : nullptr;
    result.setReal(cell && cell->is(ValueKind::Object) && cell->obj ? cell->obj->slotCount : 0);
}
