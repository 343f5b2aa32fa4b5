/*
 * Turns function objects into calls. A call first swaps in a bound this and puts any bound
 * arguments in front of the call's own. It then runs either a bytecode body through the
 * interpreter's runner, with missing arguments padded to "length", or the native builtin pointer.
 * Accessor getters and setters use the same two paths plus a third for raw "[[Call_Cpp_Builtin]]"
 * routines. Script function objects capture the current Locals as their scope and get a fresh
 * prototype in slot 0 whose "constructor" points back. The interpreter must install the runner and
 * the locals provider first; until then script bodies do not run.
 */
#include "engine/js/js_function.h"

#include <cstring>

#include "engine/foundation/memory_manager.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object_access.h"
#include "engine/js/js_realm.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/script.h"
#include "engine/script/variable_names.h"

namespace {

using K = ValueKind;

// While the runner is null, script bodies are skipped and the result keeps whatever the caller put
// there. While the provider is null, new script functions capture no scope.
JSRunFunctionBody g_RunBody = nullptr;
DVObjectBase* (*g_CurrentLocals)() = nullptr;

// A native accessor routine as "[[Call_Cpp_Builtin]]" holds it.
using CppRoutine = bool (*)(DVObjectBase* self, int32_t arrayIndex, ScriptValue* slot);

CScriptRef* AsFunction(DVObjectBase* object) {
    return object && object->objectKind == ObjectKind::ScriptRef ? static_cast<CScriptRef*>(object) : nullptr;
}

// Code set on the function wins over its script's code. A null answer means there is no bytecode,
// so callers fall back to the native pointer or the routine path.
CCode* CodeOf(const CScriptRef* f) {
    if (f->code) return static_cast<CCode*>(f->code);
    return f->script ? f->script->GetCode() : nullptr;
}

// The declared parameter count: the function's own "length" cell.
int32_t DeclaredLength(CScriptRef* f) {
    ScriptValue length;
    JS_Object_GetOwnProperty(f, &length, "length");
    double d = 0;
    switch (length.kind()) {
        case K::Real:
        // A Bool length is read through the real payload, the same as a Real.
        case K::Bool: d = length.real; break;
        case K::Int32: d = length.i32; break;
        case K::Int64: d = static_cast<double>(length.i64); break;
        default: return 0;
    }
    // A length no call could supply (or NaN) pads nothing.
    if (!(d > 0 && d <= 65535)) return 0;
    // Truncates toward zero: a length of 3.7 pads to 3, while 70000 or -1 pad nothing.
    return static_cast<int32_t>(d);
}

// Runs a script body through the interpreter with the arguments padded with
// undefined up to the declared parameter count.
void RunScriptBody(CScriptRef* f, CCode* code, DVObjectBase* self, ScriptValue* result, int32_t argc,
                   ScriptValue* args, bool padToLength) {
    if (g_RunBody == nullptr) return;
    ScriptValue* extended = nullptr;
    const int32_t declared = padToLength ? DeclaredLength(f) : 0;
    // Example: declared 3 and argc 1 gives a block of three. args[0] is copied bytewise and slots
    // 1 and 2 become undefined. The block lives only for this run.
    if (declared > argc) {
        extended = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<uint64_t>(declared)));
        if (argc > 0) std::memcpy(extended, args, sizeof(ScriptValue) * static_cast<size_t>(argc));
        for (int32_t i = argc; i < declared; ++i) extended[i].setUndefined();
        args = extended;
        argc = declared;
    }
    g_RunBody(f, code, self, result, argc, args);
    MM_FREE(extended);
}

// Self is pushed on the GC context so it stays reachable while the native runs. It is passed as
// both self and other. The result is reset first, so a native that sets nothing returns undefined.
void RunNative(CScriptRef* f, DVObjectBase* self, ScriptValue* result, int32_t argc, ScriptValue* args) {
    GC_PushContext(self);
    result->setUndefined();
    f->native(*result, self, self, argc, args);
    GC_PopContext();
}

