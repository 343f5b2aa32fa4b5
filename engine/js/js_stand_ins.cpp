#include "engine/js/ecma_conversions.h"
#include "engine/js/js_object_access.h"
#include "engine/js/js_runtime.h"
#include "engine/script/object_runtime.h"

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

// Until the object runtime's own property and call machinery is built,
// members, function objects, calls and class names are the plain object
// model's (no prototype chain, no accessors, no per-class hooks).
STAND_IN bool JS_GetProperty(DVObjectBase* object, ScriptValue* out, const char* name) {
    return ObjectRuntime_PlainGetProperty(object, out, name);
}
STAND_IN bool JS_IsFunctionObject(DVObjectBase* object) { return ObjectRuntime_PlainIsFunctionObject(object); }
STAND_IN int32_t JS_Call(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                         ScriptValue* args) {
    return ObjectRuntime_PlainCall(self, result, function, argc, args);
}
STAND_IN const char* JS_ClassName(DVObjectBase* object) { return ObjectRuntime_PlainClassName(object); }
