#include <cstring>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object.h"
#include "engine/js/js_runtime.h"
#include "engine/js/js_string_object.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"

#define STAND_IN

// String objects read their index names through their map until the string
// methods land (the index properties hold undefined).
STAND_IN void JS_StringObject_GetOwnProperty(DVObjectBase* object, ScriptValue* result, const char* name) {
    JS_Object_GetOwnProperty(object, result, name);
}
