// The bytecode interpreter.
#pragma once

#include <cstdint>

// The interpreter's tables.
void VM_Init();
// Installs the interpreter's try handlers and function-body runner into the
// object runtime (Runner_InstallProviders does, once).
void VM_InstallObjectRuntimeHooks();

class CCode;
struct DVObjectBase;
struct ScriptValue;
class VMBuffer;

// The interpreter's entry (bytecode runs) and its handler for an opcode;
// Runner_InstallProviders hands both to the code objects (Code_SetInterpreter).
bool VM_Execute(VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result,
                int32_t argument);
void* VM_HandlerForOpcode(uint32_t opcode);

// One run of a code object's bytecode (`buffer`, or the code's own when
// null) for self and other, with `argc` arguments (copied; the caller keeps
// its values) and the given Locals object (borrowed) or a new one. The value
// left on the stack goes to result when one is given. `function` is the
// function object the code is the body of (or null): with the collector on,
// a new Locals object keeps it in slot 0. False when the code has no
// bytecode.
bool VM_Run(CCode* code, VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, ScriptValue* result,
            DVObjectBase* locals, int32_t argc, const ScriptValue* args, DVObjectBase* function = nullptr);

// Code flags of a code object (bits 29-31 of its CODE entry's count word).
constexpr int32_t kCodeFlagNoLocals = 1;      // runs with its caller's Locals
constexpr int32_t kCodeFlagUsesArguments = 2; // a function body that reads its arguments object

// When not 0, a run that executes more instructions than this ends with the
// interpreter's error (tests that run arbitrary bytecode set it); 0 at start.
void VM_SetStepLimit(uint64_t limit);

// "-trace": the main console names every code object and script call run.
void VM_SetTrace(bool on);

// Bad references are ignored instead of raised (debug_event "VMBadRefsIgnore"
// sets it, "VMBadRefsCrash" clears it); off at start.
void VM_SetIgnoreBadRefs(bool on);
bool VM_IgnoreBadRefs();

// Puts the three settings above back to their start values (the lifecycle
// table's reset; a pass of the game keeps them).
void VM_ResetSettings();

// The stack-block pool: blocks waiting for a run, blocks in use.
int32_t VM_FreeStackBlocks();
int32_t VM_UsedStackBlocks();
