// The Function prototype ("toString", "apply", "call", "bind") and the
// Function constructor, which exists by name only.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "engine/js/builtin_objects/js_builtin_objects.h"
#include "engine/js/builtin_objects/js_support.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_array_builtins.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_function.h"
#include "engine/js/js_object.h"
#include "engine/js/js_realm.h"
#include "engine/js/js_runtime.h"
#include "engine/script/argument_getters.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/script.h"

using namespace js_support;

namespace {

using K = ValueKind;

// The this value of apply, call and bind from their first argument.
DVObjectBase* ChooseThis(int argc, const ScriptValue* args) {
    // With no argument the this value is the global object, and an object argument is used as is.
    // A primitive is wrapped with ToObject. A null object pointer, a failed wrapping or any other
    // kind also falls back to the global object.
    DVObjectBase* global = GC_GetGlobalObject();
    if (argc < 1 || args == nullptr) return global;
    const ScriptValue& v = args[0];
    if (v.is(K::Object)) return v.obj ? v.obj : global;
    if (JS_IsPrimitiveKind(v.kind())) {
        ScriptValue wrapper;
        wrapper.setUndefined();
        if (F_JS_ToObject(&wrapper, &v) == kJSDone && wrapper.is(K::Object) && wrapper.obj) return wrapper.obj;
    }
    return global;
}

// Function.prototype is itself callable and always returns undefined.
void FunctionProtoCall(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setUndefined(); }

void FunctionCtorCall(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {}

}  // namespace

// Kind numbers above 13 are never primitive. Below that, bit k of the constant mask decides.
bool JS_IsPrimitiveKind(ValueKind kind) {
    const uint32_t k = static_cast<uint32_t>(kind);
    return k <= 13 && ((0x34A3u >> k) & 1u) != 0;
}

// Only class exactly "Function" is accepted. A script-backed function prints its script name, and
// a native one prints its routine address with %p. Text longer than the 1024-byte buffer is cut by
// snprintf.
void JS_Function_ToString(ScriptValue& result, CInstance* self, CInstance*, int, ScriptValue*) {
    DVObjectBase* f = Self(self);
    if (f == nullptr || f->className == nullptr || std::strcmp(f->className, "Function") != 0) {
        JS_ThrowTypeError("NoMessage");
        return;
    }
    char text[1024];
    auto* ref = f->objectKind == ObjectKind::ScriptRef ? static_cast<CScriptRef*>(f) : nullptr;
    if (ref && ref->script) {
        const char* name = ref->script->GetName();
        std::snprintf(text, sizeof text, "function %s() {}", name ? name : "");
    } else {
        std::snprintf(text, sizeof text, "function %p() {}", ref ? reinterpret_cast<void*>(ref->native) : nullptr);
    }
    ScriptValue_MakeString(&result, text);
}

// A missing, undefined, null or unset argument list calls f with no arguments. Any other
// non-object list throws a TypeError.
void JS_Function_Apply(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* f = Self(self);
    if (!JS_IsFunctionObject(f)) {
        JS_ThrowTypeError("Using Function.prototype.apply on a non-callable object");
        return;
    }
    DVObjectBase* thisObject = ChooseThis(argc, args);
    ScriptValue list = ScriptValue::Undefined();
    if (argc >= 2 && args) list = args[1];
    if (list.is(K::Undefined) || list.is(K::Null) || list.is(K::Unset)) {
        JS_CallFunctionObject(thisObject, &result, f, 0, nullptr);
        return;
    }
    if (!list.is(K::Object) || list.obj == nullptr) {
        JS_ThrowTypeError("Second argument to Function.prototype.apply is not an object");
        return;
    }
    ScriptValue length;
    length.setUndefined();
    if (JS_GetPropertyValue(list.obj, &length, "length") == kJSThrowing) return;
    ScriptValue number;
    number.setUndefined();
    double n = 0;
    // A failed ToNumber leaves n at 0, and the test below also turns NaN and negative lengths into
    // 0.
    if (F_JS_ToNumber(&number, &length) == kJSDone) n = NumberOf(number);
    // Mended: a huge array-like "length" made apply allocate without bound;
    // the count is capped at what any call could pass.
    if (!(n > 0)) n = 0;
    if (n > 65535) n = 65535;
    // The cast truncates, so a length of 2.7 passes two elements.
    const int32_t count = static_cast<int32_t>(n);
    std::vector<ScriptValue> values(static_cast<size_t>(count));
    // Elements are read by decimal index names "0", "1", and so on, so any array-like object
    // works. Holes read as Unset become undefined.
    for (int32_t i = 0; i < count; ++i) {
        values[i].setUndefined();
        char name[16];
        std::snprintf(name, sizeof name, "%d", i);
        ScriptValue element;
        element.setUndefined();
        if (JS_GetPropertyValue(list.obj, &element, name) == kJSThrowing) {
            // On a throw midway, only the copies already made are freed before returning.
            for (int32_t j = 0; j < i; ++j) ScriptValue_Free(&values[j]);
            return;
        }
        if (element.is(K::Unset)) element.setUndefined();
        ScriptValue_Copy(&values[i], &element);
    }
    JS_CallFunctionObject(thisObject, &result, f, count, values.data());
    // The copies are freed after the call returns, whatever the callee did with them.
    for (ScriptValue& v : values) ScriptValue_Free(&v);
}

void JS_Function_Call(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* f = Self(self);
    if (!JS_IsFunctionObject(f)) {
        JS_ThrowTypeError("Using Function.prototype.call on a non-callable object");
        return;
    }
    DVObjectBase* thisObject = ChooseThis(argc, args);
    // Argument 0 is the this value, so f.call(o, 1, 2) arrives with argc 3 and passes the two
    // values starting at args + 1.
    const int32_t count = argc >= 2 ? argc - 1 : 0;
    JS_CallFunctionObject(thisObject, &result, f, count, count > 0 ? args + 1 : nullptr);
}

// Serves as both getter and setter of a bound function's "caller" and "arguments", so any read or
// write of them throws.
void JS_ThrowTypeErrorFunction(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    JS_ThrowTypeError("NoMessage");
}

void JS_Function_Bind(ScriptValue& result, CInstance* self, CInstance*, int argc, ScriptValue* args) {
    DVObjectBase* target = Self(self);
    if (!JS_IsFunctionObject(target)) {
        JS_ThrowTypeError("Using Function.prototype.bind on a non-callable object");
        return;
    }
    // A negative argc or a null args array is treated as no arguments.
    if (argc < 0 || args == nullptr) argc = 0;
    auto* source = static_cast<CScriptRef*>(target);
    ScriptValue made;
    JS_MakeFunction(&made);
    auto* bound = static_cast<CScriptRef*>(made.obj);
    GC_PushContext(bound);
    // The bound function starts as a copy of the target's properties, including "length", which is
    // adjusted below.
    DVObjectBase::CopyProperties(bound, source);
    // The bound function runs the target's code: it carries the target's
    // routine, body and scope beside the bound this and arguments.
    bound->script = source->script;
    bound->native = source->native;
    bound->code = source->code;
    bound->hasInstance = source->hasInstance;
    if (source->scope.is(K::Object) && source->scope.obj) {
        bound->scope = source->scope;
        // The barrier records bound's new reference to the copied scope object, and the one at
        // boundThis does the same.
        GC_WriteBarrier(bound, source->scope.obj);
    }
    bound->AddObjectProperty("caller", JS_MakeBuiltinAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction), 0);
    bound->AddObjectProperty("arguments",
                             JS_MakeBuiltinAccessor(JS_ThrowTypeErrorFunction, JS_ThrowTypeErrorFunction), 0);
    ScriptValue own;
    JS_Object_GetOwnProperty(bound, &own, "length");
    if (!own.is(K::Unset) && argc > 0) {
        // The first argument is the this value, so each further argument lowers the length by one,
        // clamped at 0. With a target length of 3, bind(o, a) gives 3 + 1 - 2 = 2, and bind(o)
        // leaves 3. The original property flags are kept.
        const int64_t left = static_cast<int64_t>(ScriptValue_ToInt32(&own)) + 1 - argc;
        bound->AddRealProperty("length", static_cast<double>(left > 0 ? left : 0), own.flags);
    }
    DVObjectBase* thisObject = ChooseThis(argc, args);
    bound->boundThis.obj = thisObject;
    bound->boundThis.flags = 0;
    bound->boundThis.setKind(K::Object);
    GC_WriteBarrier(bound, thisObject);
    // Arguments after the this value are copied into a fresh array stored as "[[BoundArgs]]". An
    // empty array is stored when there are none.
    const int32_t extra = argc > 1 ? argc - 1 : 0;
    ScriptValue array;
    JS_NewArrayObject(&array, extra);
    JS_Array_SetElements(array.obj, extra > 0 ? args + 1 : nullptr, extra);
    bound->AddObjectProperty("[[BoundArgs]]", array.obj, 0);
    // This pop balances the push made right after the bound function was created.
    GC_PopContext();
    result = made;
}

