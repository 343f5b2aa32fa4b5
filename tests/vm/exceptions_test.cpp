// Script exceptions through the interpreter: try handlers installed by
// "@@try_hook@@" catch values thrown in the same call, in a script it calls,
// in a run started by a builtin it calls, and errors the interpreter itself
// raises; a finally block hands the exception on; an exception without a
// handler is a fatal error.
#include <gtest/gtest.h>

#include "engine/instance/variable_access.h"
#include "engine/js/js_exception.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/vm/vm.h"
#include "tests/vm/vm_fixture.h"

namespace vm_exceptions_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

// try { ... } installs a handler: catch offset (or -1) and finally offset (or -1).
void TryHook(Assembler& a, Label* catchLabel, Label* finallyLabel) {
    if (finallyLabel) a.PushLabelOffset(*finallyLabel);
    else a.PushI(-1);
    a.Conv(I, V);
    if (catchLabel) a.PushLabelOffset(*catchLabel);
    else a.PushI(-1);
    a.Conv(I, V);
    a.CallBuiltin("@@try_hook@@", 2);
    a.Popz(V);
}

void CallNoArguments(Assembler& a, const char* name) {
    a.CallBuiltin(name, 0);
    a.Popz(V);
}

// A builtin that runs script `argument 0` with `argument 1`: a run inside a run.
void RunScriptBuiltin(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    if (argc < 2) return;
    ScriptValue arg;
    ScriptValue_Copy(&arg, &args[1]);
    ScriptArguments list{1, &arg};
    DVObjectBase* global = GC_GetGlobalObject();
    Script_Execute(static_cast<int32_t>(args[0].real), global, global, 1, &result, &list);
    ScriptValue_Free(&arg);
}

enum Index {
    kCatches, kThrower, kUnwindsCall, kFinallyOnly, kOuterCatch, kNoHandler, kTypeError, kAcrossRuns, kMemberOfUndefined,
    kInNumber
};

constexpr int32_t kVar0 = 100000, kVar1 = 100001;

// try { body } catch (e) { return e }
Program CatchesWhatBodyThrows(const char* name, void (*body)(Assembler&)) {
    Program p{name, Assembler()};
    Assembler& a = p.code;
    Label c = a.NewLabel();
    TryHook(a, &c, nullptr);
    body(a);
    a.Ret(V);
    a.Bind(c);
    CallNoArguments(a, "@@finish_catch@@");
    a.Ret(V);
    return p;
}

