// Script exceptions: one value in flight at a time, thrown by the "@@throw@@"
// builtin or by the runtime's own errors, caught by the try handlers that
// bytecode installs with "@@try_hook@@". The search for a handler walks the
// interpreter's runs and frames; the interpreter (an area above this one)
// installs that walk with JS_SetInterpreterHooks.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

struct JSExceptionState {
    ScriptValue value;        // the value thrown (owns its reference)
    bool active = false;      // thrown and not yet finished by "@@finish_catch@@"
    bool unwinding = false;   // control travels to the handler found
    void* catchRun = nullptr; // the interpreter run that owns that handler
};
extern JSExceptionState g_JSException;

// What the exception machinery needs of the interpreter.
struct JSInterpreterHooks {
    // Walks the runs from the current one outward, returning from bytecode
    // calls that have no handler, until a handler is found: it moves that
    // run's program counter to the handler, records the run in catchRun and
    // answers true. False when no run has one.
    bool (*findHandler)() = nullptr;
    // Pushes a handler on the current bytecode call / pops the newest one;
    // false when no bytecode runs.
    bool (*pushHandler)(int32_t catchOffset, int32_t finallyOffset) = nullptr;
    void (*popHandler)() = nullptr;
};
void JS_SetInterpreterHooks(const JSInterpreterHooks& hooks);

// Searches for a handler for the value in flight; without one the unwinding
// flag is cleared and "Unable to find a handler for exception %s\n%s\n" is
// reported as a fatal runtime error.
bool JS_FindHandler();
// Throws a copy of `value`.
void JS_ThrowValue(const ScriptValue* value);
// Throw a new error object ("name" the error type, "message" the text).
void JS_ThrowTypeError(const char* message);
void JS_ThrowReferenceError(const char* message);
void JS_ThrowSyntaxError(const char* message);
void JS_ThrowRangeError(const char* message);

// The prototypes of the four error types; null until the runtime's set-up
// makes them.
struct DVObjectBase;
extern DVObjectBase* g_JSTypeErrorPrototype;
extern DVObjectBase* g_JSReferenceErrorPrototype;
extern DVObjectBase* g_JSSyntaxErrorPrototype;
extern DVObjectBase* g_JSRangeErrorPrototype;

// Builds an error object of `type` (its "name") with that prototype from the
// (message) arguments into result.
void JS_Error_Construct(ScriptValue* result, int32_t argc, ScriptValue* args, const char* type,
                        DVObjectBase* prototype);

// The call and construct routines of the four error constructors.
class CInstance;
void JS_TypeError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_ReferenceError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_SyntaxError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void JS_RangeError_Call(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);

// "@@try_hook@@" (catch offset, finally offset), "@@try_unhook@@",
// "@@throw@@" (value), "@@finish_catch@@" and "@@finish_finally@@" (result:
// the exception value).
void F_JS_TryHook(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_TryUnhook(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_Throw(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_FinishCatch(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
void F_JS_FinishFinally(ScriptValue& result, CInstance* self, CInstance* other, int argc, ScriptValue* args);
// Registers those five alone (the interpreter's tests).
void JS_RegisterExceptionBuiltins();

// Forgets the value in flight and every flag (end of a pass; tests).
void JS_Exception_Reset();
