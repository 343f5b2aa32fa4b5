#include <cstring>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

#define STAND_IN

STAND_IN json_object* Json_FromScriptObject(DVObjectBase*) { return nullptr; }

namespace {

void StandInWrapper(ScriptValue* result, const char* className, DVObjectBase* prototype, const ScriptValue& value) {
    JS_MakeObject(result);
    DVObjectBase* wrapper = result->obj;
    wrapper->className = className;
    JS_SetPrototypeLink(wrapper, prototype);
    wrapper->AddValueProperty("[[PrimitiveValue]]", &value, 0);
}

}  // namespace

// Wrapping primitives: Number and Boolean wrappers; strings wait for the
// String objects.
STAND_IN int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* v) {
    switch (v->kind()) {
        case ValueKind::Object:
            if (!v->obj) return kJSNotConvertible;
            *result = *v;
            return kJSDone;
        case ValueKind::Real:
        case ValueKind::Int32:
        case ValueKind::Int64: {
            ScriptValue number;
            F_JS_ToNumber(&number, v);
            StandInWrapper(result, "Number", g_JSNumberPrototype, number);
            return kJSDone;
        }
        case ValueKind::Bool: {
            ScriptValue truth;
            truth.setBool(JS_ToBoolean(v));
            StandInWrapper(result, "Boolean", g_JSBooleanPrototype, truth);
            return kJSDone;
        }
        default: return kJSNotConvertible;
    }
}

STAND_IN void JS_MakeBooleanObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue truth;
    truth.setBool(argc >= 1 && args && JS_ToBoolean(&args[0]));
    StandInWrapper(&result, "Boolean", g_JSBooleanPrototype, truth);
}

STAND_IN void JS_MakeNumberObject(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue number;
    number.setReal(0);
    if (argc >= 1 && args) F_JS_ToNumber(&number, &args[0]);
    StandInWrapper(&result, "Number", g_JSNumberPrototype, number);
}

STAND_IN int32_t JS_ToObjectForConstructor(ScriptValue* result, CInstance*, CInstance*, int32_t,
                                           const ScriptValue* value) {
    return F_JS_ToObject(result, value);
}

STAND_IN void JS_Unimplemented(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

// The global number functions.
STAND_IN void JS_Global_IsNaN(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args) {
    JS_Unimplemented(result, self, other, argc, args);
}
STAND_IN void JS_Global_IsFinite(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args) {
    JS_Unimplemented(result, self, other, argc, args);
}
STAND_IN void JS_Global_ParseInt(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                 ScriptValue* args) {
    JS_Unimplemented(result, self, other, argc, args);
}
STAND_IN void JS_Global_ParseFloat(ScriptValue& result, CInstance* self, CInstance* other, int argc,
                                   ScriptValue* args) {
    JS_Unimplemented(result, self, other, argc, args);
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