std::vector<Program> Programs() {
    std::vector<Program> programs;
    {
        // try { throw "boom"; return 99 } catch (e) { return e }
        Program p{"catches", Assembler()};
        Assembler& a = p.code;
        Label c = a.NewLabel();
        TryHook(a, &c, nullptr);
        a.PushText("boom");
        a.Conv(S, V);
        a.CallBuiltin("@@throw@@", 1);
        a.Popz(V);
        PushReal(a, 99);
        a.Ret(V);
        a.Bind(c);
        CallNoArguments(a, "@@finish_catch@@");
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // thrower(x): throw x
        Program p{"thrower", Assembler()};
        p.code.PushVar(kArgument, 0);
        p.code.CallBuiltin("@@throw@@", 1);
        p.code.Popz(V);
        PushReal(p.code, 1);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // try { 1000 + thrower(5) } catch (e) { return e + 100 }, with an
        // entry of its own waiting on the stack when the call throws.
        Program p{"unwinds_call", Assembler()};
        Assembler& a = p.code;
        Label c = a.NewLabel();
        TryHook(a, &c, nullptr);
        PushReal(a, 1000);
        PushReal(a, 5);
        a.Call(kFunctionIdScriptBase + kThrower, 1);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        a.Bind(c);
        a.PushD(100);
        a.Binary(kAdd, D, V);
        CallNoArguments(a, "@@finish_catch@@");
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // finally_only(x): try { throw x } finally { (hand it on) }
        Program p{"finally_only", Assembler()};
        Assembler& a = p.code;
        Label f = a.NewLabel();
        TryHook(a, nullptr, &f);
        a.PushVar(kArgument, 0);
        a.CallBuiltin("@@throw@@", 1);
        a.Popz(V);
        PushReal(a, -1);
        a.Ret(V);
        a.Bind(f);
        a.Popz(V);  // the exception value
        CallNoArguments(a, "@@try_unhook@@");
        CallNoArguments(a, "@@finish_finally@@");
        PushReal(a, -2);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        // try { finally_only(7) } catch (e) { return e + 1 }
        Program p{"outer_catch", Assembler()};
        Assembler& a = p.code;
        Label c = a.NewLabel();
        TryHook(a, &c, nullptr);
        PushReal(a, 7);
        a.Call(kFunctionIdScriptBase + kFinallyOnly, 1);
        a.Ret(V);
        a.Bind(c);
        a.PushD(1);
        a.Binary(kAdd, D, V);
        CallNoArguments(a, "@@finish_catch@@");
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    {
        Program p{"no_handler", Assembler()};
        p.code.PushText("oops");
        p.code.Conv(S, V);
        p.code.CallBuiltin("@@throw@@", 1);
        p.code.Popz(V);
        PushReal(p.code, 3);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // Calling a number.
    programs.push_back(CatchesWhatBodyThrows("type_error", [](Assembler& a) {
        PushReal(a, 0);  // this
        PushReal(a, 3);  // the "function"
        a.CallValue(0);
    }));
    {
        // try { vm_test_run_script(thrower, 9) } catch (e) { return e }
        Program p{"across_runs", Assembler()};
        Assembler& a = p.code;
        Label c = a.NewLabel();
        TryHook(a, &c, nullptr);
        PushReal(a, 9);
        PushReal(a, kThrower);
        a.CallBuiltin("vm_test_run_script", 2);
        a.Ret(V);
        a.Bind(c);
        CallNoArguments(a, "@@finish_catch@@");
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // A member of global var0, which holds undefined.
    programs.push_back(CatchesWhatBodyThrows("member_of_undefined", [](Assembler& a) {
        a.PushGlobal(kVar0);
        a.PushVar(-9, kVar1);
    }));
    // 1 in 2
    programs.push_back(CatchesWhatBodyThrows("in_number", [](Assembler& a) {
        PushReal(a, 1);
        PushReal(a, 2);
        a.SetKind(11, V, V);
        a.Conv(B, V);
    }));
    return programs;
}

class VMExceptionTest : public VMTest {
protected:
    void SetUp() override {
        VMTest::SetUp();
        // Error objects name their members.
        UseRunnerObjectServices();
        Function_Register("vm_test_run_script", RunScriptBuiltin, 2);
        programs_ = Programs();
        Load(programs_);
    }
    void TearDown() override {
        JS_Exception_Reset();
        VMTest::TearDown();
    }
    std::vector<Program> programs_;
};

TEST_F(VMExceptionTest, HandlersCatchWhatIsThrownWhereverItIsThrown) {
    const struct {
        const char* what;
        int32_t script;
        double expected;
    } cases[] = {
        {"a call that throws is left and the caller's stack cut back", kUnwindsCall, 105},
        {"a finally block hands the exception to the caller's handler", kOuterCatch, 8},
        {"a run inside a builtin throws to the run that called it", kAcrossRuns, 9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClearErrors();
        ScriptValue r = RunScript(c.script, {});
        EXPECT_TRUE(Errors().empty()) << Errors();
        ASSERT_TRUE(r.is(ValueKind::Real)) << static_cast<int>(r.kind());
        EXPECT_DOUBLE_EQ(r.real, c.expected);
        EXPECT_FALSE(JS_IsUnwinding());
        EXPECT_FALSE(JS_ExceptionActive());
        EXPECT_EQ(VM_UsedStackBlocks(), 0);
    }
}

TEST_F(VMExceptionTest, ACatchBlockGetsTheThrownValue) {
    ScriptValue r = RunScript(kCatches, {});
    EXPECT_TRUE(Errors().empty()) << Errors();
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_STREQ(ScriptValue_Text(&r), "boom");
    ScriptValue_Free(&r);
}

TEST_F(VMExceptionTest, TheInterpretersOwnErrorsAreCatchableErrorObjects) {
    const ScriptValue undefined = ScriptValue::Undefined();
    Variable_SetGlobal(kVar0, kNoArrayIndex, &undefined);
    const struct {
        int32_t script;
        const char* name;
        const char* message;  // its start
    } cases[] = {
        {kTypeError, "TypeError", "Invalid callv target #2"},
        {kMemberOfUndefined, "TypeError", "Variable <unknown_object>."},
        {kInNumber, "TypeError", "right-hand side of in operator must be an object"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        ScriptValue r = RunScript(c.script, {});
        EXPECT_TRUE(Errors().empty()) << Errors();
        ASSERT_TRUE(r.is(ValueKind::Object));
        const ScriptValue* name = r.obj->FindProperty("name");
        const ScriptValue* message = r.obj->FindProperty("message");
        ASSERT_TRUE(name && message);
        EXPECT_STREQ(ScriptValue_Text(name), c.name);
        EXPECT_EQ(std::string(ScriptValue_Text(message)).rfind(c.message, 0), 0u) << ScriptValue_Text(message);
        EXPECT_EQ(VM_UsedStackBlocks(), 0);
    }
}

TEST_F(VMExceptionTest, AnExceptionWithoutAHandlerIsFatal) {
    ScriptValue r = RunScript(kNoHandler, {});
    EXPECT_NE(Errors().find("Unable to find a handler for exception oops\nNO CALLSTACK\n"), std::string::npos)
        << Errors();
    EXPECT_TRUE(Error_State().happened);
    // Nothing after the throw ran: the caller's result is untouched.
    EXPECT_DOUBLE_EQ(r.real, -1);
    EXPECT_FALSE(JS_IsUnwinding());
    EXPECT_EQ(VM_UsedStackBlocks(), 0);
}

}  // namespace
}  // namespace vm_exceptions_test
