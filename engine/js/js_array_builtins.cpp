#include "engine/js/js_array_builtins.h"

#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"

void F_NewKRLArray(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // The registry hands over an undefined result; the new block is owned by it.
    ScriptValue_Clear(&result);
    result.arr = RefArray_Create(&result);
    result.flags = 0;
    result.kindWord = static_cast<uint32_t>(ValueKind::Array);
    GC_PushContext(nullptr);
    for (int i = 0; i < argc; ++i) RefArray_SetElement(&result, &args[i], i);
    GC_PopContext();
}

void JS_RegisterArrayBuiltins() { Function_Register("@@NewKRLArray@@", F_NewKRLArray, 0); }

void JS_Array_SetElements(DVObjectBase* array, const ScriptValue* values, int32_t count) {
    if (array == nullptr || count <= 0 || values == nullptr) return;
    const ScriptValue* cell = array->FindSlot(1);
    if (cell == nullptr || !cell->is(ValueKind::Object) || cell->obj == nullptr) return;
    DVObjectBase* store = cell->obj;
    // Values beyond the store's room are dropped.
    if (store->slots == nullptr) return;
    if (static_cast<uint32_t>(count) > store->slotCapacity) count = static_cast<int32_t>(store->slotCapacity);
    GC_PushContext(store);
    for (int32_t i = 0; i < count; ++i) {
        ScriptValue& slot = store->slots[i];
        if (slot.needsFree()) ScriptValue_Free(&slot);
        ScriptValue_Assign(&slot, &values[i]);
        slot.flags = values[i].flags;
    }
    GC_PopContext();
    store->slotCount = static_cast<uint32_t>(count);
}
