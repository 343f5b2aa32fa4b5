// The interpreter loop: runs, the value stack, script frames, calls, branches
// and with-blocks.
#include <cstdio>
#include <cstring>

#include "engine/foundation/console.h"
#include "engine/js/js_object_access.h"
#include "engine/foundation/memory_manager.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/stack_trace.h"
#include "engine/script/temp_string.h"
#include "engine/script/variable_names.h"
#include "engine/script/argument_getters.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_error.h"
#include "engine/vm/vm_host.h"
#include "engine/vm/vm_run.h"

VMRun* g_VMCurrentRun = nullptr;
bool g_VMTrace = false;
uint64_t g_VMStepLimit = 0;

namespace {

VMHost g_Host;

// ---------------------------------------------------------------------------
// Stack blocks: runs take a block of kVMStackStart entries from a pool that
// keeps the blocks for the process; grown stacks are blocks of their own.

struct StackBlock {
    StackBlock* next;
};
StackBlock* g_FreeBlocks = nullptr;
int32_t g_FreeBlockCount = 0;
int32_t g_UsedBlockCount = 0;

uint64_t BlockBytes(int32_t entries) {
    return sizeof(ScriptValue) * static_cast<uint64_t>(entries) + static_cast<uint64_t>(entries);
}

void TakeStack(VMRun& run) {
    void* block;
    if (g_FreeBlocks) {
        block = g_FreeBlocks;
        g_FreeBlocks = g_FreeBlocks->next;
        --g_FreeBlockCount;
    } else {
        block = MM_ALLOC(BlockBytes(kVMStackStart));
    }
    ++g_UsedBlockCount;
    run.values = static_cast<ScriptValue*>(block);
    run.tags = reinterpret_cast<uint8_t*>(run.values + kVMStackStart);
    run.capacity = kVMStackStart;
}

void GiveBackStack(VMRun& run) {
    if (run.capacity == kVMStackStart) {
        auto* block = reinterpret_cast<StackBlock*>(run.values);
        block->next = g_FreeBlocks;
        g_FreeBlocks = block;
        ++g_FreeBlockCount;
        --g_UsedBlockCount;
    } else {
        MM_FREE(run.values);
    }
    run.values = nullptr;
    run.tags = nullptr;
    run.capacity = 0;
}

// The run's arguments as the argument variables see them.
void PublishArguments(VMRun& run) {
    g_CurrentScriptArguments = {run.argCount > 0 ? &run.values[run.base] : nullptr, run.argCount};
}

// Grows the stack by kVMStackGrowth entries: the entries move to the top of
// the new block, and every index kept in the run moves with them.
bool GrowStack(VMRun& run) {
    const int32_t grown = run.capacity + kVMStackGrowth;
    if (grown > kVMStackLimit) {
        VM_Error(&run, "Stack overflow: the call stack of %s is too deep", VM_CodeName(run));
        return false;
    }
    auto* values = static_cast<ScriptValue*>(MM_ALLOC(BlockBytes(grown)));
    auto* tags = reinterpret_cast<uint8_t*>(values + grown);
    const int32_t used = run.capacity - run.sp;
    std::memcpy(values + kVMStackGrowth + run.sp, run.values + run.sp, sizeof(ScriptValue) * static_cast<size_t>(used));
    std::memcpy(tags + kVMStackGrowth + run.sp, run.tags + run.sp, static_cast<size_t>(used));
    GiveBackStack(run);
    run.values = values;
    run.tags = tags;
    run.capacity = grown;
    run.sp += kVMStackGrowth;
    run.base += kVMStackGrowth;
    for (int32_t i = 0; i < run.frameCount; ++i) run.frames[i].savedBase += kVMStackGrowth;
    PublishArguments(run);
    return true;
}

void ReleaseEntry(VMRun& run, int32_t index) {
    const uint8_t tag = run.tags[index];
    if (tag == VMType::V || tag == VMType::S) ScriptValue_Free(&run.values[index]);
    run.tags[index] = VMType::D;
}

DVObjectBase* MakeLocals(CCode* code) {
    DVObjectBase* locals = Locals_Create(code->locals);
    return locals;
}

void FreeLocals(DVObjectBase* locals) {
    if (!locals) return;
    if (GC_IsEnabled()) locals->RemoveFromGenerations();
    DVObjectBase_Free(locals, false);
}

// Sets the code a frame executes.
void EnterCode(VMRun& run, CCode* code) {
    VMBuffer* buffer = code->bytecode;
    run.code = code;
    run.bytes = buffer ? buffer->bytes : nullptr;
    run.codeSize = buffer && buffer->bytes ? buffer->size & ~3 : 0;
    if (buffer && !buffer->handlers) buffer->PreDecode();
    run.pc = 0;
}

// Ends every with-block above `keep` (a frame or the run ends inside them).
void UnwindWiths(VMRun& run, int32_t keep) {
    while (run.withCount > keep) {
        VMWithFrame& w = run.withs[--run.withCount];
        if (w.iterating && g_Host.withEnd) g_Host.withEnd(&w.iterator, &run.self, &run.other);
        run.self = w.savedSelf;
        run.other = w.savedOther;
    }
}

// Pops the current script frame. The callee's entries and arguments are
// released; one v entry takes the place of the arguments (`result`, moved in).
void PopFrame(VMRun& run, const ScriptValue& result) {
    VMCallFrame& f = run.frames[--run.frameCount];
    UnwindWiths(run, f.savedWithCount);
    for (int32_t i = run.sp; i < run.base + run.argCount; ++i) ReleaseEntry(run, i);
    const int32_t slot = run.base + run.argCount - 1;
    if (!f.localsBorrowed) FreeLocals(f.locals);
    --run.callDepth;
    run.self = f.savedSelf;
    run.other = f.savedOther;
    run.locals = f.savedLocals;
    run.localsBorrowed = f.savedLocalsBorrowed;
    EnterCode(run, f.savedCode);
    run.pc = f.savedPc;
    run.base = f.savedBase;
    run.argCount = f.savedArgCount;
    PublishArguments(run);
    Code_Variable_SetCurrentCodeName(run.code ? run.code->name : nullptr);
    run.sp = slot;
    run.values[slot] = result;
    run.tags[slot] = VMType::V;
}

void PushFrame(VMRun& run, CCode* code, int32_t argc) {
    if (run.callDepth >= kVMCallDepthLimit) {
        VM_Error(&run, "Stack overflow: the call stack of %s is too deep", VM_CodeName(run));
        return;
    }
    if (run.sp < kVMStackCallMargin && !GrowStack(run)) return;
    if (run.frameCount == run.frameCapacity) {
        const int32_t capacity = run.frameCapacity ? run.frameCapacity * 2 : 8;
        run.frames = static_cast<VMCallFrame*>(
            MM_REALLOC(run.frames, sizeof(VMCallFrame) * static_cast<uint64_t>(capacity)));
        run.frameCapacity = capacity;
    }
    VMCallFrame& f = run.frames[run.frameCount++];
    f.savedPc = run.pc;
    f.savedBase = run.base;
    f.savedArgCount = run.argCount;
    f.savedWithCount = run.withCount;
    f.savedSelf = run.self;
    f.savedOther = run.other;
    f.savedCode = run.code;
    f.savedLocals = run.locals;
    f.savedLocalsBorrowed = run.localsBorrowed;
    run.base = run.sp;
    run.argCount = argc;
    PublishArguments(run);
    EnterCode(run, code);
    Code_Variable_SetCurrentCodeName(code->name);
    if (code->codeFlags & 1) {
        // Code without locals of its own uses the caller's.
        f.locals = run.locals;
        f.localsBorrowed = true;
    } else {
        f.locals = MakeLocals(code);
        f.localsBorrowed = false;
        run.locals = f.locals;
        run.localsBorrowed = false;
    }
    ++run.callDepth;
}

// ---------------------------------------------------------------------------
// Control flow

bool BranchTo(VMRun& run, uint32_t word) {
    const int64_t target =
        static_cast<int64_t>(run.currentInstruction) + (static_cast<int32_t>(word << 9) >> 7);
    if (target < 0 || target > run.codeSize) {
        VM_Error(&run, "Branch to offset %lld out of range in %s (code length %d)", static_cast<long long>(target),
                 VM_CodeName(run), run.codeSize);
        return false;
    }
    run.pc = static_cast<int32_t>(target);
    return true;
}

void DoBranch(VMRun& run, uint32_t word, const uint8_t*, int32_t) { BranchTo(run, word); }

void DoBranchIf(VMRun& run, uint32_t word, const uint8_t*, int32_t, bool when) {
    if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, VMType::B)) return;
    const bool set = run.values[run.sp].i32 != 0;
    ++run.sp;
    if (set == when) BranchTo(run, word);
}
void DoBranchTrue(VMRun& run, uint32_t word, const uint8_t* operand, int32_t size) {
    DoBranchIf(run, word, operand, size, true);
}
void DoBranchFalse(VMRun& run, uint32_t word, const uint8_t* operand, int32_t size) {
    DoBranchIf(run, word, operand, size, false);
}

