// Broken bytecode ends with the interpreter's error, never a crash: bad
// instructions, branches out of range, stack underflow and overflow,
// argument counts past the stack, runaway recursion; and the same under
// many mutations of working bytecode.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "engine/js/js_arguments.h"
#include "engine/js/js_exception.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/vm/vm.h"
#include "engine/vm/vm_debug.h"
#include "engine/vm/vm_host.h"
#include "tests/vm/vm_fixture.h"

namespace vm_faults_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

struct FaultCase {
    const char* what;
    void (*build)(Assembler&);
    const char* message;  // part of the interpreter's error
};

const FaultCase kFaults[] = {
    {"pop with a scalar first type", [](Assembler& a) {
         a.PushD(1);
         a.Instr(0x45, F, V, 0);
         a.Raw(0xA0000000u | 100000u);
     },
     "Pop :: Execution Error - Instruction malformed"},
    {"operator on an entry type that holds nothing", [](Assembler& a) { a.PushD(1); a.PushD(1); a.Binary(kAdd, Type(12), D); },
     "DoAdd :: Execution Error"},
    {"conv to a type that holds nothing", [](Assembler& a) { a.PushD(1); a.Conv(D, NONE); }, "DoConv :: Execution Error"},
    {"branch past the end", [](Assembler& a) { a.BranchBy(1000); }, "out of range"},
    {"branch before the start", [](Assembler& a) { a.PushD(1); a.BranchBy(-5); }, "out of range"},
    {"operand past the end", [](Assembler& a) { a.Raw(0xC0000000u); a.Raw(0); }, "runs past the end"},
    {"add on an empty stack", [](Assembler& a) { a.Binary(kAdd, D, D); }, "Stack underflow"},
    {"popz on an empty stack", [](Assembler& a) { a.Popz(V); }, "Stack underflow"},
    {"conditional branch on an empty stack", [](Assembler& a) { Label l = a.NewLabel(); a.Bind(l); a.BranchTrue(l); },
     "Stack underflow"},
    {"pushes without end",
     [](Assembler& a) {
         Label l = a.NewLabel();
         a.Bind(l);
         a.PushE(1);
         a.Branch(l);
     },
     "Stack overflow"},
    {"argument count past the stack end", [](Assembler& a) { a.PushD(1); a.Conv(D, V); a.Call(0, 5); },
     "arguments, but the stack holds 1"},
    {"argument count past the stack end of a script call",
     [](Assembler& a) { a.Call(kFunctionIdScriptBase, 65535); }, "but the stack holds 0"},
    {"a real read as a value", [](Assembler& a) { a.PushD(1); a.Popz(V); }, "read as v"},
    {"an integer pushed, a value stored", [](Assembler& a) { a.PushImm(3); a.PopVar(kGlobal, 100000, V); }, "read as v"},
    {"call of a script that does not exist", [](Assembler& a) { a.Call(kFunctionIdScriptBase + 999, 0); },
     "call to non-existent script"},
    {"popenv outside a with-block", [](Assembler& a) { Label l = a.NewLabel(); a.Bind(l); a.PopEnv(l); },
     "popenv without a with-block"},
    {"with over local", [](Assembler& a) { Label l = a.NewLabel(); a.PushE(-7); a.PushEnv(l); a.Bind(l); a.PopEnv(l); },
     "Cannot use local in with statement"},
    {"array index check", [](Assembler& a) { a.PushI(32000); a.Break(0xFFFF); }, "Array index must be < 32000"},
    {"negative array index", [](Assembler& a) { a.PushI(-1); a.Break(0xFFFF); }, "Array index must be positive"},
    {"runaway recursion",
     [](Assembler& a) { a.Call(kFunctionIdScriptBase, 0); a.Ret(V); }, "Stack overflow"},
};

