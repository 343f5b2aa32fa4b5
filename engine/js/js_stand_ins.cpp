#include "engine/js/ecma_conversions.h"
#include "engine/js/js_runtime.h"

#define STAND_IN

STAND_IN void JS_Runtime_Init() {}
STAND_IN void JS_Runtime_PostLoad() {}
STAND_IN json_object* Json_FromScriptObject(DVObjectBase*) { return nullptr; }

// Wrapping primitives needs the runtime's Number, String and Boolean
// prototypes: only object values convert until it lands.
STAND_IN int32_t F_JS_ToObject(ScriptValue* result, const ScriptValue* v) {
    if (!v->is(ValueKind::Object) || !v->obj) return kJSNotConvertible;
    *result = *v;
    return kJSDone;
}
