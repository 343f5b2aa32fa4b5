// Fixture scripts run through the interpreter: arithmetic, a loop, script
// and builtin calls, global and instance variables, also in the older
// opcode numbering.
#include <gtest/gtest.h>

#include "engine/instance/variable_access.h"
#include "engine/script/argument_getters.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "tests/vm/vm_fixture.h"

namespace vm_interpreter_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

// User variable ids for these scripts. The loop's comment calls kVar0 and kVar1 global[0] and
// global[1], so id 100000 addresses slot 0 and each id above it addresses the next slot. The
// locals test uses the same ids for local slots.
constexpr int32_t kVar0 = 100000, kVar1 = 100001, kVar2 = 100002, kVar3 = 100003;

// (3 + 4) * 2 - 10 / 4 on reals, and 7 div 2 on integers, summed.
Program Arithmetic(bool legacy) {
    Program p{"arith", Assembler(legacy)};
    Assembler& a = p.code;
    a.PushD(3);
    a.PushD(4);
    a.Binary(kAdd, D, D);
    a.PushD(2);
    a.Binary(kMul, D, D);
    a.PushD(10);
    a.PushD(4);
    // kDiv on two reals divides exactly, so 10 / 4 gives 2.5. kSub then takes the top of the stack
    // as the right operand, giving 14 - 2.5.
    a.Binary(kDiv, D, D);
    a.Binary(kSub, D, D);  // 11.5
    a.PushI(7);
    a.PushI(2);
    // With both operands typed I, 7 div 2 truncates to 3 instead of giving 3.5.
    a.Binary(kDiv, I, I);  // 3, an integer
    // Converts the integer 3 to a real so both operands of the last add are reals, giving 11.5 + 3
    // = 14.5.
    a.Conv(I, D);
    a.Binary(kAdd, D, D);  // 14.5
    // Ret is given a variant, so the real result is wrapped before returning.
    a.Conv(D, V);
    a.Ret(V);
    return p;
}

// global[0] = 0; for (global[1] = 0; global[1] < 100; global[1] += 1) global[0] += global[1]
Program Loop(bool legacy) {
    Program p{"loop", Assembler(legacy)};
    Assembler& a = p.code;
    Label top = a.NewLabel(), done = a.NewLabel();
    a.PushE(0);
    a.Conv(I, V);
    a.PopVar(kGlobal, kVar0);
    a.PushE(0);
    a.Conv(I, V);
    a.PopVar(kGlobal, kVar1);
    a.Bind(top);
    a.PushVar(kGlobal, kVar1);
    a.PushE(100);
    // The first type names the top of the stack: 100 is the integer and global[1] is the variant.
    // Binary at 67 follows the same order.
    a.Set(LT, I, V);
    // Leaves the loop once global[1] reaches 100, so 0 through 99 are summed: 99 * 100 / 2 = 4950.
    a.BranchFalse(done);
    a.PushVar(kGlobal, kVar0);
    a.PushVar(kGlobal, kVar1);
    a.Binary(kAdd, V, V);
    a.PopVar(kGlobal, kVar0);
    a.PushVar(kGlobal, kVar1);
    a.PushE(1);
    a.Binary(kAdd, I, V);
    a.PopVar(kGlobal, kVar1);
    a.Branch(top);
    a.Bind(done);
    a.PushVar(kGlobal, kVar0);
    a.Ret(V);
    return p;
}

TEST_F(VMTest, ArithmeticAndLoopGiveTheirValuesInBothNumberings) {
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "older numbering" : "current numbering");
        std::vector<Program> programs;
        programs.push_back(Arithmetic(legacy));
        programs.push_back(Loop(legacy));
        // The second argument matches the numbering the Assembler was built for: 14 with the older
        // numbering and 15 with the current one.
        Load(programs, legacy ? 14 : 15);
        ScriptValue r = Run(0);
        // Both scripts are expected to return reals, the loop included, even though its counters
        // start from converted integers.
        ASSERT_TRUE(r.is(ValueKind::Real));
        EXPECT_DOUBLE_EQ(r.real, 14.5);
        r = Run(1);
        ASSERT_TRUE(r.is(ValueKind::Real));
        EXPECT_DOUBLE_EQ(r.real, 4950);
        EXPECT_TRUE(Errors().empty()) << Errors();
        Reset();
    }
}