// ret and exit: at depth 0 the run ends (ret leaves its value on the stack).
void DoRet(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t type = (word >> 16) & 0xF;
    if (run.callDepth == 0) {
        if (type == VMType::E) {
            if (!VM_Room(run, 1)) return;
            VM_PushValue(run, ScriptValue::Undefined());
        }
        run.pc = run.codeSize;
        return;
    }
    ScriptValue result;
    if (type == VMType::E) {
        result.setUndefined();
    } else if (!VM_PopAsValue(run, type, &result)) {
        return;
    }
    PopFrame(run, result);
}

void DoExit(VMRun& run, uint32_t, const uint8_t*, int32_t) {
    if (run.callDepth == 0) {
        run.pc = run.codeSize;
        return;
    }
    PopFrame(run, ScriptValue::Real(0));
}

// ---------------------------------------------------------------------------
// Calls

void CallBuiltin(VMRun& run, int32_t id, int32_t argc) {
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t expected = 0;
    Function_GetEntry(id, &entry, &fn, &expected);
    if (!entry || !fn) {
        VM_Error(&run, "call to non-existent function %d", id);
        return;
    }
    for (int32_t i = 0; i < argc; ++i)
        if (!VM_CheckEntry(run, i, VMType::V)) return;
    ScriptValue result = ScriptValue::Real(0);
    StackTraceRecord record;
    StackTrace_Push(&record, entry->name, -1);
    const char* savedName = g_CurrentBuiltinName;
    g_CurrentBuiltinName = entry->name;
    const bool gc = GC_IsEnabled();
    if (gc) GC_PushContext(nullptr);
    CInstance* self = g_Host.asInstance ? g_Host.asInstance(run.self) : nullptr;
    CInstance* other = g_Host.asInstance ? g_Host.asInstance(run.other) : nullptr;
    ScriptValue* args = argc > 0 ? &run.values[run.sp] : nullptr;
    fn(result, self, other, argc, args);
    if (gc) GC_PopContext();
    g_VMCurrentRun = &run;
    g_CurrentBuiltinName = savedName;
    TempString_Reset();
    StackTrace_Pop(&record);
    if (run.ended) {
        ScriptValue_Free(&result);
        return;
    }
    // The result takes the place of the arguments (with none, a new entry).
    VM_Drop(run, argc);
    if (!VM_Room(run, 1)) {
        ScriptValue_Free(&result);
        return;
    }
    VM_PushValue(run, result);
}

