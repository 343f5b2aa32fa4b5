// The Boolean prototype and constructor, and Error with its six derived
// error types (each a constructor with its own prototype).
#include <cstring>
#include <string>

#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/builtin_objects/js_wrappers.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

using namespace js_support;

namespace {

using K = ValueKind;

// The text of a property read with [[Get]] and ToString; false when a getter
// or the conversion threw.
bool PropertyText(DVObjectBase* object, const char* name, std::string* text) {
    // An absent property comes back Unset and is converted as undefined. A status that is neither
    // done nor throwing yields empty text, not a failure.
    ScriptValue value;
    value.setUndefined();
    if (JS_GetPropertyValue(object, &value, name) == kJSThrowing) return false;
    if (value.is(K::Unset)) value.setUndefined();
    ScriptValue converted;
    converted.setUndefined();
    const int32_t status = F_JS_ToString(&converted, &value);
    if (status == kJSThrowing) return false;
    const char* t = status == kJSDone ? ScriptValue_Text(&converted) : nullptr;
    *text = t ? t : "";
    // The text has already been copied into the std::string, so the converted value can be
    // cleared.
    ScriptValue_Clear(&converted);
    return true;
}

// Calling an error constructor as a plain function builds a new error object exactly as `new`
// would.
void ErrorCall(ScriptValue& result, int argc, ScriptValue* args, const char* type, DVObjectBase* prototype) {
    JS_Error_Construct(&result, argc, args, type, prototype);
}

}  // namespace

// ---------------------------------------------------------------------------
// Boolean

void JS_Boolean_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With no argument the result is false. A value of any kind outside the listed ones reports a
    // runtime error and also yields false.
    bool truth = false;
    if (argc >= 1 && args) {
        const ScriptValue& v = args[0];
        switch (v.kind()) {
            case K::Real:
            case K::Int32:
            case K::Int64:
            case K::String:
            case K::Object:
            case K::Bool:
            case K::Undefined:
            case K::Null: truth = JS_ToBoolean(&v); break;
            default:
                Error_Runtime("unhandled type (%d) for JS_ToBoolean", static_cast<int32_t>(v.kindWord & kKindMask));
                break;
        }
    }
    result.setBool(truth);
}

// The prototype itself has class "Boolean" and a stored false, so Boolean.prototype.toString()
// gives "false".
void JS_BooleanProto_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    if (!HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.toString : object is not a Boolean");
        return;
    }
    ScriptValue own;
    own.setUndefined();
    JS_Object_GetOwnProperty(object, &own, "[[PrimitiveValue]]");
    // Unset means the object has no own primitive slot at all.
    if (own.is(K::Unset)) {
        ScriptValue_MakeString(&result, "unknown-bool");
        return;
    }
    // NaN counts as true: only a stored zero reads as false.
    ScriptValue_MakeString(&result, own.real == 0.0 ? "false" : "true");
}

// When the own primitive slot is missing, the result is left exactly as the caller passed it.
void JS_BooleanProto_ValueOf(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    if (!HasClass(object, "Boolean")) {
        JS_ThrowTypeError("Boolean.valueOf : object is not a Boolean");
        return;
    }
    ScriptValue own;
    own.setUndefined();
    JS_Object_GetOwnProperty(object, &own, "[[PrimitiveValue]]");
    if (own.is(K::Unset)) return;
    result.setBool(own.i64 != 0);
}

