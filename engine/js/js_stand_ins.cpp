#include "engine/js/js_runtime.h"

#include "engine/js/js_object_access.h"
#include "engine/script/object.h"
#include "engine/script/script_value.h"

void JS_Runtime_Init() {}
void JS_Runtime_PostLoad() {}

namespace {

// Part `i` of an accessor pair, or null.
const ScriptValue* AccessorPart(const ScriptValue* accessor, int32_t i) {
    if (!accessor || !accessor->is(ValueKind::Object) || !accessor->obj) return nullptr;
    DVObjectBase* pair = accessor->obj;
    if (pair->objectKind != ObjectKind::Accessor) return nullptr;
    if (pair->slots) return static_cast<uint32_t>(i) < pair->slotCount ? &pair->slots[i] : nullptr;
    return pair->FindSlot(i);
}

}  // namespace

void JS_CallGetter(DVObjectBase* object, ScriptValue* slot, const ScriptValue* accessor) {
    ScriptValue result;
    result.setUndefined();
    if (const ScriptValue* getter = AccessorPart(accessor, 0)) {
        const ScriptValue function = *getter;
        JS_Call(object, &result, &function, 0, nullptr);
    }
    ScriptValue_Free(slot);
    *slot = result;
}

void JS_CallSetter(DVObjectBase* object, const ScriptValue* value, const ScriptValue* accessor) {
    const ScriptValue* setter = AccessorPart(accessor, 1);
    if (!setter) return;
    const ScriptValue function = *setter;
    ScriptValue result;
    result.setUndefined();
    ScriptValue argument;
    ScriptValue_Copy(&argument, value);
    JS_Call(object, &result, &function, 1, &argument);
    ScriptValue_Free(&argument);
    ScriptValue_Free(&result);
}

// Until the object runtime's own property and call machinery lands: members
// are looked up in each object's property map along the prototype chain
// (no accessors, no per-class hooks), a function object is a script
// reference, a call runs its native routine, and no exception is ever in flight.
bool JS_GetProperty(DVObjectBase* object, ScriptValue* out, const char* name) {
    for (DVObjectBase* o = object; o != nullptr; o = o->prototype) {
        if (!o->HasProperty(name)) continue;
        const ScriptValue* cell = o->FindProperty(name);
        if (cell == nullptr) continue;
        ScriptValue_Copy(out, cell);
        return true;
    }
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    return false;
}

bool JS_IsFunctionObject(DVObjectBase* object) {
    return object != nullptr && object->objectKind == ObjectKind::ScriptRef;
}

int32_t JS_Call(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                ScriptValue* args) {
    if (!function->is(ValueKind::Object) || !JS_IsFunctionObject(function->obj)) return 1;
    auto* ref = static_cast<CScriptRef*>(function->obj);
    if (ref->native) ref->native(*result, self, self, argc, args);
    return 0;
}

bool JS_IsUnwinding() { return false; }

const char* JS_ClassName(DVObjectBase* object) {
    return (object && object->className) ? object->className : "";
}