void CallScript(VMRun& run, int32_t index, int32_t argc) {
    CScript* script = Script_Get(index);
    if (!script) {
        VM_Error(&run, "call to non-existent script\n");
        return;
    }
    if (g_VMTrace) MainConsole->Output("script call = %s\n", script->GetName());
    for (int32_t i = 0; i < argc; ++i)
        if (!VM_CheckEntry(run, i, VMType::V)) return;
    CCode* code = script->GetCode();
    if (!code || !code->bytecode || !code->bytecode->bytes || code->bytecode->size < 4) {
        // A script without bytecode is not run: a real 0 takes the place of its arguments.
        VM_Drop(run, argc);
        if (VM_Room(run, 1)) VM_PushValue(run, ScriptValue::Real(0));
        return;
    }
    PushFrame(run, code, argc);
}

// callv: the function value on top, the this value below it, then the
// arguments; the object runtime makes the call.
void CallFunctionValue(VMRun& run, int32_t argc) {
    if (argc + 2 > VM_Available(run)) {
        VM_Error(&run, "Call with %d arguments, but the stack holds %d", argc + 2, VM_Available(run));
        return;
    }
    for (int32_t i = 0; i < argc + 2; ++i)
        if (!VM_CheckEntry(run, i, VMType::V)) return;
    const ScriptValue& function = run.values[run.sp];
    const ScriptValue& thisValue = run.values[run.sp + 1];
    if (function.is(ValueKind::Unset)) {
        VM_Error(&run, "Invalid callv target");
        return;
    }
    if (!function.is(ValueKind::Object) || !function.obj || !JS_IsFunctionObject(function.obj)) {
        VM_Error(&run, "Invalid callv target #2");
        return;
    }
    DVObjectBase* self = thisValue.is(ValueKind::Object) && thisValue.obj ? thisValue.obj : run.self;
    ScriptValue result;
    result.setUndefined();
    JS_Call(self, &result, &function, argc, argc > 0 ? &run.values[run.sp + 2] : nullptr);
    g_VMCurrentRun = &run;
    if (run.ended) {
        ScriptValue_Free(&result);
        return;
    }
    VM_Drop(run, argc + 2);
    VM_PushValue(run, result);  // two entries were freed: there is room
}