// The function of an accessor pair's getter (0) or setter (1) slot; `unset`
// tells a slot that was never given one.
CScriptRef* AccessorPart(const ScriptValue* accessor, int32_t part, bool* unset) {
    *unset = false;
    if (!accessor || !accessor->is(K::Object) || !accessor->obj) return nullptr;
    DVObjectBase* pair = accessor->obj;
    if (pair->objectKind != ObjectKind::Accessor) return nullptr;
    const ScriptValue* cell = nullptr;
    // A pair holds either a dense slots array, indexed with a bounds check, or sparse slots found
    // by number. An out-of-range part finds no cell and so counts as unset.
    if (pair->slots) cell = static_cast<uint32_t>(part) < pair->slotCount ? &pair->slots[part] : nullptr;
    else cell = pair->FindSlot(part);
    if (!cell || cell->is(K::Unset)) {
        *unset = true;
        return nullptr;
    }
    // A cell holding any other kind, such as a number, gives no function, and unset stays false.
    if (!cell->is(K::Accessor) && !cell->is(K::Object)) return nullptr;
    return AsFunction(cell->obj);
}

// Runs one accessor function with this = object: a script body, a builtin, or
// a "[[Call_Cpp_Builtin]]" routine on `slot`.
void RunAccessor(CScriptRef* f, DVObjectBase* object, ScriptValue* result, int32_t argc, ScriptValue* args,
                 ScriptValue* slot) {
    // Tried in a fixed order: bytecode, then the native pointer, then the routine. The routine is
    // given array index 0 and the slot, and its bool answer is ignored.
    if (CCode* code = CodeOf(f)) {
        GC_PushContext(object);
        RunScriptBody(f, code, object, result, argc, args, false);
        GC_PopContext();
        return;
    }
    if (f->native) {
        RunNative(f, object, result, argc, args);
        return;
    }
    ScriptValue routine;
    JS_Object_GetOwnProperty(f, &routine, "[[Call_Cpp_Builtin]]");
    // Without a usable routine nothing runs and the result is left as the caller set it.
    if (!routine.is(K::Pointer) || routine.ptr == nullptr) return;
    GC_PushContext(object);
    reinterpret_cast<CppRoutine>(routine.ptr)(object, 0, slot);
    GC_PopContext();
}

// The length is stored as a real-valued property with no attribute flags.
void SetLength(DVObjectBase* f, int32_t length) { f->AddRealProperty("length", length, 0); }

// The element store of a bound function's "[[BoundArgs]]" array (slot 1 of
// the array), or null.
DVObjectBase* BoundStore(CScriptRef* f) {
    ScriptValue bound;
    JS_Object_GetOwnProperty(f, &bound, "[[BoundArgs]]");
    if (!bound.is(K::Object) || bound.obj == nullptr) return nullptr;
    // The "[[BoundArgs]]" object must use sparse slots. Its slot 1 must hold an object with a
    // dense slots array, whose slotCount is the number of bound arguments.
    const ScriptValue* store = bound.obj->slots ? nullptr : bound.obj->FindSlot(1);
    return store && store->is(K::Object) && store->obj && store->obj->slots ? store->obj : nullptr;
}

int32_t BoundArgumentCount(CScriptRef* f) {
    DVObjectBase* store = BoundStore(f);
    return store ? static_cast<int32_t>(store->slotCount) : 0;
}

const ScriptValue* BoundElements(CScriptRef* f) {
    DVObjectBase* store = BoundStore(f);
    return store ? store->slots : nullptr;
}

}  // namespace

bool JS_IsFunctionObject(DVObjectBase* object) { return object != nullptr && object->objectKind == ObjectKind::ScriptRef; }

