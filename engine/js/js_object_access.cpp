#include "engine/js/js_object_access.h"

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_runtime.h"
#include "engine/script/object.h"
#include "engine/script/object_runtime.h"
#include "engine/script/script_value.h"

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

bool JS_IsUnwinding() { return g_JSException.unwinding; }

void JS_InstallObjectRuntime() {
    ObjectRuntime_Install(ObjectRuntime{JS_GetProperty, JS_IsFunctionObject, JS_Call, JS_ClassName, F_JS_ToNumber});
}