void DoCall(VMRun& run, uint32_t word, const uint8_t* operand, int32_t operandSize) {
    const uint8_t type = (word >> 16) & 0xF;
    int32_t argc = static_cast<int32_t>(word & 0xFFFF);
    if (type == VMType::V) {
        CallFunctionValue(run, argc);
        return;
    }
    if (type != VMType::I) {
        VM_Error(&run, "call with an operand of type %d in %s", type, VM_CodeName(run));
        return;
    }
    if (operandSize < 4) {
        VM_Error(&run, "call without a function id in %s", VM_CodeName(run));
        return;
    }
    int32_t id;
    std::memcpy(&id, operand, 4);
    if (argc > VM_Available(run)) {
        VM_Error(&run, "Call with %d arguments, but the stack holds %d", argc, VM_Available(run));
        return;
    }
    if (id >= 0 && id < kFunctionIdScriptBase) {
        CallBuiltin(run, id, argc);
    } else if (id == kFunctionIdScriptExecute) {
        if (argc < 1 || !VM_CheckEntry(run, 0, VMType::V)) {
            VM_Error(&run, "script_execute needs a script index");
            return;
        }
        ScriptValue* first = &run.values[run.sp];
        const int32_t index = DVGI32(first, 0);
        if (run.ended) return;
        ScriptValue_Free(first);
        ++run.sp;
        CallScript(run, index, argc - 1);
    } else if (id >= kFunctionIdScriptBase && id < kFunctionIdExtensionBase) {
        CallScript(run, id - kFunctionIdScriptBase, argc);
    } else if (id >= kFunctionIdExtensionBase && g_Host.callExtension) {
        for (int32_t i = 0; i < argc; ++i)
            if (!VM_CheckEntry(run, i, VMType::V)) return;
        ScriptValue result = ScriptValue::Real(0);
        g_Host.callExtension(id - kFunctionIdExtensionBase, argc, argc > 0 ? &run.values[run.sp] : nullptr, &result);
        g_VMCurrentRun = &run;
        if (run.ended) {
            ScriptValue_Free(&result);
            return;
        }
        VM_Drop(run, argc);
        if (!VM_Room(run, 1)) {
            ScriptValue_Free(&result);
            return;
        }
        VM_PushValue(run, result);
    } else {
        VM_Error(&run, "call to unknown function id %d", id);
    }
}

// ---------------------------------------------------------------------------
// With-blocks

VMWithFrame* NewWith(VMRun& run) {
    if (run.withCount == run.withCapacity) {
        const int32_t capacity = run.withCapacity ? run.withCapacity * 2 : 4;
        run.withs =
            static_cast<VMWithFrame*>(MM_REALLOC(run.withs, sizeof(VMWithFrame) * static_cast<uint64_t>(capacity)));
        run.withCapacity = capacity;
    }
    VMWithFrame* w = &run.withs[run.withCount++];
    std::memset(w, 0, sizeof *w);
    w->savedSelf = run.self;
    w->savedOther = run.other;
    return w;
}

