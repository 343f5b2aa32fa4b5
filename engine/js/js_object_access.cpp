/*
 * Gives the value model its object runtime: JS_InstallObjectRuntime passes property lookup, the
 * function test, calls, class names and ToNumber to ObjectRuntime_Install.
 */
#include "engine/js/js_object_access.h"

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/script/object.h"
#include "engine/script/object_runtime.h"

const char* JS_ClassName(DVObjectBase* object) { return (object && object->className) ? object->className : ""; }

void JS_InstallObjectRuntime() {
    ObjectRuntime_Install(ObjectRuntime{JS_GetProperty, JS_IsFunctionObject, JS_Call, JS_ClassName, F_JS_ToNumber});
}
