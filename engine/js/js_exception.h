// Script exceptions: one value in flight at a time, thrown by the "@@throw@@"
// builtin or by the runtime's own errors, caught by the try handlers that
// bytecode installs with "@@try_hook@@". The search for a handler walks the
// interpreter's runs and frames; the interpreter (an area above this one)
// installs that walk with JS_SetInterpreterHooks.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

// The exception in flight: its value, whether it is thrown and not yet
// finished by "@@finish_catch@@" (active), whether control travels to the
// handler found (unwinding) and the interpreter run that owns that handler.
// The value thrown (undefined when none).
const ScriptValue& JS_ExceptionValue();
bool JS_ExceptionActive();
bool JS_IsUnwinding();
// The unwinding flag itself, for the interpreter's instruction loop, which
// tests it after every instruction.
const bool* JS_UnwindingFlag();
// The interpreter resumed at the handler: control no longer travels.
void JS_EndUnwinding();
void* JS_CatchRun();
void JS_SetCatchRun(void* run);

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

struct DVObjectBase;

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

// Forgets the value in flight and every flag; the error prototypes stay.
void JS_ClearException();
// The same, and forgets the four error types' prototypes (end of a pass; tests).
void JS_Exception_Reset();