void DoPushEnv(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const uint8_t second = (word >> 20) & 0xF;
    if (second >= 8) {
        // Object form: one pass with the object as self.
        if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, VMType::V)) return;
        ScriptValue v = run.values[run.sp];
        ++run.sp;
        if (!v.is(ValueKind::Object) || !v.obj) {
            ScriptValue_Free(&v);
            VM_Error(&run, "FOo");
            return;
        }
        VMWithFrame* w = NewWith(run);
        run.other = run.self;
        run.self = v.obj;
        ScriptValue_Free(&v);
        (void)w;
        return;
    }
    int32_t target;
    if (!VM_PopInt(run, &target)) return;
    if (target == -7) {
        VM_Error(&run, "Cannot use local in with statement");
        return;
    }
    if (target == -5) {
        VM_Error(&run, "Cannot use global in with statement");
        return;
    }
    DVObjectBase* oldSelf = run.self;
    VMWithFrame* w = NewWith(run);
    if (target == -1 || target == -6) {
        run.other = oldSelf;
        return;
    }
    if (target == -2) {
        run.self = run.other;
        run.other = oldSelf;
        return;
    }
    int32_t passes = 0;
    if ((target == -3 || target >= 0) && g_Host.withBegin) {
        DVObjectBase* self = run.self;
        DVObjectBase* other = run.other;
        w->iterator.savedSelf = self;
        w->iterator.savedOther = other;
        passes = g_Host.withBegin(&w->iterator, &self, &other, target);
        w->iterating = true;
        if (passes > 0) {
            run.self = self;
            run.other = other;
            return;
        }
        if (g_Host.withEnd) g_Host.withEnd(&w->iterator, &self, &other);
        w->iterating = false;
    }
    // No pass: the block is skipped; its popenv ends it.
    run.self = w->savedSelf;
    run.other = w->savedOther;
    BranchTo(run, word);
}

void DoPopEnv(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    const int32_t floor = run.frameCount > 0 ? run.frames[run.frameCount - 1].savedWithCount : 0;
    if (run.withCount <= floor) {
        VM_Error(&run, "popenv without a with-block in %s", VM_CodeName(run));
        return;
    }
    VMWithFrame& w = run.withs[run.withCount - 1];
    const bool breakOut = ((word >> 20) & 0xF) == 15;
    if (!breakOut && w.iterating && g_Host.withNext) {
        DVObjectBase* self = run.self;
        if (g_Host.withNext(&w.iterator, &self)) {
            run.self = self;
            BranchTo(run, word);
            return;
        }
    }
    UnwindWiths(run, run.withCount - 1);
}

// ---------------------------------------------------------------------------

void DoBreak(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    if ((word & 0xFFFF) != 0xFFFF) return;  // breakpoints need a debugger; other values do nothing
    if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, VMType::I)) return;
    const int32_t index = run.values[run.sp].i32;
    if (index < 0) VM_Error(&run, "Array index must be positive");
    else if (index >= kArrayRowStride) VM_Error(&run, "Array index must be < %d", kArrayRowStride);
}

void DoPopzOrBreak(VMRun& run, uint32_t word, const uint8_t* operand, int32_t size) {
    if (((word >> 24) & 0x1F) == 31) DoBreak(run, word, operand, size);
    else VM_DoPopNull(run, word, operand, size);
}

const VMHandler kHandlers[32] = {
    VM_DoPush,     VM_DoPushLocal, VM_DoPushGlobal, VM_DoPushBuiltin, VM_DoPushI,    VM_DoPop,       VM_DoDup,
    VM_DoConv,     VM_DoBinary,    VM_DoBinary,     VM_DoBinary,      VM_DoBinary,   VM_DoBinary,    VM_DoBinary,
    VM_DoBinary,   VM_DoBinary,    VM_DoBinary,     VM_DoNeg,         VM_DoNot,      VM_DoBinary,    VM_DoBinary,
    VM_DoSet,      DoBranch,       DoBranchTrue,    DoBranchFalse,    DoCall,        DoPushEnv,      DoPopEnv,
    DoRet,         DoExit,         DoPopzOrBreak,   DoPopzOrBreak,
};

uint32_t ReadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

