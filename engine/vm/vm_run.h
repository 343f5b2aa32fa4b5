// The interpreter's run context: one per call of VM_Execute. The value stack
// holds typed entries (one 16-byte cell each, with a tag byte naming the
// entry's type), grows toward lower indexes and is checked on every push and
// pop; script calls inside the run stack their frames in `frames`, and
// with-blocks their iteration state in `withs`, apart from the values, so
// that no bytecode can overwrite them.
#pragma once

#include <cstdint>

#include "engine/script/compiled_code.h"
#include "engine/script/script_value.h"
#include "engine/vm/frames/vm_frame.h"

class CCode;
class VMBuffer;
struct DVObjectBase;

// Entry types: the type nibble of the instruction (Part of the encoding).
namespace VMType {
constexpr uint8_t D = 0, F = 1, I = 2, L = 3, B = 4, V = 5, S = 6, DS = 7, None = 8, U = 9, E = 15;
}

// A try handler installed by "@@try_hook@@" on the running bytecode call:
// where to resume (catch offset, else finally offset; -1 for none) and how
// many with-blocks were open when it was installed.
struct VMTryHandler {
    VMTryHandler* next;
    int32_t catchOffset;
    int32_t finallyOffset;
    int32_t withCount;
};

struct VMCallFrame {
    int32_t savedPc;
    int32_t savedBase;
    int32_t savedArgCount;
    int32_t savedWithCount;
    DVObjectBase* savedSelf;
    DVObjectBase* savedOther;
    CCode* savedCode;
    DVObjectBase* savedLocals;
    bool savedLocalsBorrowed;
    DVObjectBase* locals;  // the callee's Locals (owned unless borrowed)
    bool localsBorrowed;
    bool profiled;                    // a profiler sample was opened for the callee
    VMTryHandler* savedTryHandlers;  // the caller's handlers
};

struct VMWithFrame {
    WithIterator iterator;
    DVObjectBase* savedSelf;
    DVObjectBase* savedOther;
    bool iterating;  // false: a single pass set up by the interpreter itself
};

struct VMRun : VMFrame {
    VMRun* outer = nullptr;
    VMRun* inner = nullptr;

    ScriptValue* values = nullptr;
    uint8_t* tags = nullptr;
    int32_t capacity = 0;  // entries
    int32_t sp = 0;        // index of the top entry; == base when the frame's stack is empty
    int32_t base = 0;      // the frame's arguments start here
    int32_t argCount = 0;

    CCode* code = nullptr;
    VMBuffer* buffer = nullptr;  // the bytecode that runs
    const uint8_t* bytes = nullptr;
    DVObjectBase* self = nullptr;
    DVObjectBase* other = nullptr;
    DVObjectBase* locals = nullptr;
    bool localsBorrowed = true;
    int32_t callDepth = 0;
    int32_t currentInstruction = 0;
    VMTryHandler* tryHandlers = nullptr;  // handlers of the running bytecode call, newest first

    VMCallFrame* frames = nullptr;
    int32_t frameCount = 0;
    int32_t frameCapacity = 0;
    VMWithFrame* withs = nullptr;
    int32_t withCount = 0;
    int32_t withCapacity = 0;
};

// Stack limits, in entries: a run starts with room for 1024 entries, grows by
// 1024 at a script call that finds fewer than 64 free, and never past
// kVMStackLimit; script frames stack at most kVMCallDepthLimit deep. Deep
// recursion ends with the interpreter's error instead of exhausting memory.
constexpr int32_t kVMStackStart = 1024;
constexpr int32_t kVMStackGrowth = 1024;
constexpr int32_t kVMStackCallMargin = 64;
constexpr int32_t kVMStackLimit = 1 << 16;
constexpr int32_t kVMCallDepthLimit = 1 << 14;

// The run that executes now (null when none).
VMRun* VM_CurrentRun();

// Handlers: one per handler index of the instruction word.
using VMHandler = void (*)(VMRun& run, uint32_t word, const uint8_t* operand, int32_t operandSize);

// Entry helpers shared by the handler files. The checks answer false after
// raising the interpreter's error (their slow paths are out of line).
inline int32_t VM_Available(const VMRun& run) { return run.base - run.sp; }
bool VM_Underflow(VMRun& run);
bool VM_Overflow(VMRun& run);
bool VM_EntryMismatch(VMRun& run, int32_t depth, uint8_t type);
inline bool VM_Need(VMRun& run, int32_t entries) { return run.base - run.sp >= entries || VM_Underflow(run); }
inline bool VM_Room(VMRun& run, int32_t entries) { return run.sp >= entries || VM_Overflow(run); }
// Pushes an entry of a scalar type / a value (the value is moved in); the
// caller has made room.
inline void VM_PushReal(VMRun& run, double d) {
    --run.sp;
    run.values[run.sp].real = d;
    run.tags[run.sp] = VMType::D;
}
inline void VM_PushInt(VMRun& run, int32_t i) {
    --run.sp;
    run.values[run.sp].i64 = 0;
    run.values[run.sp].i32 = i;
    run.tags[run.sp] = VMType::I;
}
inline void VM_PushLong(VMRun& run, int64_t l) {
    --run.sp;
    run.values[run.sp].i64 = l;
    run.tags[run.sp] = VMType::L;
}
inline void VM_PushBool(VMRun& run, bool b) {
    --run.sp;
    run.values[run.sp].i64 = 0;
    run.values[run.sp].i32 = b ? 1 : 0;
    run.tags[run.sp] = VMType::B;
}
void VM_PushFloat(VMRun& run, float f);
inline void VM_PushValue(VMRun& run, const ScriptValue& v) {
    --run.sp;
    run.values[run.sp] = v;
    run.tags[run.sp] = VMType::V;
}
inline void VM_PushStringRef(VMRun& run, const ScriptValue& s) {
    --run.sp;
    run.values[run.sp] = s;
    run.tags[run.sp] = VMType::S;
}
// Checks that the entry `depth` below the top (0 = top) can be read as
// `type`: v and s entries hold references and are read only as themselves.
inline bool VM_CheckEntry(VMRun& run, int32_t depth, uint8_t type) {
    const uint8_t tag = run.tags[run.sp + depth];
    const bool reference = tag == VMType::V || tag == VMType::S;
    if (type == VMType::V || type == VMType::S) {
        if (tag == type) return true;
    } else if (type == VMType::DS) {
        if (tag == VMType::S) return true;
    } else if (!reference) {
        return true;
    }
    return VM_EntryMismatch(run, depth, type);
}
// Pops the top entry and gives it as a value by its declared type (d, f,
// i, l, b become reals, bools as bool values; v as itself; s as a string
// value; u reads undefined and pops nothing). False after an error.
bool VM_PopAsValue(VMRun& run, uint8_t type, ScriptValue* out);
bool VM_PopInt(VMRun& run, int32_t* out);  // a 4-byte integer entry
// Releases and drops `entries` entries.
void VM_Drop(VMRun& run, int32_t entries);

// The cell of slot `slot` of an object: a flat slot, or its map's cell
// (made when `create`). Null when it has none.
ScriptValue* VM_ObjectCell(DVObjectBase* object, int32_t slot, bool create);

// Handler files.
void VM_DoPush(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPushLocal(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPushGlobal(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPushBuiltin(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPushI(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPop(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoPopNull(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoDup(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoConv(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoBinary(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoNeg(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoNot(VMRun&, uint32_t, const uint8_t*, int32_t);
void VM_DoSet(VMRun&, uint32_t, const uint8_t*, int32_t);

// Name of the code that runs, for messages.
const char* VM_CodeName(const VMRun& run);