int32_t JS_CallFunctionObject(DVObjectBase* self, ScriptValue* result, DVObjectBase* function, int32_t argc,
                              ScriptValue* args) {
    CScriptRef* f = AsFunction(function);
    if (f == nullptr) return kJSNotConvertible;
    // A negative count or a null array counts as no arguments.
    if (argc < 0 || args == nullptr) argc = 0;
    ScriptValue* joined = nullptr;
    // Example: bound with (a, b) and called with (c), the joined block is [a, b, c] and argc
    // becomes 3. Unset bound elements are passed as undefined.
    if (f->boundThis.is(K::Object) && f->boundThis.obj) {
        self = f->boundThis.obj;
        // A bound function's own arguments go before the call's.
        const int32_t bound = BoundArgumentCount(f);
        if (bound > 0) {
            const ScriptValue* elements = BoundElements(f);
            joined = static_cast<ScriptValue*>(MM_ALLOC(sizeof(ScriptValue) * static_cast<uint64_t>(bound + argc)));
            for (int32_t i = 0; i < bound; ++i) {
                joined[i] = elements[i];
                if (joined[i].is(K::Unset)) joined[i].setUndefined();
            }
            if (argc > 0) std::memcpy(joined + bound, args, sizeof(ScriptValue) * static_cast<size_t>(argc));
            args = joined;
            argc += bound;
        }
    }
    // A function with neither code nor native leaves the result untouched. The status then only
    // reflects the unwinding flag as it already stood.
    if (CCode* code = CodeOf(f)) {
        RunScriptBody(f, code, self, result, argc, args, true);
    } else if (f->native) {
        RunNative(f, self, result, argc, args);
    }
    MM_FREE(joined);
    return JS_IsUnwinding() ? kJSThrowing : kJSDone;
}

int32_t JS_Call(DVObjectBase* self, ScriptValue* result, const ScriptValue* function, int32_t argc,
                ScriptValue* args) {
    if (!function->is(K::Object) || !JS_IsFunctionObject(function->obj)) return kJSNotConvertible;
    return JS_CallFunctionObject(self, result, function->obj, argc, args);
}

void JS_CallGetter(DVObjectBase* object, ScriptValue* slot, const ScriptValue* accessor) {
    bool unset = false;
    const ScriptValue pair = *accessor;  // the slot may hold the pair itself
    CScriptRef* getter = AccessorPart(&pair, 0, &unset);
    // Reached either for a value that is not a pair, which leaves the slot alone, or for a pair
    // whose getter cell holds a non-function, which gives undefined.
    if (getter == nullptr && !unset) {
        if (JS_IsAccessorPair(&pair)) slot->setUndefined();
        return;
    }
    slot->setUndefined();
    // The slot is cleared before the getter runs, so a getter that produces nothing yields
    // undefined. The slot is also the cell handed to a routine getter.
    if (getter) RunAccessor(getter, object, slot, 0, nullptr, slot);
}

void JS_CallSetter(DVObjectBase* object, const ScriptValue* value, const ScriptValue* accessor) {
    bool unset = false;
    // An unset setter and a non-function setter are treated alike: the assignment is ignored.
    CScriptRef* setter = AccessorPart(accessor, 1, &unset);
    if (setter == nullptr) return;
    ScriptValue argument;
    ScriptValue_Copy(&argument, value);
    ScriptValue result;
    result.setUndefined();
    // The setter gets its own copy of the value as its one argument. Its result is thrown away and
    // freed.
    RunAccessor(setter, object, &result, 1, &argument, &argument);
    ScriptValue_Free(&result);
    ScriptValue_Free(&argument);
}

int32_t JS_HasInstance(DVObjectBase* function, const ScriptValue* value) {
    if (!value->is(K::Object) || value->obj == nullptr) return 0;
    ScriptValue prototype;
    prototype.setUndefined();
    if (function) {
        if (const ScriptValue* cell = function->slots ? (function->slotCount > 0 ? &function->slots[0] : nullptr)
                                                      : function->FindSlot(0))
            prototype = *cell;
    }
    if (!prototype.is(K::Object) || prototype.obj == nullptr) return 2;
    // Mended: a prototype chain looping back on itself made this walk endless.
    int32_t guard = 0;
    // The walk starts at the value's prototype, not at the value itself. Example: a value whose
    // prototype is the function's slot 0 object answers 1 on the first step.
    for (DVObjectBase* o = value->obj->prototype; o != nullptr && guard < 10000; o = o->prototype, ++guard) {
        if (o == prototype.obj) return 1;
    }
    return 0;
}

DVObjectBase* JS_MakeBuiltinFunction(JSBuiltin builtin, int32_t length, bool constructible) {
    auto* f = new CScriptRef();
    JS_SetFunctionDefaults(f);
    // The builtin's pointer is cast into the native slot, so calls reach it through RunNative.
    f->native = reinterpret_cast<ScriptRefNative>(builtin);
    f->hasInstance = JS_HasInstance;
    f->construct = constructible ? JS_NativeConstruct : nullptr;
    SetLength(f, length);
    return f;
}