void Loop(VMRun& run) {
    uint64_t steps = 0;
    while (!run.ended) {
        if (g_VMStepLimit != 0 && ++steps > g_VMStepLimit) {
            VM_Error(&run, "Step limit of %llu instructions reached in %s",
                     static_cast<unsigned long long>(g_VMStepLimit), VM_CodeName(run));
            break;
        }
        if (run.pc >= run.codeSize) {
            if (run.callDepth == 0) break;
            // A script that runs off its end returns 0.
            PopFrame(run, ScriptValue::Real(0));
            continue;
        }
        const int32_t pc = run.pc;
        if (pc < 0 || (pc & 3) != 0) {
            VM_Error(&run, "Program counter %d out of range in %s", pc, VM_CodeName(run));
            break;
        }
        const uint32_t word = ReadWord(run.bytes + pc);
        static constexpr int32_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
        const int32_t operandSize = (word & 0x40000000u) ? kOperandSize[(word >> 16) & 0xF] : 0;
        if (operandSize > run.codeSize - pc - 4) {
            VM_Error(&run, "Instruction at %d runs past the end of %s", pc, VM_CodeName(run));
            break;
        }
        run.currentInstruction = pc;
        run.pc = pc + 4 + operandSize;
        kHandlers[(word >> 24) & 0x1F](run, word, run.bytes + pc + 4, operandSize);
    }
}

}  // namespace

// ---------------------------------------------------------------------------
// Stack helpers

bool VM_Underflow(VMRun& run) {
    VM_Error(&run, "Stack underflow in %s at %d", VM_CodeName(run), run.currentInstruction);
    return false;
}

bool VM_Overflow(VMRun& run) {
    VM_Error(&run, "Stack overflow in %s at %d", VM_CodeName(run), run.currentInstruction);
    return false;
}

void VM_PushFloat(VMRun& run, float f) {
    --run.sp;
    run.values[run.sp].i64 = 0;
    std::memcpy(&run.values[run.sp], &f, sizeof f);
    run.tags[run.sp] = VMType::F;
}

bool VM_EntryMismatch(VMRun& run, int32_t depth, uint8_t type) {
    const uint8_t tag = run.tags[run.sp + depth];
    static const char* const kNames[16] = {"d", "f", "i", "l", "b", "v", "s", "ds", "~", "u",
                                           "?", "?", "?", "?", "?", "e"};
    VM_Error(&run, "Stack entry of type %s read as %s in %s at %d", kNames[tag & 0xF], kNames[type & 0xF],
             VM_CodeName(run), run.currentInstruction);
    return false;
}

bool VM_PopAsValue(VMRun& run, uint8_t type, ScriptValue* out) {
    if (type == VMType::U) {
        out->setUndefined();
        return true;
    }
    if (type >= 8) {
        VM_Error(&run, "Entry type %d cannot be read as a value in %s", type, VM_CodeName(run));
        return false;
    }
    if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, type)) return false;
    const ScriptValue& e = run.values[run.sp];
    switch (type) {
        case VMType::D: out->setReal(e.real); break;
        case VMType::F: {
            float f;
            std::memcpy(&f, &e, sizeof f);
            out->setReal(f);
            break;
        }
        case VMType::I: out->setReal(e.i32); break;
        case VMType::L: out->setInt64(e.i64); break;
        case VMType::B: out->setBool(e.i32 != 0); break;
        default: *out = e; break;  // v, s: the reference moves
    }
    run.tags[run.sp] = VMType::D;
    ++run.sp;
    return true;
}

bool VM_PopInt(VMRun& run, int32_t* out) {
    if (!VM_Need(run, 1) || !VM_CheckEntry(run, 0, VMType::I)) return false;
    *out = run.values[run.sp].i32;
    ++run.sp;
    return true;
}

void VM_Drop(VMRun& run, int32_t entries) {
    for (int32_t i = 0; i < entries; ++i) ReleaseEntry(run, run.sp + i);
    run.sp += entries;
}

const char* VM_CodeName(const VMRun& run) {
    return run.code && run.code->name ? run.code->name : "<unknown>";
}

void VM_SetHost(const VMHost& host) { g_Host = host; }
const VMHost& VM_GetHost() { return g_Host; }

void VM_Init() {}

