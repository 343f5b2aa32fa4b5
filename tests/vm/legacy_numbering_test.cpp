// The fixture scripts written in the older opcode numbering (format 14): the
// loader rewrites them and they give what the current numbering gives.
#include <gtest/gtest.h>

#include "engine/instance/variable_access.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "tests/vm/vm_fixture.h"

namespace vm_legacy_numbering_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

TEST_F(VMTest, FixtureScriptsGiveTheSameValuesInTheOlderNumbering) {
    // Variable lookups need the builtin table registered first. After that, x and id are indices
    // that the programs below store to and read. A negative index would mean the name is not
    // there.
    Variable_Init();
    BuiltinVariables_RegisterAll();
    const int32_t x = Variable_FindBuiltin("x");
    const int32_t id = Variable_FindBuiltin("id");
    ASSERT_GE(x, 0);
    ASSERT_GE(id, 0);
    std::vector<Program> programs;
    // 0: digits(a, b, c) = (a * 10 + b) * 10 + c
    {
        // Program 0 reads its three arguments, so it only runs through the call in program 1. The
        // checking loop starts at 1, and expected[0] is never compared.
        Program p{"digits", Assembler(true)};
        Assembler& a = p.code;
        a.PushVar(kArgument, 0);
        a.PushE(10);
        a.Binary(kMul, I, V);
        a.PushVar(kArgument, 1);
        a.Binary(kAdd, V, V);
        a.PushE(10);
        a.Binary(kMul, I, V);
        a.PushVar(kArgument, 2);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // 1: digits(1, 2, 3)
    {
        Program p{"call", Assembler(true)};
        // Arguments are pushed last first, so argument 0 is 1. digits(1, 2, 3) then traces as (1 *
        // 10 + 2) * 10 + 3 = 123.
        for (double v : {3.0, 2.0, 1.0}) {
            p.code.PushD(v);
            p.code.Conv(D, V);
        }
        p.code.Call(kFunctionIdScriptBase, 3);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 2: power(2, 10)
    {
        Program p{"builtin", Assembler(true)};
        p.code.PushD(10);
        p.code.Conv(D, V);
        p.code.PushD(2);
        p.code.Conv(D, V);
        p.code.CallBuiltin("power", 2);
        p.code.Ret(V);
        programs.push_back(std::move(p));
    }
    // 3: with (obj_a) global.var0 = global.var0 * 10 + (id - 100000)
    {
        Program p{"with", Assembler(true)};
        Assembler& a = p.code;
        Label body = a.NewLabel(), end = a.NewLabel();
        a.PushD(0);
        a.Conv(D, V);
        a.PopVar(kGlobal, 100000);
        // Target 0 is obj_a. Run on instance 100001, the block visits 100002 and then 100001, so
        // the global goes 0, 2, 21.
        a.PushI(0);
        a.PushEnv(end);
        a.Bind(body);
        a.PushVar(kGlobal, 100000);
        a.PushE(10);
        a.Binary(kMul, I, V);
        a.PushVar(kSelf, id);
        a.PushI(100000);
        a.Binary(kSub, I, V);
        a.Binary(kAdd, V, V);
        a.PopVar(kGlobal, 100000);
        a.Bind(end);
        a.PopEnv(body);
        a.PushVar(kGlobal, 100000);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // 4: global.var2 = 42; self.x = 7; obj_b.x = 9; global.var2 + self.x + obj_b.x
    {
        Program p{"vars", Assembler(true)};
        Assembler& a = p.code;
        a.PushD(42);
        a.PopVar(kGlobal, 100002, D);
        a.PushD(7);
        a.PopVar(kSelf, x, D);
        a.PushD(9);
        a.Conv(D, V);
        // Target 1 is obj_b, so this store reaches instance 100003, which the last check reads
        // back. The returned sum is 42 + 7 + 9 = 58.
        a.PopVar(1, x);
        a.PushVar(kGlobal, 100002);
        a.PushVar(kSelf, x);
        a.Binary(kAdd, V, V);
        a.PushVar(1, x);
        a.Binary(kAdd, V, V);
        a.Ret(V);
        programs.push_back(std::move(p));
    }
    // Version 14 is passed to every chunk writer, so the file carries the older numbering that the
    // loader has to rewrite.
    Load(programs, 14);
    DVObjectBase* self = InstanceObject(100001);
    ASSERT_NE(self, nullptr);
    // Indexed by code index: 123, 1024, 21 and 58 follow from the traces above.
    const double expected[] = {-1, 123, 1024, 21, 58};
    for (int32_t i = 1; i < 5; ++i) {
        SCOPED_TRACE(programs[static_cast<size_t>(i)].name);
        ScriptValue r = Run(i, self);
        EXPECT_TRUE(Errors().empty()) << Errors();
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), expected[i]);
    }
    ScriptValue v;
    ASSERT_TRUE(Variable_GetValue(InstanceObject(100003), x, kNoArrayIndex, &v));
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&v), 9);
}

}  // namespace
}  // namespace vm_legacy_numbering_test
