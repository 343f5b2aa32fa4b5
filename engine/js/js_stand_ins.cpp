#include <cstring>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/js/js_string_object.h"
#include "engine/script/object.h"

#define STAND_IN

// The runtime's set-up: the global object's built-in constructors and
// prototypes (Object.prototype and Function.prototype among them).
STAND_IN void JS_Runtime_Init() {}
STAND_IN json_object* Json_FromScriptObject(DVObjectBase*) { return nullptr; }

// String objects read their index names through their map until the string
// methods land (the index properties hold undefined).
STAND_IN void JS_StringObject_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    JS_Object_GetOwnProperty(object, result, name);
}

// Array objects come with the Array constructor and its element store.
STAND_IN void F_JS_NewArray(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowReferenceError("unimplemented function");
}

// The error types' maker: an object of class "Error" with the type's
// prototype, its type in "name", the first argument's text in "message" and
// an empty "callstack". The Error constructors and their toString come with
// the built-in prototypes.
STAND_IN void JS_Error_Construct(ScriptValue* result, int32_t argc, ScriptValue* args, const char* type,
                                 DVObjectBase* prototype) {
    JS_MakeObject(result);
    DVObjectBase* error = result->obj;
    error->className = "Error";
    error->prototype = prototype;
    constexpr uint32_t kAttributes = ValueFlag::Writable | ValueFlag::Configurable;
    error->AddStringProperty("name", type, kAttributes);
    ScriptValue text;
    text.setUndefined();
    if (argc > 0 && args && !args[0].is(ValueKind::Undefined) && !args[0].is(ValueKind::Unset) &&
        F_JS_ToString(&text, &args[0]) == kJSDone) {
        error->AddValueProperty("message", &text, kAttributes);
    } else {
        error->AddStringProperty("message", "", kAttributes);
    }
    ScriptValue_Clear(&text);
    error->AddStringProperty("callstack", "", kAttributes);
}
