/*
 * Holds the one pending script exception and sends each throw to a handler search supplied by the
 * interpreter. A throw copies the value into the shared state, marks it active and calls
 * JS_FindHandler. That sets the unwinding flag and asks the findHandler hook; when no hook finds a
 * handler, it reports a runtime error with the value's text and any "callstack" property. The
 * registered builtins let script code push and pop handlers, throw, and end catch or finally
 * blocks. Ending a catch clears the active flag, while ending a finally with the exception still
 * active searches again. Until JS_SetInterpreterHooks supplies hooks, every throw ends in the
 * report path.
 */
#include "engine/js/js_exception.h"

#include <string>
#include <string_view>

#include "engine/js/ecma_conversions.h"
#include "engine/js/js_realm.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

namespace {

// active stays true from a throw until a catch finishes or the state is cleared; unwinding is true
// while a handler search runs or after one succeeds; catchRun is cleared at the start of each
// search.
struct JSExceptionState {
    ScriptValue value;  // the value thrown (owns its reference)
    bool active = false;
    bool unwinding = false;
    void* catchRun = nullptr;
};
JSExceptionState g_JSException;

JSInterpreterHooks g_Hooks;

// A null message becomes an empty string. JS_ThrowValue keeps its own copy, so both local values
// are freed afterwards.
void ThrowError(const char* type, DVObjectBase* prototype, const char* message) {
    ScriptValue text;
    ScriptValue_MakeString(&text, message ? message : "");
    ScriptValue error;
    error.setUndefined();
    JS_Error_Construct(&error, 1, &text, type, prototype);
    JS_ThrowValue(&error);
    ScriptValue_Free(&error);
    ScriptValue_Free(&text);
}

// The text a report gives the value: its string conversion; an error object
// that has none (no Error prototype to give it a toString) shows as
// "name: message".
bool ExceptionText(const ScriptValue& value, ScriptValue* text) {
    // A successful conversion still counts only if it yields text. Otherwise the fallback below
    // applies, but only to objects whose className is "Error".
    if (F_JS_ToString(text, &value) == kJSDone) return ScriptValue_Text(text) != nullptr;
    text->setUndefined();
    if (value.is(ValueKind::Object) && value.obj && value.obj->className &&
        std::string_view(value.obj->className) == "Error") {
        const ScriptValue* name = value.obj->FindProperty("name");
        const ScriptValue* message = value.obj->FindProperty("message");
        const char* n = name ? ScriptValue_Text(name) : nullptr;
        const char* m = message ? ScriptValue_Text(message) : nullptr;
        // A name of "TypeError" with no message gives "TypeError: ", and a missing name gives
        // "Error: " followed by the message.
        std::string joined = std::string(n ? n : "Error") + ": " + (m ? m : "");
        ScriptValue_MakeString(text, joined.c_str());
        return true;
    }
    return false;
}

}  // namespace

void F_JS_TryHook(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With fewer than two arguments, or no pushHandler hook, no handler is pushed.
    if (argc < 2 || !g_Hooks.pushHandler) return;
    g_Hooks.pushHandler(DVGI32(args, 0), DVGI32(args, 1));
}

void F_JS_TryUnhook(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_Hooks.popHandler) g_Hooks.popHandler();
}

void F_JS_Throw(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue value;
    value.setUndefined();
    // With no argument, undefined is thrown.
    JS_ThrowValue(argc > 0 ? &args[0] : &value);
}

void F_JS_FinishCatch(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    g_JSException.active = false;
    g_JSException.catchRun = nullptr;
}

// With no pending exception, result is left as it was. Otherwise the search starts again and
// result is replaced by a copy of the thrown value.
void F_JS_FinishFinally(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!g_JSException.active) return;
    JS_FindHandler();
    ScriptValue_Free(&result);
    ScriptValue_Copy(&result, &g_JSException.value);
}

const ScriptValue& JS_ExceptionValue() { return g_JSException.value; }
bool JS_ExceptionActive() { return g_JSException.active; }
bool JS_IsUnwinding() { return g_JSException.unwinding; }
// Points into the file-level state, so the address stays valid and callers can poll it without
// calling again.
const bool* JS_UnwindingFlag() { return &g_JSException.unwinding; }
void JS_EndUnwinding() { g_JSException.unwinding = false; }
void* JS_CatchRun() { return g_JSException.catchRun; }
void JS_SetCatchRun(void* run) { g_JSException.catchRun = run; }

