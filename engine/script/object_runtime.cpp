/*
 * Holds the object runtime's answers in force, starting from and falling back to the plain object
 * model. Install replaces each entry independently, keeping the plain answer where the given one
 * is null, except toNumber, which is copied as given, null included.
 */
#include "engine/script/object_runtime.h"

#include "engine/script/object.h"
#include "engine/script/script_value.h"

namespace {

constexpr ObjectRuntime kPlain{ObjectRuntime_PlainGetProperty, ObjectRuntime_PlainIsFunctionObject,
                               ObjectRuntime_PlainCall, ObjectRuntime_PlainClassName, nullptr};
ObjectRuntime g_Runtime = kPlain;

}  // namespace

const ObjectRuntime& ObjectRuntime_Get() { return g_Runtime; }

void ObjectRuntime_Install(const ObjectRuntime& runtime) {
    g_Runtime.getProperty = runtime.getProperty ? runtime.getProperty : kPlain.getProperty;
    g_Runtime.isFunctionObject = runtime.isFunctionObject ? runtime.isFunctionObject : kPlain.isFunctionObject;
    g_Runtime.call = runtime.call ? runtime.call : kPlain.call;
    g_Runtime.className = runtime.className ? runtime.className : kPlain.className;
    g_Runtime.toNumber = runtime.toNumber;
}

void ObjectRuntime_Reset() { g_Runtime = kPlain; }

// Walks the prototype chain, asking each object's own map; the first object holding a set value
// for the name answers with a plain copy of its cell. FindProperty creates nothing here, since
// HasProperty has already found the cell.
bool ObjectRuntime_PlainGetProperty(DVObjectBase* object, ScriptValue* out, const char* name) {
    for (DVObjectBase* o = object; o != nullptr; o = o->prototype) {
        if (!o->HasProperty(name)) continue;
        const ScriptValue* cell = o->FindProperty(name);
        if (cell == nullptr) continue;
        *out = *cell;
        return true;
    }
    out->i64 = 0;
    out->flags = 0;
    out->kindWord = static_cast<uint32_t>(ValueKind::Unset);
    return false;
}

bool ObjectRuntime_PlainIsFunctionObject(DVObjectBase* object) {
    return object != nullptr && object->objectKind == ObjectKind::ScriptRef;
}

int32_t ObjectRuntime_PlainCall(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                                ScriptValue* args) {
    // A non-function returns 1 without touching result; a function object without a native routine
    // still counts as called (0) and leaves result as it was.
    if (!function->is(ValueKind::Object) || !ObjectRuntime_PlainIsFunctionObject(function->obj)) return 1;
    auto* ref = static_cast<CScriptRef*>(function->obj);
    if (ref->native) ref->native(*result, self, self, argc, args);
    return 0;
}

const char* ObjectRuntime_PlainClassName(DVObjectBase* object) {
    // Null objects and objects without a class name both read as the empty string.
    return (object && object->className) ? object->className : "";
}