TEST_F(VMTest, BrokenBytecodeEndsWithTheInterpretersError) {
    std::vector<Program> programs;
    for (const FaultCase& c : kFaults) {
        Program p{c.what, Assembler()};
        c.build(p.code);
        programs.push_back(std::move(p));
    }
    // The recursing case calls itself: its script index is its position.
    Program& last = programs.back();
    last.code = Assembler();
    last.code.Call(kFunctionIdScriptBase + static_cast<int32_t>(programs.size() - 1), 0);
    last.code.Ret(V);
    Load(programs);
    for (size_t i = 0; i < std::size(kFaults); ++i) {
        const FaultCase& c = kFaults[i];
        SCOPED_TRACE(c.what);
        ClearErrors();
        ScriptValue r = Run(static_cast<int32_t>(i));
        EXPECT_TRUE(Error_State().happened);
        EXPECT_EQ(g_ExitStatus, -1);
        EXPECT_NE(Errors().find(c.message), std::string::npos) << Errors();
        ScriptValue_Free(&r);
    }
    // Every run gave its stack block back.
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

TEST_F(VMTest, CapturedErrorsEndTheRunQuietly) {
    std::vector<Program> programs;
    Program p{"underflow", Assembler()};
    p.code.PushD(1);
    p.code.Conv(D, V);
    p.code.PopVar(kGlobal, 100000);
    p.code.Binary(kAdd, D, D);  // fails here
    p.code.PushD(2);
    p.code.Conv(D, V);
    p.code.PopVar(kGlobal, 100000);  // never runs
    programs.push_back(std::move(p));
    Load(programs);
    Error_SetSuppressed(true);
    Run(0);
    Error_SetSuppressed(false);
    EXPECT_TRUE(Error_State().happened);
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_EQ(g_ExitStatus, 0);
    ScriptValue v;
    ASSERT_TRUE(VM_GetHost().getGlobal(100000, kNoArrayIndex, &v));
    EXPECT_EQ(v.real, 1);
}

constexpr int32_t kTryHook = 0;
constexpr int32_t kThrow = 2;
constexpr int32_t kFinishCatch = 3;

TEST_F(VMTest, ConversionsOfAnUndefinedOperandTakeNothingFromTheStack) {
    // conv from .u reads undefined without an entry: on an empty stack the
    // result is the only entry (it once dropped an entry past the stack's end).
    const struct {
        Type to;
        ValueKind kind;
    } cases[] = {{B, ValueKind::Bool}, {S, ValueKind::String}, {V, ValueKind::Undefined}};
    std::vector<Program> programs;
    for (const auto& c : cases) {
        Program p{"conv_u", Assembler()};
        p.code.Conv(U, c.to);
        if (c.to != V) p.code.Conv(c.to, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    for (size_t i = 0; i < std::size(cases); ++i) {
        ScriptValue r = Run(static_cast<int32_t>(i));
        EXPECT_TRUE(Errors().empty()) << Errors();
        EXPECT_TRUE(r.is(cases[i].kind)) << i << ": kind " << static_cast<int>(r.kind());
        ScriptValue_Free(&r);
    }
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

// Seeds for the mutations: working programs over every part of the
// interpreter that needs no game (operators, locals, branches, dup, conv).
std::vector<std::vector<uint32_t>> Seeds() {
    std::vector<std::vector<uint32_t>> seeds;
    {
        Assembler a;
        Label top = a.NewLabel(), done = a.NewLabel();
        a.PushE(0);
        a.Conv(I, V);
        a.PopVar(kLocal, 100000);
        a.Bind(top);
        a.PushVar(kLocal, 100000);
        a.PushE(10);
        a.Set(LT, I, V);
        a.BranchFalse(done);
        a.PushVar(kLocal, 100000);
        a.Dup(V, 0);
        a.Binary(kMul, V, V);
        a.PopVar(kLocal, 100001);
        a.PushLocal(100000);
        a.PushE(1);
        a.Binary(kAdd, I, V);
        a.PopVar(kLocal, 100000);
        a.Branch(top);
        a.Bind(done);
        a.PushLocal(100001);
        a.Ret(V);
        seeds.push_back(a.Finish());
    }
    {
        Assembler a;
        a.PushD(3.5);
        a.PushL(1ll << 33);
        a.Conv(L, V);
        a.Conv(D, V);
        a.Binary(kAdd, V, V);
        a.PushI(7);
        a.PushI(3);
        a.Binary(kRem, I, I);
        a.Conv(I, S);
        a.Conv(S, V);
        a.Binary(kMul, V, V);
        a.PushB(true);
        a.Not(B);
        a.Popz(B);
        a.PushE(4);
        a.PushE(2);
        a.Binary(kShl, I, I);
        a.Neg(I);
        a.Conv(I, V);
        a.Dup(V, 0x0100 | (1 << 4) | 1);
        a.Popz(V);
        a.Ret(V);
        seeds.push_back(a.Finish());
    }
    {
        // with (self) and with (other) blocks, one left early, then calls.
        Assembler a;
        Label body = a.NewLabel(), end = a.NewLabel(), body2 = a.NewLabel(), end2 = a.NewLabel(),
              out = a.NewLabel();
        a.PushE(kSelf);
        a.PushEnv(end);
        a.Bind(body);
        a.PushD(1);
        a.Popz(D);
        a.Bind(end);
        a.PopEnv(body);
        a.PushE(kOther);
        a.PushEnv(end2);
        a.Bind(body2);
        a.PopEnvBreak();
        a.Branch(out);
        a.Bind(end2);
        a.PopEnv(body2);
        a.Bind(out);
        a.PushI(32000 - 1);
        a.Break(0xFFFF);
        a.Popz(I);
        a.PushD(2);
        a.Conv(D, V);
        a.Call(kFunctionIdScriptBase, 1);
        a.Ret(V);
        seeds.push_back(a.Finish());
    }
    {
        // A try block that catches what it throws (the exception builtins are
        // ids 0 to 4 here), a function value called with a this value, the
        // enclosing function's arguments read and written, a break word of
        // the code, a push from the debugger's string table, exit.
        Assembler a;
        Label handler = a.NewLabel();
        a.PushI(-1);
        a.Conv(I, V);
        a.PushLabelOffset(handler);
        a.Conv(I, V);
        a.Call(kTryHook, 2);
        a.Popz(V);
        a.PushD(3);
        a.Conv(D, V);
        a.Call(kThrow, 1);
        a.Popz(V);
        a.Bind(handler);
        a.Call(kFinishCatch, 0);
        a.Popz(V);
        a.Popz(V);
        a.PushD(1);
        a.Conv(D, V);
        a.PushVar(kLocal, 100001);
        a.PushVar(kLocal, 100001);
        a.CallValue(1);
        a.Popz(V);
        a.PushVar(kArgument, (1 << 8) | 1);
        a.PopVar(kArgument, (1 << 8) | 0);
        a.Break(0);
        a.Instr(0xC0, DS, 0, 0);
        a.Raw(0);
        a.Popz(S);
        a.Call(kTryHook + 1, 0);  // @@try_unhook@@ with none left
        a.Popz(V);
        a.Exit();
        seeds.push_back(a.Finish());
    }
    return seeds;
}

// The native routine of the function value the fuzzed code calls.
void CountArguments(ScriptValue& result, DVObjectBase*, DVObjectBase*, int argc, ScriptValue*) { result.setReal(argc); }

// A debugger that is attached, asks for a step on every other run and
// counts its stops.
int g_FuzzStops = 0;
VMStepRequest g_FuzzStep;

uint64_t FuzzIterations() {
    const char* text = std::getenv("VM_BYTECODE_FUZZ_ITERATIONS");
    const long n = text ? std::strtol(text, nullptr, 10) : 0;
    return n > 0 ? static_cast<uint64_t>(n) : 3000;
}

TEST(VMFuzzTest, MutatedBytecodeNeverFaults) {
    // No scripts, and no builtins but the exception builtins (ids 0 to 4).
    Function_FreeAll();
    JS_RegisterExceptionBuiltins();
    Error_ResetState();
    Error_SetSuppressed(true);
    VM_SetStepLimit(100000);  // mutated branches may loop forever
    const VMDebugger savedDebugger = VM_GetDebugger();
    VMDebugger debugger;
    debugger.isAttached = [] { return true; };
    debugger.notifyBreak = [] { ++g_FuzzStops; };
    debugger.stepRequest = [] { return &g_FuzzStep; };
    VM_SetDebugger(debugger);
    DVObjectBase* self = DVObjectBase_Alloc(8, ValueKind::Unset, false);
    // The Locals the runs get: slot 1 a function value; behind them the
    // Locals of an enclosing function (slot 0) whose arguments are (1, 2).
    auto* function = new CScriptRef();
    function->native = CountArguments;
    ScriptValue functionValue;
    functionValue.obj = function;
    functionValue.flags = 0;
    functionValue.setKind(ValueKind::Object);
    const ScriptValue two[2] = {ScriptValue::Real(1), ScriptValue::Real(2)};
    ScriptValue arguments;
    JS_MakeArgumentsObject(&arguments, function, 2, two, 0);
    ScriptValue_Copy(function->GetOrAddSlot(1), &arguments);
    DVObjectBase* enclosing = Locals_Create(2);
    ScriptValue_Copy(&enclosing->slots[0], &functionValue);
    DVObjectBase* locals = Locals_Create(4);
    std::mt19937 random(1234);
    const auto seeds = Seeds();
    const uint64_t iterations = FuzzIterations();
    uint64_t clean = 0;
    // The seeds themselves run first, unmutated.
    for (uint64_t n = 0; n < iterations + seeds.size(); ++n) {
        const bool pristine = n < seeds.size();
        std::vector<uint32_t> words = seeds[n % seeds.size()];
        const int mutations = pristine ? 0 : 1 + static_cast<int>(random() % 4);
        for (int m = 0; m < mutations; ++m) {
            uint32_t& w = words[random() % words.size()];
            switch (random() % 4) {
                case 0: w ^= 1u << (random() % 32); break;
                case 1: w = static_cast<uint32_t>(random()); break;
                case 2: w = (w & 0x00FFFFFFu) | (static_cast<uint32_t>(random() & 0xFF) << 24); break;
                default: w = (w & 0xFF00FFFFu) | (static_cast<uint32_t>(random() & 0xFF) << 16); break;
            }
        }
        if (!pristine && random() % 8 == 0) words.resize(random() % words.size());
        CCode code(-1, 0);
        code.locals = 4;
        code.bytecode = new VMBuffer();
        code.bytecode->bytes = reinterpret_cast<uint8_t*>(words.data());
        code.bytecode->size = static_cast<int32_t>(words.size() * 4);
        Error_SetHappened(false);
        // Half the runs step from their first line; a quarter stop at a
        // breakpoint on one of their instructions.
        g_FuzzStep = VMStepRequest{n % 2 == 0 ? 0 : -1, nullptr, 12345, 0};
        const int32_t breakpoint =
            n % 4 == 1 ? VM_SetBreakpoint(code.bytecode, 4 * static_cast<int32_t>(random() % (words.size() + 1)), nullptr, 0)
                       : -1;
        for (int32_t slot = 0; slot < 4; ++slot) {
            ScriptValue_Free(&locals->slots[slot]);
            locals->slots[slot].setUndefined();
        }
        ScriptValue_Copy(&locals->slots[1], &functionValue);
        locals->prototype = enclosing;
        ScriptValue result;
        result.setUndefined();
        VM_Run(&code, nullptr, self, self, &result, locals, 0, nullptr);
        ScriptValue_Free(&result);
        VM_ClearBreakpoint(breakpoint);
        // The first and the last seed run clean as written (the others meet
        // a script that is not there, or multiply a string by a real).
        if (pristine && (n == 0 || n == seeds.size() - 1)) {
            EXPECT_FALSE(Error_State().happened) << "seed " << n;
        }
        if (!Error_State().happened) ++clean;
    }
    Error_SetSuppressed(false);
    VM_SetStepLimit(0);
    VM_SetDebugger(savedDebugger);
    JS_Exception_Reset();
    Function_FreeAll();
    DVObjectBase_Free(locals, false);
    DVObjectBase_Free(enclosing, false);
    DVObjectBase_Free(arguments.obj, false);
    DVObjectBase_Free(function, false);
    DVObjectBase_Free(self, false);
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
    // Some mutations still run to the end; most are caught.
    EXPECT_GT(clean, 0u);
    EXPECT_LT(clean, iterations);
}

}  // namespace
}  // namespace vm_faults_test
