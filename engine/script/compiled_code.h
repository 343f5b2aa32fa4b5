// The contract between the engine and the compiled game code: the two calling
// forms of compiled functions, the descriptor through which the game hands
// its tables to the loader, and the engine entry points that compiled code
// calls directly.
#pragma once

#include <cstdint>

#include "engine/script/builtin_registry.h"
#include "engine/script/gc.h"
#include "engine/script/script_value.h"
#include "engine/script/stack_trace.h"

class CInstance;
struct DVObjectBase;

// Self and other of compiled code are script objects: instances for events
// and instance creation code, the global object for the global
// initialisation code, the game-end code and room creation code.
// Code form: events, creation code and global scripts.
using CompiledCodeFunction = void (*)(DVObjectBase* self, DVObjectBase* other);
// Script form: script bodies; returns result.
using CompiledScriptFunction = ScriptValue* (*)(DVObjectBase* self, DVObjectBase* other, ScriptValue* result,
                                                int32_t argumentCount, ScriptValue** arguments);

// One entry of the compiled function table, in code-index order. The table
// does not record which form an entry has: the caller knows.
struct CompiledFunction {
    const char* name;
    union {
        CompiledCodeFunction code;
        CompiledScriptFunction script;
    };
};

constexpr CompiledFunction CompiledFunction_Code(const char* name, CompiledCodeFunction fn) {
    CompiledFunction f{};
    f.name = name;
    f.code = fn;
    return f;
}

constexpr CompiledFunction CompiledFunction_Script(const char* name, CompiledScriptFunction fn) {
    CompiledFunction f{};
    f.name = name;
    f.script = fn;
    return f;
}

// A name the compiled code uses and the id the loader resolves it to
// (a variable slot or a builtin id; -1 until resolved).
struct CompiledNameRef {
    const char* name;
    int32_t id;
};

struct CompiledCodeDescriptor {
    const uint8_t* embeddedData;     // a game data image linked in; null: read the file from disk
    uint32_t embeddedDataLength;
    int32_t globalVariableCount;     // the game's own variable names (global slots)
    int32_t instanceVariableCount;   // instance slots (the same names)
    int32_t functionCount;           // entries of the function table; bound of code indices
    CompiledNameRef** variableRefs;  // null-terminated: own variables (id = slot), then built-ins (id -1)
    CompiledNameRef** builtinRefs;   // null-terminated; ids resolved at load with Function_Find
    const CompiledFunction* functions;
    StackTraceRecord** stackTraceHead;  // where compiled functions link their records
};

// A game library fills one (the shipped game: CompiledCode_FillDescriptor in
// game/game_descriptor.h); its executable hands it to Runner_Main and the
// loader reads it once per load.

// ---------------------------------------------------------------------------
// Entry points compiled code calls directly.
//
// Builtins: Function_CallByIndex (builtin_registry.h), with ids resolved
// through the descriptor's builtin reference table.
// Object stores: GC_CurrentContext / GC_WriteBarrier (gc.h).
// Call stack: StackTraceScope (stack_trace.h), one per compiled function.

// Reads variable `id` of the instance or object that `target` names into
// `out`; any failure is a fatal runtime error.
void Variable_GetOnTargetChecked(int32_t target, int32_t id, int32_t arrayIndex, ScriptValue* out);

// With-blocks: compiled code keeps the iterator on its own stack, runs the
// body after a positive WithIterator_Begin, repeats it while WithIterator_Next
// answers true, then calls WithIterator_End.
struct WithIterator {
    DVObjectBase* savedSelf;
    DVObjectBase* savedOther;
    CInstance** list;    // heap array [null, X1, ..., X(n-1)] or null
    CInstance** cursor;  // read from the end towards the null marker
};

int32_t WithIterator_Begin(WithIterator* iterator, DVObjectBase** self, DVObjectBase** other, int32_t target);
bool WithIterator_Next(WithIterator* iterator, DVObjectBase** self);
void WithIterator_End(WithIterator* iterator, DVObjectBase** self, DVObjectBase** other);
