// The interpreter loop: runs, the value stack, script frames, calls, branches
// and with-blocks.
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/instance/instance.h"
#include "engine/js/ecma_conversions.h"
#include "engine/js/js_arguments.h"
#include "engine/js/js_exception.h"
#include "engine/js/js_object_access.h"
#include "engine/foundation/memory_manager.h"
#include "engine/net/profiler.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/debug_info.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/ref_array.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script.h"
#include "engine/script/stack_trace.h"
#include "engine/script/temp_string.h"
#include "engine/script/variable_names.h"
#include "engine/script/argument_getters.h"
#include "engine/services/extension.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"
#include "engine/vm/frames/vm_error.h"
#include "engine/vm/vm_host.h"
#include "engine/vm/vm_run.h"

namespace {

// The interpreter's process-wide settings and the run that executes now.
VMRun* g_VMCurrentRun = nullptr;
bool g_VMTrace = false;
bool g_VMIgnoreBadRefs = false;
uint64_t g_VMStepLimit = 0;

VMHost g_Host;
VMDebugger g_Debugger;
bool g_InterpreterHooksInstalled = false;
// Locals objects captured by a function object while the object runtime's
// call that made them ran (RunFunctionBody leaves them to the collector).
std::unordered_set<DVObjectBase*> g_LocalsCaptured;

// Script and builtin calls open a profiler section each while it is on.
bool ProfilerOn() { return CProfiler::enabled; }
void ProfilerPop() { g_Profiler.Pop(); }

void FreeTryHandlers(VMTryHandler*& list) {
    while (list) {
        VMTryHandler* next = list->next;
        MM_FREE(list);
        list = next;
    }
}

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
    Script_SetCurrentArguments({run.argCount > 0 ? &run.values[run.base] : nullptr, run.argCount});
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
    run.buffer = buffer;
    run.bytes = buffer ? buffer->bytes : nullptr;
    run.codeSize = buffer && buffer->bytes ? buffer->size & ~3 : 0;
    if (buffer && !buffer->handlers) buffer->PreDecode();
    run.pc = 0;
}

// Ends every with-block above `keep` (a frame or the run ends inside them).
void UnwindWiths(VMRun& run, int32_t keep) {
    while (run.withCount > keep) {
        VMWithFrame& w = run.withs[--run.withCount];
        if (w.iterating) WithIterator_End(&w.iterator, &run.self, &run.other);
        run.self = w.savedSelf;
        run.other = w.savedOther;
    }
}

// Leaves the current script frame without a result (an exception unwinds
// it, or the run ends inside it): its entries and arguments are released.
void DropFrame(VMRun& run) {
    VMCallFrame& f = run.frames[--run.frameCount];
    UnwindWiths(run, f.savedWithCount);
    FreeTryHandlers(run.tryHandlers);
    run.tryHandlers = f.savedTryHandlers;
    if (f.profiled) ProfilerPop();
    for (int32_t i = run.sp; i < run.base + run.argCount; ++i) ReleaseEntry(run, i);
    run.sp = run.base + run.argCount;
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
}

// Pops the current script frame. The callee's entries and arguments are
// released; one v entry takes the place of the arguments (`result`, moved in).
void PopFrame(VMRun& run, const ScriptValue& result) {
    const int32_t slot = run.base + run.argCount - 1;
    DropFrame(run);
    run.sp = slot;
    run.values[slot] = result;
    run.tags[slot] = VMType::V;
}

// A function body's Locals keep the function object in slot 0 (with the
// collector on, as the object model lays them out).
void KeepFunction(DVObjectBase* locals, DVObjectBase* function) {
    if (!locals || !function || !GC_IsEnabled()) return;
    ScriptValue* cell = VM_ObjectCell(locals, 0, true);
    if (!cell) return;
    GC_PushContext(locals);
    ScriptValue value;
    value.obj = function;
    value.flags = 0;
    value.setKind(ValueKind::Object);
    ScriptValue_SetElement(cell, &value, kNoArrayIndex);
    GC_PopContext();
}