void JS_SetInterpreterHooks(const JSInterpreterHooks& hooks) { g_Hooks = hooks; }

bool JS_FindHandler() {
    // Set before calling the hook so the hook sees unwinding in progress. On success it stays true
    // until JS_EndUnwinding or JS_ClearException.
    g_JSException.unwinding = true;
    g_JSException.catchRun = nullptr;
    if (g_Hooks.findHandler && g_Hooks.findHandler()) return true;
    g_JSException.unwinding = false;
    g_JSException.catchRun = nullptr;
    ScriptValue text;
    // If the value has no usable text, the function returns false without any report.
    if (!ExceptionText(g_JSException.value, &text)) {
        ScriptValue_Free(&text);
        return false;
    }
    // Used when the value is not an object or has no text "callstack" property.
    const char* callstack = "NO CALLSTACK";
    const ScriptValue& v = g_JSException.value;
    if (v.is(ValueKind::Object) && v.obj) {
        if (const ScriptValue* cell = v.obj->FindProperty("callstack")) {
            if (const char* t = ScriptValue_Text(cell)) callstack = t;
        }
    }
    Error_Runtime("Unable to find a handler for exception %s\n%s\n", ScriptValue_Text(&text), callstack);
    ScriptValue_Free(&text);
    return false;
}

void JS_ThrowValue(const ScriptValue* value) {
    ScriptValue copy;
    // Copying before freeing keeps a rethrow valid when value points at g_JSException.value
    // itself.
    ScriptValue_Copy(&copy, value);
    ScriptValue_Free(&g_JSException.value);
    g_JSException.value = copy;
    g_JSException.active = true;
    JS_FindHandler();
}

void JS_ThrowTypeError(const char* message) {
    ThrowError("TypeError", JS_Intrinsic(JSIntrinsic::TypeErrorPrototype), message);
}
void JS_ThrowReferenceError(const char* message) {
    ThrowError("ReferenceError", JS_Intrinsic(JSIntrinsic::ReferenceErrorPrototype), message);
}
void JS_ThrowSyntaxError(const char* message) {
    ThrowError("SyntaxError", JS_Intrinsic(JSIntrinsic::SyntaxErrorPrototype), message);
}
void JS_ThrowRangeError(const char* message) {
    ThrowError("RangeError", JS_Intrinsic(JSIntrinsic::RangeErrorPrototype), message);
}

void JS_TypeError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "TypeError", JS_Intrinsic(JSIntrinsic::TypeErrorPrototype));
}
void JS_ReferenceError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "ReferenceError", JS_Intrinsic(JSIntrinsic::ReferenceErrorPrototype));
}
void JS_SyntaxError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "SyntaxError", JS_Intrinsic(JSIntrinsic::SyntaxErrorPrototype));
}
void JS_RangeError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "RangeError", JS_Intrinsic(JSIntrinsic::RangeErrorPrototype));
}

void JS_RegisterExceptionBuiltins() {
    Function_Register("@@try_hook@@", F_JS_TryHook, 2);
    Function_Register("@@try_unhook@@", F_JS_TryUnhook, 0);
    Function_Register("@@throw@@", F_JS_Throw, 1);
    Function_Register("@@finish_catch@@", F_JS_FinishCatch, 0);
    Function_Register("@@finish_finally@@", F_JS_FinishFinally, 0);
}

// The stored value is freed and then set to undefined, so a later free or throw does not release
// it twice.
void JS_ClearException() {
    ScriptValue_Free(&g_JSException.value);
    g_JSException.value.setUndefined();
    g_JSException.active = false;
    g_JSException.unwinding = false;
    g_JSException.catchRun = nullptr;
}

void JS_Exception_Reset() {
    JS_ClearException();
    // After a reset the four error prototypes are null until they are set again.
    JS_SetIntrinsic(JSIntrinsic::TypeErrorPrototype, nullptr);
    JS_SetIntrinsic(JSIntrinsic::ReferenceErrorPrototype, nullptr);
    JS_SetIntrinsic(JSIntrinsic::SyntaxErrorPrototype, nullptr);
    JS_SetIntrinsic(JSIntrinsic::RangeErrorPrototype, nullptr);
}