DVObjectBase* JS_MakeRoutineFunction(void* routine, int32_t length) {
    // Unlike builtins, routine functions skip JS_SetFunctionDefaults and are always constructible.
    auto* f = new CScriptRef();
    f->AddPointerProperty("[[Call_Cpp_Builtin]]", routine, 0);
    f->hasInstance = JS_HasInstance;
    f->construct = JS_NativeConstruct;
    SetLength(f, length);
    return f;
}

void JS_MakeFunction(ScriptValue* result) {
    ScriptValue_MakeScriptRef(result);
    JS_SetFunctionDefaults(result->obj);
}

void JS_ScriptConstruct(ScriptValue& result, DVObjectBase* function, DVObjectBase*, int argc, ScriptValue* args) {
    JS_MakeObject(&result);
    DVObjectBase* object = result.obj;
    CScriptRef* f = AsFunction(function);
    if (f == nullptr) return;
    // The prototype is read only from a sparse slot 0; a function with a dense slots array makes
    // an object with no prototype.
    const ScriptValue* prototype = f->slots ? nullptr : f->FindSlot(0);
    object->prototype = prototype && prototype->is(K::Object) ? prototype->obj : nullptr;
    // A function without bytecode gives the bare new object. Otherwise the constructor runs with
    // the new object as this, its return value is dropped, and the result is always the new
    // object.
    if (CodeOf(f) == nullptr) return;
    ScriptValue returned;
    returned.setUndefined();
    GC_PushContext(object);  // keeps the new object alive while its constructor runs
    JS_CallFunctionObject(object, &returned, f, argc, args);
    GC_PopContext();
    if (returned.needsFree()) ScriptValue_Free(&returned);
}

void JS_NativeConstruct(ScriptValue& result, DVObjectBase*, DVObjectBase*, int, ScriptValue*) { JS_MakeObject(&result); }

void F_JS_ScriptRef(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 1) return;
    // The script id is the argument minus 100000: for example, 100007 looks up script 7. An
    // unknown id leaves the result untouched.
    CScript* script = Script_Get(DVGI32(args, 0) - 100000);
    if (script == nullptr) return;
    JS_MakeFunction(&result);
    auto* f = static_cast<CScriptRef*>(result.obj);
    // The new function stays on the GC context through every later allocation here, including the
    // prototype's.
    GC_PushContext(f);
    if (DVObjectBase* locals = g_CurrentLocals ? g_CurrentLocals() : nullptr) {
        f->scope.obj = locals;
        f->scope.flags = 0;
        f->scope.setKind(K::Object);
        GC_WriteBarrier(f, locals);
    }
    f->script = script;
    CCode* code = script->GetCode();
    f->code = code;
    f->hasInstance = JS_HasInstance;
    f->construct = JS_ScriptConstruct;
    // "length" is the code's argument count, or 0 when the script has no code.
    SetLength(f, code ? code->arguments : 0);
    DVObjectBase* prototype = DVObjectBase_Alloc(static_cast<uint32_t>(Code_Variable_InstanceSlotCount()), K::Unset,
                                                 false);
    prototype->className = "FunctionPrototype";
    prototype->prototype = JS_Intrinsic(JSIntrinsic::ObjectPrototype);
    GC_PushContext(prototype);
    // "constructor" is configurable and writable but not enumerable.
    prototype->AddObjectProperty("constructor", f, ValueFlag::Configurable | ValueFlag::Writable);
    GC_PopContext();
    // Slot 0 is where JS_HasInstance and JS_ScriptConstruct look for the prototype. It too is
    // configurable, writable and not enumerable.
    if (ScriptValue* slot = f->GetOrAddSlot(0)) {
        slot->obj = prototype;
        slot->flags = ValueFlag::Configurable | ValueFlag::Writable;
        slot->setKind(K::Object);
        GC_WriteBarrier(f, prototype);
    }
    GC_PopContext();
}

void JS_RegisterFunctionBuiltins() { Function_Register("@@script_ref@@", F_JS_ScriptRef, 1); }

void JS_SetFunctionRunner(JSRunFunctionBody runner) { g_RunBody = runner; }

void JS_SetCurrentLocalsProvider(DVObjectBase* (*provider)()) { g_CurrentLocals = provider; }