TEST_F(VMTest, OlderComparisonOpcodesLoadAsTheirKinds) {
    // One program per comparison kind: 2 <op> 3 in the older numbering.
    const struct {
        Cmp kind;
        bool expected;
    } cases[] = {{LT, true}, {LE, true}, {EQ, false}, {NE, true}, {GE, false}, {GT, false}};
    std::vector<Program> programs;
    for (const auto& c : cases) {
        Program p{"cmp", Assembler(true)};
        p.code.PushD(2);
        p.code.PushD(3);
        p.code.Set(c.kind, D, D);
        // Set leaves a boolean, so it is wrapped as a variant before returning. The test then
        // checks for the Bool kind.
        p.code.Conv(B, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs, 14);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const ScriptValue r = Run(static_cast<int32_t>(i));
        ASSERT_TRUE(r.is(ValueKind::Bool)) << "kind " << cases[i].kind;
        // A Bool keeps its truth in the real field, and any nonzero value counts as true.
        EXPECT_EQ(r.real != 0, cases[i].expected) << "kind " << cases[i].kind;
    }
}

TEST_F(VMTest, ScriptCallsPassArgumentsInOrderAndRecurse) {
    std::vector<Program> programs;
    // 0: digits(a, b, c) = a * 100 + b * 10 + c
    {
        Program p{"digits", Assembler()};
        Assembler& a = p.code;
        // Argument 0 is the first argument. In the call digits(4, 5, 6) it holds 4, so the script
        // computes 4 * 100 + 5 * 10 + 6 = 456.
        a.PushVar(kArgument, 0);
        a.PushE(100);
        a.Binary(kMul, I, V);
        a.PushVar(kArgument, 1);
        a.PushE(10);
        a.Binary(kMul, I, V);
        a.Binary(kAdd, V, V);
        a.PushVar(kArgument, 2);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // 1: fact(n) = n <= 1 ? 1 : n * fact(n - 1)
    {
        Program p{"fact", Assembler()};
        Assembler& a = p.code;
        Label recurse = a.NewLabel();
        a.PushVar(kArgument, 0);
        a.PushE(1);
        a.Set(LE, I, V);
        a.BranchFalse(recurse);
        a.PushD(1);
        a.Conv(D, V);
        a.Ret(V);
        a.Bind(recurse);
        a.PushVar(kArgument, 0);
        a.PushVar(kArgument, 0);
        a.PushE(1);
        a.Binary(kSub, I, V);
        // A script id is kFunctionIdScriptBase plus the script's index in the loaded program list.
        // Here that makes fact call itself with one argument, n - 1.
        a.Call(kFunctionIdScriptBase + 1, 1);
        a.Binary(kMul, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // 2: digits(1, 2, 3) + fact(10); the first argument is pushed last.
    {
        Program p{"caller", Assembler()};
        Assembler& a = p.code;
        // Pushing 3, then 2, then 1 leaves 1 on top. The top value becomes argument 0, so digits
        // sees (1, 2, 3).
        for (double v : {3.0, 2.0, 1.0}) {
            a.PushD(v);
            a.Conv(D, V);
        }
        // The three arguments are consumed by the call and replaced by its result, 123. Only that
        // result stays under fact(10).
        a.Call(kFunctionIdScriptBase + 0, 3);
        a.PushD(10);
        a.Conv(D, V);
        a.Call(kFunctionIdScriptBase + 1, 1);
        // 123 + 3628800, where 3628800 is 10 factorial.
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // 3: a script that runs off its end, called with an argument: 0.
    {
        Program p{"falls_off", Assembler()};
        p.code.PushD(5);
        // Pops the only entry, so the script reaches its end with an empty stack and no Ret.
        p.code.Popz(D);
        programs.push_back(std::move(p));
    }
    // 4: calls it and script 5 and adds 7.
    {
        Program p{"caller2", Assembler()};
        p.code.PushD(9);
        p.code.Conv(D, V);
        // Script 3 returns 0 even though it was called with 9 as an argument.
        p.code.Call(kFunctionIdScriptBase + 3, 1);
        p.code.Call(kFunctionIdScriptBase + 5, 0);
        // Both calls yield 0, so the sum is 0 and only the 7 added next remains, which is the
        // value checked later.
        p.code.Binary(kAdd, V, V);
        p.code.PushD(7);
        p.code.Binary(kAdd, D, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 5: ends with exit above a value it pushed: 0.
    {
        Program p{"exits", Assembler()};
        p.code.PushD(4);
        p.code.Conv(D, V);
        // Exit ends the script while 4 is still on the stack. The call still yields 0, not 4.
        p.code.Exit();
        programs.push_back(std::move(p));
    }
    Load(programs);
    // RunScript passes its list in order: the first element becomes argument 0.
    EXPECT_DOUBLE_EQ(RunScript(0, {4, 5, 6}).real, 456);
    EXPECT_DOUBLE_EQ(RunScript(1, {5}).real, 120);
    ScriptValue r = Run(2);
    ASSERT_TRUE(r.is(ValueKind::Real));
    EXPECT_DOUBLE_EQ(r.real, 123 + 3628800);
    r = Run(4);
    EXPECT_DOUBLE_EQ(r.real, 7);
    // A run that ends with an empty stack leaves the caller's result alone.
    EXPECT_DOUBLE_EQ(RunScript(3, {}).real, -1);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(VMTest, DeepRecursionGrowsTheStackAndKeepsEveryFrame) {
    // sumto(n) = n <= 0 ? 0 : n + sumto(n - 1); 3000 frames outgrow the
    // first stack block several times over.
    std::vector<Program> programs;
    Program p{"sumto", Assembler()};
    Assembler& a = p.code;
    Label recurse = a.NewLabel();
    a.PushVar(kArgument, 0);
    a.PushE(0);
    a.Set(LE, I, V);
    a.BranchFalse(recurse);
    a.PushD(0);
    a.Conv(D, V);
    a.Ret(V);
    a.Bind(recurse);
    a.PushVar(kArgument, 0);
    a.PushVar(kArgument, 0);
    a.PushE(1);
    a.Binary(kSub, I, V);
    // kFunctionIdScriptBase with no offset is script 0, so sumto calls itself.
    a.Call(kFunctionIdScriptBase, 1);
    a.Binary(kAdd, V, V);
    a.Ret(V);
    programs.push_back(std::move(p));
    Load(programs);
    // 3000 * 3001 / 2 = 4501500. It needs every one of the 3000 pending additions to find its own
    // n still in its frame.
    EXPECT_DOUBLE_EQ(RunScript(0, {3000}).real, 3000.0 * 3001 / 2);
    EXPECT_TRUE(Errors().empty()) << Errors();
    // Once the run returns, no extra stack blocks may remain in use. The blocks added during deep
    // recursion are expected to be released.
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

// A builtin that runs script `argument 0` with `argument 1`: a run inside a run.
void RunScriptBuiltin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    // With fewer than two arguments, result is left as the caller passed it.
    if (argc < 2) return;
    ScriptValue arg;
    // Copies argument 1 into a value owned by this call. The one-entry argument list then points
    // at that copy.
    ScriptValue_Copy(&arg, &args[1]);
    ScriptArguments list{1, &arg};
    DVObjectBase* global = GC_GetGlobalObject();
    // The script id is argument 0 truncated to an integer, and the global object serves as both
    // self and other. The inner run writes straight into this builtin's result.
    Script_Execute(static_cast<int32_t>(args[0].real), global, global, 1, &result, &list);
}

TEST_F(VMTest, ARunInsideABuiltinLeavesTheOuterRunIntact) {
    // Registered with two arguments, matching the CallBuiltin at 277.
    Function_Register("vm_test_run_script", RunScriptBuiltin, 2);
    std::vector<Program> programs;
    // 0: inner(a) = a * 3, with entries of its own on the stack
    {
        Program p{"inner", Assembler()};
        p.code.PushD(100);
        // Pushes and discards an entry, so the inner script uses stack space of its own while the
        // outer run still has values waiting.
        p.code.Popz(D);
        p.code.PushVar(kArgument, 0);
        p.code.PushE(3);
        p.code.Binary(kMul, I, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 1: 1000 + vm_test_run_script(0, 5) + 7, with 1000 waiting on the stack
    {
        Program p{"outer", Assembler()};
        p.code.PushD(1000);
        p.code.Conv(D, V);
        p.code.PushD(5);
        p.code.Conv(D, V);
        p.code.PushD(0);
        p.code.Conv(D, V);
        // Pushed last, 0 is argument 0 (the script id) and 5 is argument 1. The inner script
        // returns 5 * 3 = 15, and 1000 + 15 + 7 = 1022.
        p.code.CallBuiltin("vm_test_run_script", 2);
        p.code.Binary(kAdd, V, V);
        p.code.PushD(7);
        p.code.Binary(kAdd, D, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    EXPECT_DOUBLE_EQ(Run(1).real, 1022);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(VMTest, ScriptExecuteByIdTakesTheScriptFromTheFirstArgument) {
    std::vector<Program> programs;
    {
        Program p{"twice", Assembler()};
        p.code.PushVar(kArgument, 0);
        p.code.PushE(2);
        p.code.Binary(kMul, I, V);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // script_execute(0, 21)
        Program p{"caller", Assembler()};
        p.code.PushD(21);
        p.code.Conv(D, V);
        p.code.PushD(0);
        p.code.Conv(D, V);
        // kFunctionIdScriptExecute takes the script id from argument 0, which is 0 here, pushed
        // last. The remaining 21 becomes that script's argument 0, and 21 * 2 = 42.
        p.code.Call(kFunctionIdScriptExecute, 2);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    EXPECT_DOUBLE_EQ(Run(1).real, 42);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(VMTest, BuiltinCallsTakeTheFirstArgumentFromTheTop) {
    std::vector<Program> programs;
    {
        Program p{"power", Assembler()};
        p.code.PushD(10);
        p.code.Conv(D, V);
        p.code.PushD(2);
        p.code.Conv(D, V);
        // 2 is pushed last, so it becomes the first argument: 2 to the power 10 is 1024.
        p.code.CallBuiltin("power", 2);  // power(2, 10)
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        Program p{"length", Assembler()};
        p.code.PushText("hello there");
        p.code.Conv(S, V);
        // "hello there" has 11 characters.
        p.code.CallBuiltin("string_length", 1);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    EXPECT_DOUBLE_EQ(Run(0).real, 1024);
    const ScriptValue r = Run(1);
    // The kind of the result is not checked, so it is converted to a real before comparing.
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), 11);
    EXPECT_TRUE(Errors().empty()) << Errors();
}

TEST_F(VMTest, GlobalAndInstanceVariablesAreReadAndWritten) {
    // Instances keep their own state in built-in variables (x); the global
    // object keeps user slots.
    Variable_Init();
    // The built-in variable table has to be filled before Variable_FindBuiltin can find x.
    BuiltinVariables_RegisterAll();
    const int32_t x = Variable_FindBuiltin("x");
    ASSERT_GE(x, 0);
    std::vector<Program> programs;
    // Runs on instance 100001.
    Program p{"vars", Assembler()};
    Assembler& a = p.code;
    a.PushD(42);
    a.Conv(D, V);
    a.PopVar(kGlobal, kVar2);  // global.var2 = 42
    a.PushD(7);
    // The third argument gives the popped value's type, so the plain real 7 needs no Conv to a
    // variant.
    a.PopVar(kSelf, x, D);  // self.x = 7 (value of type d)
    a.PushD(9);
    a.Conv(D, V);
    // This write runs before the write to instance 100002. That order leaves 100002 at 11
    // afterwards, while 100003 keeps 9.
    a.PopVar(1, x);  // every obj_b instance: x = 9
    a.PushD(11);
    a.Conv(D, V);
    a.PushI(100002);
    // The instance id is pushed after the value, so the target sits on top of the stack, above the
    // value being stored.
    a.PopVarTargetOnStack(x);  // (100002).x = 11
    // global.var2 + self.x + obj_b.x + (100002).x + other.x
    a.PushGlobal(kVar2);
    a.PushVar(kSelf, x);
    a.Binary(kAdd, V, V);
    // Reads x from obj_b's first instance. The later tests find that instance to be 100003, which
    // holds 9.
    a.PushVar(1, x);
    a.Binary(kAdd, V, V);
    a.PushI(100002);
    a.PushVarTargetOnStack(x);
    a.Binary(kAdd, V, V);
    // Run passes self as other too, so other.x reads 100001's x, which is 7.
    a.PushVar(kOther, x);
    a.Binary(kAdd, V, V);
    a.Ret(V);
    programs.push_back(std::move(p));
    Load(programs);
    DVObjectBase* self = InstanceObject(100001);
    ASSERT_NE(self, nullptr);
    // The script runs with instance 100001 as self. Its self reads and writes therefore land on
    // that instance.
    const ScriptValue r = Run(0, self);
    EXPECT_TRUE(Errors().empty()) << Errors();
    ASSERT_TRUE(r.is(ValueKind::Real));
    EXPECT_DOUBLE_EQ(r.real, 42 + 7 + 9 + 11 + 7);
    ScriptValue v;
    ASSERT_TRUE(Variable_GetGlobal(kVar2, kNoArrayIndex, &v));
    EXPECT_DOUBLE_EQ(v.real, 42);
    const struct {
        int32_t id;
        double expected;
    } instances[] = {{100001, 7}, {100002, 11}, {100003, 9}};
    for (const auto& c : instances) {
        ASSERT_TRUE(Variable_GetValue(InstanceObject(c.id), x, kNoArrayIndex, &v)) << c.id;
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&v), c.expected) << c.id;
    }
}

TEST_F(VMTest, EveryReadTargetFindsItsVariable) {
    Variable_Init();
    BuiltinVariables_RegisterAll();
    const int32_t x = Variable_FindBuiltin("x");
    ASSERT_GE(x, 0);
    // Set-up program 0, run on 100001: x of 100001, 100002 and 100003 become
    // 1, 2 and 3; local0 = 50; global var0 = 60.
    std::vector<Program> programs;
    {
        Program p{"setup", Assembler()};
        // The value i goes to instance 100000 + i, so instances 100001 through 100003 hold x
        // values 1, 2 and 3.
        for (int32_t i = 1; i <= 3; ++i) {
            p.code.PushD(i);
            p.code.Conv(D, V);
            p.code.PushI(100000 + i);
            p.code.PopVarTargetOnStack(x);
        }
        p.code.PushD(60);
        p.code.PopVar(kGlobal, kVar0, D);
        programs.push_back(std::move(p));
    }
    const struct {
        const char* what;
        int16_t target;
        bool local;  // the program first stores 50 into local0
        int32_t id;  // x, or a user id
        double expected;
    } cases[] = {
        {"self", kSelf, false, 0, 1},
        {"other (the caller passes self)", kOther, false, 0, 1},
        {"all reads the first active instance", kAll, false, 0, 1},
        {"object index reads its first instance", 1, false, 0, 3},
        {"unqualified, not a declared global: self", kLookup, false, 0, 1},
        {"local", kLocal, true, kVar0, 50},
        {"local or self finds the local", -8, true, kVar0, 50},
        {"local or self falls back to self", -8, false, 0, 1},
        {"global", kGlobal, false, kVar0, 60},
    };
    for (const auto& c : cases) {
        Program p{c.what, Assembler()};
        if (c.local) {
            p.code.PushD(50);
            p.code.PopVar(kLocal, kVar0, D);
        }
        // An id of 0 selects the built-in x. Any other id is read as a user slot.
        p.code.PushVar(c.target, c.id == 0 ? x : c.id);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // The setup program is index 0, so case i is loaded as program i + 1.
    Load(programs);
    DVObjectBase* self = InstanceObject(100001);
    ASSERT_NE(self, nullptr);
    // Setup must run, and finish without errors, before any case reads the values it stored.
    Run(0, self);
    ASSERT_TRUE(Errors().empty()) << Errors();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        ScriptValue r = Run(static_cast<int32_t>(i + 1), self);
        EXPECT_TRUE(Errors().empty()) << Errors();
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), cases[i].expected);
    }
}

TEST_F(VMTest, CheckedTargetReadsOfCompiledCode) {
    Variable_Init();
    BuiltinVariables_RegisterAll();
    const int32_t x = Variable_FindBuiltin("x");
    std::vector<Program> programs;
    Program p{"nothing", Assembler()};
    p.code.Exit();
    programs.push_back(std::move(p));
    Load(programs);
    const ScriptValue twelve = ScriptValue::Real(12);
    // The value 12 is written to 100003 directly, without a script. The checked read at 471 on
    // object 1 then finds it there.
    ASSERT_TRUE(Variable_SetValue(InstanceObject(100003), x, kNoArrayIndex, &twelve));
    ScriptValue v;
    v.setUndefined();
    Variable_GetOnTargetChecked(1, x, kNoArrayIndex, &v);  // obj_b's first instance
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&v), 12);
    // The checked read serves objects and instances only: self is not found.
    const struct {
        int32_t target;
        const char* message;
    } failures[] = {
        {kSelf, "Unable to find any instance for object index '-1' name '<undefined>'"},
        {7, "Unable to find any instance for object index '7'"},
        {100009, "Unable to find any instance for object index '100009'"},
    };
    for (const auto& f : failures) {
        // Errors are cleared before each target so the message search only sees that target's own
        // error.
        ClearErrors();
        Variable_GetOnTargetChecked(f.target, x, kNoArrayIndex, &v);
        EXPECT_NE(Errors().find(f.message), std::string::npos) << f.target << ": " << Errors();
    }
}

TEST_F(VMTest, WritesToAllOrNooneAreRefused) {
    std::vector<Program> programs;
    for (int16_t target : {kAll, kNoone}) {
        Program p{"refused", Assembler()};
        p.code.PushD(1);
        p.code.Conv(D, V);
        // Each target gets one program: kAll is program 0 and kNoone is program 1. That order is
        // why i == 0 selects kAll in the message.
        p.code.PopVar(target, kVar0);
        programs.push_back(std::move(p));
    }
    Load(programs);
    for (int32_t i = 0; i < 2; ++i) {
        ClearErrors();
        Run(i);
        // An exit status of -1 marks the run as failed instead of finishing normally.
        EXPECT_EQ(g_ExitStatus, -1);
        EXPECT_NE(Errors().find("Pop :: Execution Error - Variable references invalid object (" +
                                std::to_string(i == 0 ? kAll : kNoone) + ")"),
                  std::string::npos)
            << Errors();
    }
}

TEST_F(VMTest, LocalsAreSlotsOfTheRunsOwnLocalsObject) {
    std::vector<Program> programs;
    // 0: local0 = 5; local1 = local0 * 4; return local1 (push.l and push.v local)
    {
        Program p{"locals", Assembler()};
        p.code.PushD(5);
        p.code.PopVar(kLocal, kVar0, D);
        p.code.PushLocal(kVar0);
        p.code.PushE(4);
        p.code.Binary(kMul, I, V);
        p.code.PopVar(kLocal, kVar1);
        p.code.PushVar(kLocal, kVar1);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 1: push.l of a local never set
    {
        Program p{"unset_local", Assembler()};
        p.code.PushLocal(kVar2);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 2: a local past the code's local count
    {
        Program p{"beyond", Assembler()};
        p.code.PushD(1);
        // Slot 9 lies past the script's local count. The test expects the read right after this
        // write to fail as unset, and the run to end with status -1.
        p.code.PopVar(kLocal, kVar0 + 9, D);
        p.code.PushLocal(kVar0 + 9);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    Load(programs);
    EXPECT_DOUBLE_EQ(Run(0).real, 20);
    EXPECT_TRUE(Errors().empty()) << Errors();
    // Every run has Locals of its own: slot 2 was never set in this one.
    Run(1);
    EXPECT_NE(Errors().find("local variable"), std::string::npos) << Errors();
    EXPECT_NE(Errors().find("not set before reading it."), std::string::npos) << Errors();
    ClearErrors();
    Run(2);
    EXPECT_EQ(g_ExitStatus, -1);
    EXPECT_NE(Errors().find("not set before reading it."), std::string::npos) << Errors();
}

TEST_F(VMTest, ReadingAVariableThatWasNeverSetIsTheInterpretersError) {
    std::vector<Program> programs;
    Program p{"unset", Assembler()};
    // Global slot 5 is never written by any script here, so reading it must fail.
    p.code.PushVar(kGlobal, kVar0 + 5);
    p.code.Ret(V);
    programs.push_back(std::move(p));
    Load(programs);
    Run(0);
    EXPECT_EQ(g_ExitStatus, -1);
    EXPECT_NE(Errors().find("not set before reading it."), std::string::npos) << Errors();
}

}  // namespace
}  // namespace vm_interpreter_test