// `function`: the function object whose body the code is (callv), or null.
void PushFrame(VMRun& run, CCode* code, int32_t argc, CScriptRef* function = nullptr) {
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
    f.savedTryHandlers = run.tryHandlers;
    run.tryHandlers = nullptr;
    run.base = run.sp;
    run.argCount = argc;
    PublishArguments(run);
    EnterCode(run, code);
    Code_Variable_SetCurrentCodeName(code->name);
    if (code->codeFlags & kCodeFlagNoLocals) {
        // Code without locals of its own uses the caller's.
        f.locals = run.locals;
        f.localsBorrowed = true;
    } else {
        f.locals = MakeLocals(code);
        f.localsBorrowed = false;
        if (function) {
            // A function body sees its scope through its Locals' prototype.
            if (function->scope.is(ValueKind::Object)) f.locals->prototype = function->scope.obj;
            KeepFunction(f.locals, function);
        }
        run.locals = f.locals;
        run.localsBorrowed = false;
    }
    ++run.callDepth;
    f.profiled = ProfilerOn();
    if (f.profiled) g_Profiler.Push(ProfileKind::Code, static_cast<uint32_t>(code->index));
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
    const bool profiled = ProfilerOn();
    if (profiled) g_Profiler.Push(ProfileKind::Builtin, static_cast<uint32_t>(id));
    StackTraceRecord record;
    StackTrace_Push(&record, entry->name, -1);
    const char* savedName = Function_SetCurrentBuiltinName(entry->name);
    const bool gc = GC_IsEnabled();
    if (gc) GC_PushContext(nullptr);
    CInstance* self = Instance_FromObject(run.self);
    CInstance* other = Instance_FromObject(run.other);
    ScriptValue* args = argc > 0 ? &run.values[run.sp] : nullptr;
    fn(result, self, other, argc, args);
    if (gc) GC_PopContext();
    g_VMCurrentRun = &run;
    Function_SetCurrentBuiltinName(savedName);
    TempString_Reset();
    if (profiled) ProfilerPop();
    StackTrace_Pop(&record);
    if (run.ended || JS_IsUnwinding()) {
        // A thrown exception leaves the stack as it is: the loop resumes at
        // the handler or ends.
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

// The elements of a bound function's "[[BoundArgs]]": an array value or an
// object whose flat slots are the elements. Count 0 when it has none.
int32_t BoundArguments(CScriptRef* function, const ScriptValue** cells, ScriptValue* array) {
    array->setUndefined();
    if (!function->boundThis.is(ValueKind::Object) && !function->boundThis.is(ValueKind::Pointer)) return 0;
    const ScriptValue* bound = function->FindProperty("[[BoundArgs]]");
    if (!bound) return 0;
    if (bound->is(ValueKind::Array) && bound->arr && bound->arr->rowCount > 0 && bound->arr->rows) {
        *array = *bound;
        return bound->arr->rows[0].length;
    }
    if (bound->is(ValueKind::Object) && bound->obj && bound->obj->slots) {
        *cells = bound->obj->slots;
        return static_cast<int32_t>(bound->obj->slotCount);
    }
    // An Array object: its element store is the object in its slot 1.
    if (bound->is(ValueKind::Object) && bound->obj) {
        const ScriptValue* store = bound->obj->FindSlot(1);
        if (store && store->is(ValueKind::Object) && store->obj && store->obj->slots) {
            *cells = store->obj->slots;
            return static_cast<int32_t>(store->obj->slotCount);
        }
    }
    return 0;
}

// Moves the top `argc` entries `extra` places up (toward the top) and fills
// the places they leave at the end with undefined values: missing arguments
// of a script function. The caller has made room.
void AppendUndefinedArguments(VMRun& run, int32_t argc, int32_t extra) {
    std::memmove(&run.values[run.sp - extra], &run.values[run.sp], sizeof(ScriptValue) * static_cast<size_t>(argc));
    std::memmove(&run.tags[run.sp - extra], &run.tags[run.sp], static_cast<size_t>(argc));
    run.sp -= extra;
    for (int32_t i = 0; i < extra; ++i) {
        run.values[run.sp + argc + i] = ScriptValue::Undefined();
        run.tags[run.sp + argc + i] = VMType::V;
    }
}

// callv: the function value on top, the this value below it, then the
// arguments. Native functions are called here, script functions run as a
// frame of this run.
void CallFunctionValue(VMRun& run, int32_t argc) {
    if (argc + 2 > VM_Available(run)) {
        VM_Error(&run, "Call with %d arguments, but the stack holds %d", argc + 2, VM_Available(run));
        return;
    }
    for (int32_t i = 0; i < argc + 2; ++i)
        if (!VM_CheckEntry(run, i, VMType::V)) return;
    const ScriptValue function = run.values[run.sp];
    if (function.is(ValueKind::Unset)) {
        JS_ThrowReferenceError("Invalid callv target");
        return;
    }
    if (!function.is(ValueKind::Object) || !function.obj || !JS_IsFunctionObject(function.obj)) {
        if (g_VMIgnoreBadRefs) {
            VM_Drop(run, 1);  // the function value goes; nothing is called
            return;
        }
        JS_ThrowTypeError("Invalid callv target #2");
        return;
    }
    auto* ref = static_cast<CScriptRef*>(function.obj);
    auto* code = static_cast<CCode*>(ref->code);
    if (!ref->native && !code) {
        JS_ThrowTypeError("Invalid callv target #1");
        return;
    }
    // The this value: a bound function's own, else the one on the stack (an
    // object or a pointer as it is, anything else made an object).
    ScriptValue thisValue;
    const bool bound = ref->boundThis.is(ValueKind::Object) || ref->boundThis.is(ValueKind::Pointer);
    if (bound) {
        thisValue = ref->boundThis;
    } else {
        const ScriptValue& given = run.values[run.sp + 1];
        if (given.is(ValueKind::Object) || given.is(ValueKind::Pointer)) {
            thisValue = given;
        } else if (F_JS_ToObject(&thisValue, &given) != kJSDone) {
            VM_Error(&run, "could not convert rvalue of kind=%d to object", static_cast<int32_t>(given.kind()));
            return;
        }
    }
    DVObjectBase* self = thisValue.is(ValueKind::Object) ? thisValue.obj : run.self;
    // The function value and the this value leave the stack (objects are the
    // collector's: nothing to release); the arguments stay on top.
    run.sp += 2;
    const ScriptValue* boundCells = nullptr;
    ScriptValue boundArray;
    const int32_t boundCount = bound ? BoundArguments(ref, &boundCells, &boundArray) : 0;
    if (boundCount > 0) {
        if (!VM_Room(run, boundCount)) return;
        for (int32_t i = boundCount - 1; i >= 0; --i) {
            ScriptValue element;
            element.setUndefined();
            if (boundCells) ScriptValue_Copy(&element, &boundCells[i]);
            else ScriptValue_GetElement(&element, &boundArray, i);
            VM_PushValue(run, element);
        }
        argc += boundCount;
    }
    if (ref->native) {
        ScriptValue result;
        result.setUndefined();
        ref->native(result, self, run.self, argc, argc > 0 ? &run.values[run.sp] : nullptr);
        g_VMCurrentRun = &run;
        if (run.ended || JS_IsUnwinding()) {
            ScriptValue_Free(&result);
            return;
        }
        VM_Drop(run, argc);
        VM_PushValue(run, result);  // the function and this values made room
        return;
    }
    if (!code->bytecode || !code->bytecode->bytes || code->bytecode->size < 4) {
        VM_Drop(run, argc);
        VM_PushValue(run, ScriptValue::Real(0));
        return;
    }
    // Missing arguments up to the function's length are undefined.
    int32_t length = argc;
    ScriptValue lengthValue;
    lengthValue.setUndefined();
    if (JS_GetProperty(ref, &lengthValue, "length") && !lengthValue.is(ValueKind::Unset)) {
        const double wanted = ScriptValue_ToReal(&lengthValue);
        if (wanted > argc && wanted <= 65535) length = static_cast<int32_t>(wanted);
    }
    // lengthValue is a view of the cell: nothing to release.
    if (length > argc) {
        if (!VM_Room(run, length - argc)) return;
        AppendUndefinedArguments(run, argc, length - argc);
        argc = length;
    }
    if (code->codeFlags & kCodeFlagUsesArguments) {
        // The arguments object is kept in the function object's slot 1,
        // where enclosing-argument reads find it.
        ScriptValue arguments;
        arguments.setUndefined();
        JS_MakeArgumentsObject(&arguments, ref, argc, argc > 0 ? &run.values[run.sp] : nullptr, 0);
        if (ScriptValue* cell = VM_ObjectCell(ref, 1, true)) {
            if (GC_IsEnabled()) GC_PushContext(ref);
            ScriptValue_SetElement(cell, &arguments, kNoArrayIndex);
            if (GC_IsEnabled()) GC_PopContext();
        }
        ScriptValue_Free(&arguments);
    }
    if (g_VMTrace) MainConsole->Output("script call = %s\n", code->name ? code->name : "<unknown>");
    PushFrame(run, code, argc, ref);
    if (!run.ended) {
        run.self = self;
        run.other = run.frames[run.frameCount - 1].savedSelf;
    }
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
    } else if (id >= kFunctionIdExtensionBase) {
        for (int32_t i = 0; i < argc; ++i)
            if (!VM_CheckEntry(run, i, VMType::V)) return;
        ScriptValue result = ScriptValue::Real(0);
        Extension_CallById(id - kFunctionIdExtensionBase, argc, argc > 0 ? &run.values[run.sp] : nullptr, &result);
        g_VMCurrentRun = &run;
        if (run.ended || JS_IsUnwinding()) {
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
    if (target == -3 || target >= 0) {
        DVObjectBase* self = run.self;
        DVObjectBase* other = run.other;
        w->iterator.savedSelf = self;
        w->iterator.savedOther = other;
        passes = WithIterator_Begin(&w->iterator, &self, &other, target);
        w->iterating = true;
        if (passes > 0) {
            run.self = self;
            run.other = other;
            return;
        }
        WithIterator_End(&w->iterator, &self, &other);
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
    if (!breakOut && w.iterating) {
        DVObjectBase* self = run.self;
        if (WithIterator_Next(&w.iterator, &self)) {
            run.self = self;
            BranchTo(run, word);
            return;
        }
    }
    UnwindWiths(run, run.withCount - 1);
}

// ---------------------------------------------------------------------------

// ---------------------------------------------------------------------------
// Breakpoints

struct BreakpointSlot {
    VMBuffer* code;  // null: free
    int32_t offset;
    uint32_t savedWord;
    int32_t conditionLength;
    uint8_t* condition;
};
BreakpointSlot g_Breakpoints[kVMBreakpointSlots];

bool BreakpointsSuspended() { return g_Debugger.breakpointsSuspended && g_Debugger.breakpointsSuspended(); }

void WriteWord(VMBuffer* code, int32_t offset, uint32_t word) { std::memcpy(code->bytes + offset, &word, 4); }

uint32_t ReadWord(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

constexpr int32_t kOperandSize[16] = {8, 4, 4, 8, 4, 4, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0};
int32_t OperandSize(uint32_t word) { return (word & 0x40000000u) ? kOperandSize[(word >> 16) & 0xF] : 0; }

bool IsBreakpointWord(uint32_t word) { return ((word >> 24) & 0x1F) == 31 && (word & 0xFFFF) == 0; }

// True when an instruction starts at `offset` of the code (operands skipped
// from the start).
bool IsInstructionStart(const VMBuffer* code, int32_t offset) {
    const int32_t size = code->size & ~3;
    for (int32_t pc = 0; pc < size;) {
        if (pc == offset) return true;
        if (pc > offset) return false;
        pc += 4 + OperandSize(ReadWord(code->bytes + pc));
    }
    return false;
}

const VMHandler* HandlerTable();

// A breakpoint word, or the step word dispatched in place of the next
// instruction: the debugger learns of the stop (unless the slot's condition
// says no), then the instruction that lies there runs in place.
void Breakpoint(VMRun& run) {
    const int32_t at = run.currentInstruction;
    bool stop = true;
    if (Header_State().format2) {
        const int32_t slot = VM_FindBreakpoint(run.buffer, at);
        if (slot >= 0 && g_Breakpoints[slot].condition && g_Debugger.evalCondition)
            stop = g_Debugger.evalCondition(g_Breakpoints[slot].condition, g_Breakpoints[slot].conditionLength) > 0.5;
    }
    if (stop && g_Debugger.notifyBreak) g_Debugger.notifyBreak();
    VM_RemoveBreakpoints();
    if (stop && g_Debugger.isAttached && g_Debugger.isAttached() && g_Debugger.pauseLoop) g_Debugger.pauseLoop();
    // The code's own instruction; a break word of the code itself stops and
    // runs nothing more.
    const uint32_t word = ReadWord(run.bytes + at);
    if (!IsBreakpointWord(word)) {
        const int32_t operandSize = OperandSize(word);
        if (operandSize > run.codeSize - at - 4) {
            VM_Error(&run, "Instruction at %d runs past the end of %s", at, VM_CodeName(run));
        } else {
            run.pc = at + 4 + operandSize;
            HandlerTable()[(word >> 24) & 0x1F](run, word, run.bytes + at + 4, operandSize);
        }
    }
    VM_InsertBreakpoints();
}

void DoBreak(VMRun& run, uint32_t word, const uint8_t*, int32_t) {
    if ((word & 0xFFFF) == 0) {
        Breakpoint(run);
        return;
    }
    if ((word & 0xFFFF) != 0xFFFF) return;  // other values do nothing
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

const VMHandler* HandlerTable() { return kHandlers; }

// ---------------------------------------------------------------------------
// Exceptions

// After an instruction that threw: the run that owns the handler cuts its
// stack back to the handler's call, ends the with-blocks opened inside the
// try block and resumes with the exception value on top; every other run
// stops. False when this run stops.
bool ResumeAtHandler(VMRun& run) {
    if (JS_CatchRun() != &run) return false;
    JS_EndUnwinding();
    const int32_t withCount = run.tryHandlers ? run.tryHandlers->withCount : run.withCount;
    const int32_t floor = run.frameCount > 0 ? run.frames[run.frameCount - 1].savedWithCount : 0;
    UnwindWiths(run, withCount > floor ? withCount : floor);
    VM_Drop(run, run.base - run.sp);
    // The walk may have left calls of this run while a run inside it was
    // current: the argument variables see this frame's arguments again.
    PublishArguments(run);
    Code_Variable_SetCurrentCodeName(run.code ? run.code->name : nullptr);
    ScriptValue value;
    ScriptValue_Copy(&value, &JS_ExceptionValue());
    VM_PushValue(run, value);  // the frame's own entries are gone: there is room
    return true;
}

// The search for a handler (the exception machinery calls it): from the
// current run outward, bytecode calls without a handler are left; the first
// handler with a resume offset takes the exception.
bool FindHandler() {
    for (VMRun* r = g_VMCurrentRun; r; r = r->outer) {
        for (;;) {
            const VMTryHandler* h = r->tryHandlers;
            const int32_t offset = !h ? -1 : h->catchOffset != -1 ? h->catchOffset : h->finallyOffset;
            if (offset != -1) {
                r->pc = offset;
                JS_SetCatchRun(r);
                return true;
            }
            if (r->callDepth == 0) break;
            DropFrame(*r);
        }
    }
    // No handler anywhere: nothing of the runs executes any more.
    for (VMRun* r = g_VMCurrentRun; r; r = r->outer) {
        r->pc = r->codeSize;
        r->ended = true;
    }
    return false;
}

bool PushTryHandler(int32_t catchOffset, int32_t finallyOffset) {
    VMRun* run = g_VMCurrentRun;
    if (!run) return false;
    auto* h = static_cast<VMTryHandler*>(MM_ALLOC(sizeof(VMTryHandler)));
    h->next = run->tryHandlers;
    h->catchOffset = catchOffset;
    h->finallyOffset = finallyOffset;
    h->withCount = run->withCount;
    run->tryHandlers = h;
    return true;
}

void PopTryHandler() {
    VMRun* run = g_VMCurrentRun;
    if (!run || !run->tryHandlers) return;
    VMTryHandler* h = run->tryHandlers;
    run->tryHandlers = h->next;
    MM_FREE(h);
}

// The object runtime's calls of a function object's bytecode body: a run of
// its own with a new Locals object that sees the function's scope, and the
// body's arguments object when its code reads one.
bool RunFunctionBody(DVObjectBase* function, CCode* code, DVObjectBase* self, ScriptValue* result, int32_t argc,
                     const ScriptValue* args) {
    if (!code || !code->bytecode || !code->bytecode->bytes || code->bytecode->size < 4) return false;
    auto* ref = static_cast<CScriptRef*>(function);
    if (code->codeFlags & kCodeFlagUsesArguments) {
        ScriptValue arguments;
        arguments.setUndefined();
        JS_MakeArgumentsObject(&arguments, ref, argc, args, 0);
        if (ScriptValue* cell = VM_ObjectCell(ref, 1, true)) {
            if (GC_IsEnabled()) GC_PushContext(ref);
            ScriptValue_SetElement(cell, &arguments, kNoArrayIndex);
            if (GC_IsEnabled()) GC_PopContext();
        }
        ScriptValue_Free(&arguments);
    }
    DVObjectBase* locals = nullptr;
    if (!(code->codeFlags & kCodeFlagNoLocals)) {
        locals = MakeLocals(code);
        if (ref->scope.is(ValueKind::Object)) locals->prototype = ref->scope.obj;
        KeepFunction(locals, function);
    }
    const bool profiled = ProfilerOn();
    if (profiled) g_Profiler.Push(ProfileKind::Code, static_cast<uint32_t>(code->index));
    VM_Run(code, nullptr, self, self, result, locals, argc, args, function);
    if (profiled) ProfilerPop();
    // Locals a function made by @@script_ref@@ captured stay for the collector.
    if (locals && !g_LocalsCaptured.erase(locals)) FreeLocals(locals);
    return true;
}

// The Locals object a new function object captures as its scope: the
// interpreter no longer frees it when its frame ends.
DVObjectBase* CaptureCurrentLocals() {
    VMRun* run = g_VMCurrentRun;
    if (!run || !run->locals) return nullptr;
    if (run->frameCount > 0) {
        VMCallFrame& f = run->frames[run->frameCount - 1];
        if (f.locals == run->locals) f.localsBorrowed = true;
    }
    if (!run->localsBorrowed) {
        run->localsBorrowed = true;
    } else if (run->frameCount == 0) {
        // Locals handed to the run by RunFunctionBody.
        g_LocalsCaptured.insert(run->locals);
    }
    return run->locals;
}

}  // namespace

// The exception machinery and the object runtime's calls reach the
// interpreter through these (once; runs made before VM_Init install them too).
void VM_InstallObjectRuntimeHooks() {
    if (g_InterpreterHooksInstalled) return;
    JS_SetInterpreterHooks(JSInterpreterHooks{FindHandler, PushTryHandler, PopTryHandler});
    JS_SetFunctionRunner(RunFunctionBody);
    JS_SetCurrentLocalsProvider(CaptureCurrentLocals);
    g_InterpreterHooksInstalled = true;
}

namespace {

// ---------------------------------------------------------------------------
// The loop

// Debugging: depth of every running bytecode call over the chain of runs.
int32_t CallDepthOverRuns() {
    int32_t depth = 0;
    for (const VMRun* r = g_VMCurrentRun; r; r = r->outer) depth += r->callDepth + 1;
    return depth;
}

// Debugging: true when a requested step ends before the instruction at pc
// (the request is then cleared).
bool StepEndsHere(VMRun& run, VMStepRequest& step) {
    const VMBuffer* records = run.code ? run.code->debugRecords : nullptr;
    const char* text = run.code ? run.code->debugText : nullptr;
    const int32_t line = DebugInfo_GetSourceLine(DebugInfo_FindEntry(records, run.pc), text ? text : "", nullptr);
    const bool otherText = text != step.sourceText;
    if (line == step.line && !otherText) return false;
    const int32_t depth = CallDepthOverRuns();
    bool ends;
    if (step.mode == 0) ends = true;
    else if (step.mode == 2) ends = otherText && depth <= step.depth;
    else ends = depth <= step.depth;
    if (ends) step.mode = -1;
    return ends;
}

// The plain loop, or (kDebugging) the loop that serves a requested step.
template <bool kDebugging>
void Loop(VMRun& run) {
    uint64_t steps = 0;
    const bool* const unwinding = JS_UnwindingFlag();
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
        uint32_t word = ReadWord(run.bytes + pc);
        const int32_t operandSize = OperandSize(word);
        if (operandSize > run.codeSize - pc - 4) {
            VM_Error(&run, "Instruction at %d runs past the end of %s", pc, VM_CodeName(run));
            break;
        }
        run.currentInstruction = pc;
        if constexpr (kDebugging) {
            VMStepRequest* step = g_Debugger.stepRequest ? g_Debugger.stepRequest() : nullptr;
            if (step && step->mode != -1 && g_Debugger.isAttached() && StepEndsHere(run, *step)) word = kVMStepWord;
        }
        run.pc = pc + 4 + operandSize;
        kHandlers[(word >> 24) & 0x1F](run, word, run.bytes + pc + 4, operandSize);
        if (*unwinding && !ResumeAtHandler(run)) break;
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

void VM_Init() {
    VM_ClearBreakpoints();
    VM_InstallObjectRuntimeHooks();
}

int32_t VM_FreeStackBlocks() { return g_FreeBlockCount; }
int32_t VM_UsedStackBlocks() { return g_UsedBlockCount; }

void* VM_HandlerForOpcode(uint32_t opcode) { return reinterpret_cast<void*>(kHandlers[opcode & 0x1F]); }

bool VM_Execute(VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, CCode* code, ScriptValue* result,
                int32_t) {
    const CurrentScriptArguments args = Script_CurrentArguments();
    return VM_Run(code, buffer, self, other, result, nullptr, args.count, args.values);
}

bool VM_Run(CCode* code, VMBuffer* buffer, DVObjectBase* self, DVObjectBase* other, ScriptValue* result,
            DVObjectBase* locals, int32_t argc, const ScriptValue* args, DVObjectBase* function) {
    if (!code) return false;
    VM_InstallObjectRuntimeHooks();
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
    run.buffer = buffer;
    run.bytes = buffer->bytes;
    run.codeSize = buffer->size & ~3;
    if (!buffer->handlers) buffer->PreDecode();
    run.pc = 0;

    const CurrentScriptArguments savedArgs = Script_CurrentArguments();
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
        KeepFunction(run.locals, function);
    }

    if (g_Debugger.isAttached && g_Debugger.isAttached()) Loop<true>(run);
    else Loop<false>(run);

    // Frames an error or an exception left behind are unwound.
    while (run.frameCount > 0) DropFrame(run);
    UnwindWiths(run, 0);
    FreeTryHandlers(run.tryHandlers);

    if (result && !run.ended && !JS_IsUnwinding() && run.sp < run.base) {
        ScriptValue value;
        if (VM_PopAsValue(run, run.tags[run.sp], &value)) {
            ScriptValue_Free(result);
            *result = value;
        }
    }
    for (int32_t i = run.sp; i < run.capacity; ++i) ReleaseEntry(run, i);

    g_VMCurrentRun = run.outer;
    if (run.outer) run.outer->inner = nullptr;
    Script_SetCurrentArguments(savedArgs);
    Code_Variable_SetCurrentCodeName(run.outer && run.outer->code ? run.outer->code->name : nullptr);
    TempString_Reset();
    if (!run.localsBorrowed) FreeLocals(run.locals);
    MM_FREE(run.frames);
    MM_FREE(run.withs);
    GiveBackStack(run);
    return true;
}

// ---------------------------------------------------------------------------
// The debugger's side

void VM_SetDebugger(const VMDebugger& debugger) { g_Debugger = debugger; }
const VMDebugger& VM_GetDebugger() { return g_Debugger; }

int32_t VM_FindBreakpoint(const VMBuffer* code, int32_t offset) {
    if (!code) return -1;
    for (int32_t i = 0; i < kVMBreakpointSlots; ++i)
        if (g_Breakpoints[i].code == code && g_Breakpoints[i].offset == offset) return i;
    return -1;
}

int32_t VM_SetBreakpoint(VMBuffer* code, int32_t offset, const uint8_t* condition, int32_t conditionLength) {
    if (!code || !code->bytes || offset < 0 || (offset & 3) || offset > code->size - 4) return -1;
    if (!IsInstructionStart(code, offset)) return -1;
    const int32_t existing = VM_FindBreakpoint(code, offset);
    if (existing >= 0) return existing;
    for (int32_t i = 0; i < kVMBreakpointSlots; ++i) {
        BreakpointSlot& b = g_Breakpoints[i];
        if (b.code) continue;
        b.code = code;
        b.offset = offset;
        b.savedWord = ReadWord(code->bytes + offset);
        b.condition = nullptr;
        b.conditionLength = 0;
        if (condition && conditionLength > 0) {
            b.condition = static_cast<uint8_t*>(MM_ALLOC(static_cast<uint64_t>(conditionLength)));
            std::memcpy(b.condition, condition, static_cast<size_t>(conditionLength));
            b.conditionLength = conditionLength;
        }
        if (!BreakpointsSuspended()) WriteWord(code, offset, kVMBreakpointWord);
        return i;
    }
    return -1;
}

void VM_ClearBreakpoint(int32_t slot) {
    if (slot < 0 || slot >= kVMBreakpointSlots || !g_Breakpoints[slot].code) return;
    BreakpointSlot& b = g_Breakpoints[slot];
    WriteWord(b.code, b.offset, b.savedWord);
    MM_FREE(b.condition);
    b = BreakpointSlot{};
}

void VM_ClearBreakpoints() {
    for (int32_t i = 0; i < kVMBreakpointSlots; ++i) VM_ClearBreakpoint(i);
}

void VM_RemoveBreakpoints() {
    for (const BreakpointSlot& b : g_Breakpoints)
        if (b.code) WriteWord(b.code, b.offset, b.savedWord);
}

void VM_InsertBreakpoints() {
    if (BreakpointsSuspended()) return;
    for (const BreakpointSlot& b : g_Breakpoints)
        if (b.code) WriteWord(b.code, b.offset, kVMBreakpointWord);
}

VMRun* VM_CurrentRun() { return g_VMCurrentRun; }

void VM_SetStepLimit(uint64_t limit) { g_VMStepLimit = limit; }
void VM_SetTrace(bool on) { g_VMTrace = on; }
void VM_SetIgnoreBadRefs(bool on) { g_VMIgnoreBadRefs = on; }
bool VM_IgnoreBadRefs() { return g_VMIgnoreBadRefs; }

void VM_ResetSettings() {
    g_VMStepLimit = 0;
    g_VMTrace = false;
    g_VMIgnoreBadRefs = false;
}
