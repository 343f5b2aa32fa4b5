#include "engine/js/js_exception.h"

#include <string>
#include <string_view>

#include "engine/js/ecma_conversions.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"

JSExceptionState g_JSException;
DVObjectBase* g_JSTypeErrorPrototype = nullptr;
DVObjectBase* g_JSReferenceErrorPrototype = nullptr;
DVObjectBase* g_JSSyntaxErrorPrototype = nullptr;
DVObjectBase* g_JSRangeErrorPrototype = nullptr;

namespace {

JSInterpreterHooks g_Hooks;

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
    if (F_JS_ToString(text, &value) == kJSDone) return ScriptValue_Text(text) != nullptr;
    text->setUndefined();
    if (value.is(ValueKind::Object) && value.obj && value.obj->className &&
        std::string_view(value.obj->className) == "Error") {
        const ScriptValue* name = value.obj->FindProperty("name");
        const ScriptValue* message = value.obj->FindProperty("message");
        const char* n = name ? ScriptValue_Text(name) : nullptr;
        const char* m = message ? ScriptValue_Text(message) : nullptr;
        std::string joined = std::string(n ? n : "Error") + ": " + (m ? m : "");
        ScriptValue_MakeString(text, joined.c_str());
        return true;
    }
    return false;
}

}  // namespace

void F_JS_TryHook(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2 || !g_Hooks.pushHandler) return;
    g_Hooks.pushHandler(DVGI32(args, 0), DVGI32(args, 1));
}

void F_JS_TryUnhook(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    if (g_Hooks.popHandler) g_Hooks.popHandler();
}

void F_JS_Throw(ScriptValue&, CInstance*, CInstance*, int argc, ScriptValue* args) {
    ScriptValue value;
    value.setUndefined();
    JS_ThrowValue(argc > 0 ? &args[0] : &value);
}

void F_JS_FinishCatch(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*) {
    g_JSException.active = false;
    g_JSException.catchRun = nullptr;
}

void F_JS_FinishFinally(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    if (!g_JSException.active) return;
    JS_FindHandler();
    ScriptValue_Free(&result);
    ScriptValue_Copy(&result, &g_JSException.value);
}

void JS_SetInterpreterHooks(const JSInterpreterHooks& hooks) { g_Hooks = hooks; }

bool JS_FindHandler() {
    g_JSException.unwinding = true;
    g_JSException.catchRun = nullptr;
    if (g_Hooks.findHandler && g_Hooks.findHandler()) return true;
    g_JSException.unwinding = false;
    g_JSException.catchRun = nullptr;
    ScriptValue text;
    if (!ExceptionText(g_JSException.value, &text)) {
        ScriptValue_Free(&text);
        return false;
    }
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
    ScriptValue_Copy(&copy, value);
    ScriptValue_Free(&g_JSException.value);
    g_JSException.value = copy;
    g_JSException.active = true;
    JS_FindHandler();
}

void JS_ThrowTypeError(const char* message) { ThrowError("TypeError", g_JSTypeErrorPrototype, message); }
void JS_ThrowReferenceError(const char* message) {
    ThrowError("ReferenceError", g_JSReferenceErrorPrototype, message);
}
void JS_ThrowSyntaxError(const char* message) { ThrowError("SyntaxError", g_JSSyntaxErrorPrototype, message); }
void JS_ThrowRangeError(const char* message) { ThrowError("RangeError", g_JSRangeErrorPrototype, message); }

void JS_TypeError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "TypeError", g_JSTypeErrorPrototype);
}
void JS_ReferenceError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "ReferenceError", g_JSReferenceErrorPrototype);
}
void JS_SyntaxError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "SyntaxError", g_JSSyntaxErrorPrototype);
}
void JS_RangeError_Call(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    JS_Error_Construct(&result, argc, args, "RangeError", g_JSRangeErrorPrototype);
}

void JS_RegisterExceptionBuiltins() {
    Function_Register("@@try_hook@@", F_JS_TryHook, 2);
    Function_Register("@@try_unhook@@", F_JS_TryUnhook, 0);
    Function_Register("@@throw@@", F_JS_Throw, 1);
    Function_Register("@@finish_catch@@", F_JS_FinishCatch, 0);
    Function_Register("@@finish_finally@@", F_JS_FinishFinally, 0);
}

void JS_Exception_Reset() {
    ScriptValue_Free(&g_JSException.value);
    g_JSException.value.setUndefined();
    g_JSException.active = false;
    g_JSException.unwinding = false;
    g_JSException.catchRun = nullptr;
    g_JSTypeErrorPrototype = nullptr;
    g_JSReferenceErrorPrototype = nullptr;
    g_JSSyntaxErrorPrototype = nullptr;
    g_JSRangeErrorPrototype = nullptr;
}