int32_t VM_FreeStackBlocks() { return g_FreeBlockCount; }
int32_t VM_UsedStackBlocks() { return g_UsedBlockCount; }

void* VM_HandlerForOpcode(uint32_t opcode) { return reinterpret_cast<void*>(kHandlers[opcode & 0x1F]); }

bool VM_Execute(VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result,
                int32_t) {
    const CurrentScriptArguments args = g_CurrentScriptArguments;
    return VM_Run(code, buffer, self, other, result, nullptr, args.count, args.values);
}

bool VM_Run(CCode* code, VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, ScriptValue* result,
            DVObjectBase* locals, int32_t argc, const ScriptValue* args) {
    if (!code) return false;
    if (!buffer) buffer = code->bytecode;
    if (!buffer || !buffer->bytes || buffer->size < 4) return false;
    if (g_VMTrace) MainConsole->Output("script = %s\n", code->name ? code->name : "<unknown>");
    if (argc < 0 || !args) argc = 0;

    VMRun run;
    TakeStack(run);
    // The arguments are copied to the top of the stack, the first lowest.
    while (argc > run.capacity - kVMStackCallMargin) {
        // A huge argument list gets a stack of its own size.
        const int32_t want = argc + kVMStackStart;
        if (want > kVMStackLimit) {
            GiveBackStack(run);
            VM_Error(nullptr, "Too many arguments (%d) for %s", argc, code->name ? code->name : "<unknown>");
            return false;
        }
        GiveBackStack(run);
        run.values = static_cast<ScriptValue*>(MM_ALLOC(BlockBytes(want)));
        run.tags = reinterpret_cast<uint8_t*>(run.values + want);
        run.capacity = want;
    }
    run.base = run.capacity - argc;
    run.sp = run.base;
    run.argCount = argc;
    for (int32_t i = 0; i < argc; ++i) {
        ScriptValue_Copy(&run.values[run.base + i], &args[i]);
        run.tags[run.base + i] = VMType::V;
    }
    run.self = self;
    run.other = other;
    run.code = code;
    run.bytes = buffer->bytes;
    run.codeSize = buffer->size & ~3;
    if (!buffer->handlers) buffer->PreDecode();
    run.pc = 0;

    const CurrentScriptArguments savedArgs = g_CurrentScriptArguments;
    PublishArguments(run);
    run.outer = g_VMCurrentRun;
    if (run.outer) run.outer->inner = &run;
    g_VMCurrentRun = &run;
    Code_Variable_SetCurrentCodeName(code->name);

    if (locals) {
        run.locals = locals;
        run.localsBorrowed = true;
    } else {
        run.locals = MakeLocals(code);
        run.localsBorrowed = false;
    }

    Loop(run);

    // Frames an error left behind are unwound.
    while (run.frameCount > 0) {
        VMCallFrame& f = run.frames[run.frameCount - 1];
        UnwindWiths(run, f.savedWithCount);
        for (int32_t i = run.sp; i < run.base + run.argCount; ++i) ReleaseEntry(run, i);
        run.sp = run.base + run.argCount;
        if (!f.localsBorrowed) FreeLocals(f.locals);
        run.base = f.savedBase;
        run.argCount = f.savedArgCount;
        run.self = f.savedSelf;
        run.other = f.savedOther;
        run.locals = f.savedLocals;
        run.localsBorrowed = f.savedLocalsBorrowed;
        run.code = f.savedCode;
        --run.frameCount;
    }
    UnwindWiths(run, 0);

    if (result && !run.ended && run.sp < run.base) {
        ScriptValue value;
        if (VM_PopAsValue(run, run.tags[run.sp], &value)) {
            ScriptValue_Free(result);
            *result = value;
        }
    }
    for (int32_t i = run.sp; i < run.capacity; ++i) ReleaseEntry(run, i);

    g_VMCurrentRun = run.outer;
    if (run.outer) run.outer->inner = nullptr;
    g_CurrentScriptArguments = savedArgs;
    Code_Variable_SetCurrentCodeName(run.outer && run.outer->code ? run.outer->code->name : nullptr);
    TempString_Reset();
    if (!run.localsBorrowed) FreeLocals(run.locals);
    MM_FREE(run.frames);
    MM_FREE(run.withs);
    GiveBackStack(run);
    return true;
}