// The prototype is registered as the intrinsic before anything else refers to it. It is itself a
// Boolean holding false. A call converts its argument with JS_Boolean_Call, while `new` goes
// through JS_MakeBooleanObject, stored in the construct slot under the native signature. The
// prototype and constructor are then linked both ways, through "constructor" and the constructor's
// prototype slot.
void JS_Boolean_Init() {
    ScriptValue made;
    JS_MakeObject(&made);
    DVObjectBase* prototype = made.obj;
    JS_SetIntrinsic(JSIntrinsic::BooleanPrototype, prototype);
    prototype->className = "Boolean";
    JS_SetPrototypeLink(prototype, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
    prototype->AddBoolProperty("[[PrimitiveValue]]", false, 0);
    JS_AddNativeFunction(prototype, "toString", JS_BooleanProto_ToString, 0, 0);
    JS_AddNativeFunction(prototype, "valueOf", JS_BooleanProto_ValueOf, 0, 0);
    DVObjectBase* constructor = JS_MakeBuiltinFunction(JS_Boolean_Call, 0, false);
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(JS_MakeBooleanObject);
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetPrototypeSlot(constructor, prototype, kCW);
    GC_GetGlobalObject()->AddObjectProperty("Boolean", constructor, 0);
}

// ---------------------------------------------------------------------------
// Errors

void JS_Error_Construct(ScriptValue* result, int32_t argc, ScriptValue* args, const char* type,
                        DVObjectBase* prototype) {
    // The message is argument 0 as text, or empty when there are no arguments.
    std::string message;
    if (argc > 0 && args) message = DVGS(args, 0);
    JS_MakeObject(result);
    DVObjectBase* error = result->obj;
    // This push is paired with GC_PopContext at the end. An early return placed between the two
    // would leave the push unbalanced.
    GC_PushContext(error);
    JS_SetPrototypeLink(error, prototype);
    // Every error gets class "Error" whatever its type, so the class check in toString accepts all
    // six derived kinds. The kind is carried only by "name".
    error->className = "Error";
    error->flags |= ObjectFlag::Extensible;
    error->AddStringProperty("message", message.c_str(), 0);
    error->AddStringProperty("name", type, 0);
    error->AddStringProperty("callstack", "", 0);
    // The prototype slot belongs to the runtime's objects: without the
    // runtime, slot 0 is an ordinary property's.
    if (JS_Intrinsic(JSIntrinsic::ObjectPrototype) != nullptr) {
        // The holder is a fresh plain object whose "constructor" is the error itself, and it is
        // installed in the error's prototype slot.
        DVObjectBase* holder = JS_MakePlainObject();
        holder->AddObjectProperty("constructor", error, kCW);
        JS_SetPrototypeLink(holder, JS_Intrinsic(JSIntrinsic::ObjectPrototype));
        JS_SetPrototypeSlot(error, holder, kCW);
    }
    GC_PopContext();
}

// Name and message are read with [[Get]], so values inherited from the prototype apply. For
// example, name "TypeError" with message "x" gives "TypeError: x", while an empty message gives
// just "TypeError". Error prototypes have class "[[Error]]", so calling this on a prototype throws
// a TypeError.
void JS_ErrorProto_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* object = Self(self);
    if (!HasClass(object, "Error")) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    std::string name;
    std::string message;
    // If either read throws, the routine returns with no result and the exception stays in flight.
    if (!PropertyText(object, "name", &name) || !PropertyText(object, "message", &message)) return;
    std::string text;
    if (name.empty()) text = message;
    else if (message.empty()) text = name;
    else text = name + ": " + message;
    ScriptValue_MakeString(&result, text.c_str());
}

void JS_Error_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ErrorCall(result, argc, args, "Error", JS_Intrinsic(JSIntrinsic::ErrorPrototype));
}
void JS_EvalError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ErrorCall(result, argc, args, "EvalError", JS_Intrinsic(JSIntrinsic::EvalErrorPrototype));
}
void JS_URIError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ErrorCall(result, argc, args, "URIError", JS_Intrinsic(JSIntrinsic::URIErrorPrototype));
}

// The prototype is stored in its intrinsic cell before the constructor exists. It supplies the
// defaults: a "name", an empty "message" and toString. The routine is both the call and the
// construct entry, so `X(m)` and `new X(m)` behave alike.
DVObjectBase* JS_Error_MakeConstructor(const char* name, JSBuiltin routine, JSIntrinsic cell, DVObjectBase* parent) {
    DVObjectBase* prototype = JS_MakePlainObject();
    JS_SetIntrinsic(cell, prototype);
    prototype->className = "[[Error]]";
    JS_SetPrototypeLink(prototype, parent);
    prototype->AddStringProperty("name", name, kCW);
    prototype->AddStringProperty("message", "", kCW);
    JS_AddNativeFunction(prototype, "toString", JS_ErrorProto_ToString, 0, kCW);
    DVObjectBase* constructor = JS_MakeBuiltinFunction(routine, 0, false);
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(routine);
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetPrototypeSlot(constructor, prototype, kCW);
    return constructor;
}

// Error must be built first. Each derived prototype's parent is read back from the ErrorPrototype
// cell that this first call fills, so reordering would leave the derived prototypes without that
// parent.
void JS_Error_Init() {
    DVObjectBase* global = GC_GetGlobalObject();
    DVObjectBase* const objectPrototype = JS_Intrinsic(JSIntrinsic::ObjectPrototype);
    global->AddObjectProperty(
        "Error", JS_Error_MakeConstructor("Error", JS_Error_Call, JSIntrinsic::ErrorPrototype, objectPrototype), 0);
    const struct {
        const char* name;
        JSBuiltin routine;
        JSIntrinsic cell;
    } kDerived[] = {
        {"EvalError", JS_EvalError_Call, JSIntrinsic::EvalErrorPrototype},
        {"RangeError", JS_RangeError_Call, JSIntrinsic::RangeErrorPrototype},
        {"ReferenceError", JS_ReferenceError_Call, JSIntrinsic::ReferenceErrorPrototype},
        {"SyntaxError", JS_SyntaxError_Call, JSIntrinsic::SyntaxErrorPrototype},
        {"TypeError", JS_TypeError_Call, JSIntrinsic::TypeErrorPrototype},
        {"URIError", JS_URIError_Call, JSIntrinsic::URIErrorPrototype},
    };
    // Each derived prototype chains to Error's prototype, so e.g. a RangeError inherits toString
    // from there only if its own were removed.
    for (const auto& d : kDerived) {
        global->AddObjectProperty(
            d.name, JS_Error_MakeConstructor(d.name, d.routine, d.cell, JS_Intrinsic(JSIntrinsic::ErrorPrototype)), 0);
    }
}