void JS_Function_Init() {
    // Made as a native function while the Function prototype cell is still
    // empty: its own prototype link is none until the Object prototype exists.
    DVObjectBase* prototype = JS_MakeBuiltinFunction(FunctionProtoCall, 0, false);
    JS_SetIntrinsic(JSIntrinsic::FunctionPrototype, prototype);
    prototype->className = "[[Function]]";
    auto* ref = static_cast<CScriptRef*>(prototype);
    // The prototype is left with neither an instance test nor a construct routine.
    ref->hasInstance = nullptr;
    ref->construct = nullptr;
    JS_AddNativeFunction(prototype, "toString", JS_Function_ToString, 0, kCW);
    JS_AddNativeFunction(prototype, "apply", JS_Function_Apply, 1, kCW);
    JS_AddNativeFunction(prototype, "call", JS_Function_Call, 1, kCW);
    JS_AddNativeFunction(prototype, "bind", JS_Function_Bind, 1, kCW);
    prototype->AddRealProperty("length", 0, 0);
    DVObjectBase* constructor = JS_MakeBuiltinFunction(FunctionCtorCall, 0, false);
    // The constructor does nothing on call or construct, so its result is whatever the caller's
    // result slot already held.
    static_cast<CScriptRef*>(constructor)->construct = reinterpret_cast<ScriptRefNative>(FunctionCtorCall);
    prototype->AddObjectProperty("constructor", constructor, 0);
    JS_SetPrototypeSlot(constructor, prototype, kCW);
    GC_GetGlobalObject()->AddObjectProperty("Function", constructor, 0);
}
