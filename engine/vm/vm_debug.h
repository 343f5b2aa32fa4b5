// The interpreter's side of the remote debugger: breakpoint slots patched
// into bytecode, the single-step request, and the hooks through which the
// interpreter reaches the debugger (the remote debugger, engine/debugger,
// installs them; until then no debugger is attached). The profiler's
// sections it opens itself (engine/net/profiler.h).
#pragma once

#include <cstdint>

class VMBuffer;

// A step the debugger asked for: where it began (source text, line, depth
// over every running call). Mode -1 means none; 0 stops at any other line,
// 2 only in another source text at the same depth or above, any other mode
// at another line at the same depth or above.
struct VMStepRequest {
    int32_t mode = -1;
    const char* sourceText = nullptr;
    int32_t line = -1;
    int32_t depth = 0;
};

struct VMDebugger {
    bool (*isAttached)() = nullptr;
    void (*notifyBreak)() = nullptr;
    // Serves the debugger until it resumes the game.
    void (*pauseLoop)() = nullptr;
    // The value of a breakpoint's condition; the break happens above 0.5.
    double (*evalCondition)(const uint8_t* condition, int32_t length) = nullptr;
    bool (*breakpointsSuspended)() = nullptr;
    VMStepRequest* (*stepRequest)() = nullptr;
    // Text `index` of the debugger's string table (push of type ds), or null.
    const char* (*stringAt)(uint32_t index) = nullptr;
};
void VM_SetDebugger(const VMDebugger& debugger);
const VMDebugger& VM_GetDebugger();

// The word written over an instruction to stop there.
constexpr uint32_t kVMBreakpointWord = 0xFFFF0000u;
// The word a single step dispatches in place of the next instruction.
constexpr uint32_t kVMStepWord = 0xFF0F0000u;
constexpr int32_t kVMBreakpointSlots = 256;

// Sets a breakpoint on the instruction at `offset` of the bytecode (a copy
// of the condition block is kept when one is given). Answers the slot, or -1
// when the offset is no instruction of the code or every slot is taken.
int32_t VM_SetBreakpoint(VMBuffer* code, int32_t offset, const uint8_t* condition, int32_t conditionLength);
// Puts the instruction of one slot back and frees the slot.
void VM_ClearBreakpoint(int32_t slot);
// Frees every slot (the instructions are put back first).
void VM_ClearBreakpoints();
// Puts every saved instruction back / writes the breakpoint word again
// (unless the debugger suspended breakpoints).
void VM_RemoveBreakpoints();
void VM_InsertBreakpoints();
// The slot set on that instruction, or -1.
int32_t VM_FindBreakpoint(const VMBuffer* code, int32_t offset);
