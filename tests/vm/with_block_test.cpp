// With-blocks over instances, objects and the special targets: which
// instances run the body, in which order, and what self and other are.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/instance/variable_access.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_variables.h"
#include "tests/vm/vm_fixture.h"

namespace vm_with_block_test {
using namespace ::vm_test;
namespace {

using namespace vmasm;

// These global slots get one digit per pass: the id of self and the id of other, each less 100000.
constexpr int32_t kDigits = 100000, kOtherDigits = 100001;

// global.digits = 0; with (target) { global.digits = global.digits * 10 +
// (self.id - 100000); global.others = global.others * 10 + (other.id -
// 100000) }; return global.digits
Program WithBlock(int32_t target, int32_t idVariable) {
    Program p{"with", Assembler()};
    Assembler& a = p.code;
    Label body = a.NewLabel(), end = a.NewLabel();
    // Both slots are zeroed first, so a block that visits nothing returns 0.
    for (int32_t v : {kDigits, kOtherDigits}) {
        a.PushD(0);
        a.Conv(D, V);
        a.PopVar(kGlobal, v);
    }
    // The target is pushed as an int: an object index, an instance id, or a special target such as
    // kSelf, kAll or kNoone.
    a.PushI(target);
    a.PushEnv(end);
    a.Bind(body);
    // Each pass shifts the slot one decimal place and adds the visited id's last digit. Visiting
    // 100002 and then 100001 gives 2, then 21.
    for (const auto& [v, who] : {std::pair{kDigits, kSelf}, std::pair{kOtherDigits, kOther}}) {
        a.PushVar(kGlobal, v);
        a.PushE(10);
        a.Binary(kMul, I, V);
        a.PushVar(who, idVariable);
        a.PushI(100000);
        a.Binary(kSub, I, V);
        a.Binary(kAdd, V, V);
        a.PopVar(kGlobal, v);
    }
    a.Bind(end);
    // PopEnv names body as the place to return to for the next instance. The body is the code
    // between Bind(body) and Bind(end).
    a.PopEnv(body);
    // After the block self is the instance the code started on again.
    a.PushVar(kSelf, idVariable);
    a.PopVar(kGlobal, 100002);
    a.PushVar(kGlobal, kDigits);
    a.Ret(V);
    return p;
}

TEST_F(VMTest, WithBlocksVisitTheirInstancesLastFirst) {
    Variable_Init();
    BuiltinVariables_RegisterAll();
    const int32_t id = Variable_FindBuiltin("id");
    ASSERT_GE(id, 0);
    // Target 0 is obj_a, with 100001 and 100002. Target 1 is obj_b, with 100003. Target 7 is an
    // object with no instances.
    const struct {
        const char* what;
        int32_t target;
        double digits;  // the ids (less 100000) in visiting order
    } cases[] = {
        {"object with two instances: the second first", 0, 21},
        {"object with one instance", 1, 3},
        {"all: the last of the room first", kAll, 321},
        {"one instance by id", 100003, 3},
        {"an id no instance has", 100009, 0},
        {"an object with no instances", 7, 0},
        {"self", kSelf, 1},
        {"noone", kNoone, 0},
    };
    std::vector<Program> programs;
    for (const auto& c : cases) programs.push_back(WithBlock(c.target, id));
    Load(programs);
    DVObjectBase* start = InstanceObject(100001);
    ASSERT_NE(start, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        ClearErrors();
        const ScriptValue r = Run(static_cast<int32_t>(i), start);
        EXPECT_TRUE(Errors().empty()) << Errors();
        EXPECT_DOUBLE_EQ(r.real, c.digits);
        ScriptValue v;
        // other is the instance that started the block on every pass.
        ASSERT_TRUE(Variable_GetGlobal(kOtherDigits, kNoArrayIndex, &v));
        double ones = 0;
        // Builds one 1 per digit of c.digits, since other is 100001 on every pass: 21 gives 11,
        // 321 gives 111, and 0 gives 0.
        for (double d = c.digits; d >= 1; d = std::floor(d / 10)) ones = ones * 10 + 1;
        EXPECT_DOUBLE_EQ(v.real, ones);
        ASSERT_TRUE(Variable_GetGlobal(100002, kNoArrayIndex, &v));
        // Global 100002 holds self.id as read after the block, which must be the starting instance
        // 100001.
        EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&v), 100001);
    }
}

TEST_F(VMTest, LeavingAWithBlockEarlyRestoresSelf) {
    Variable_Init();
    BuiltinVariables_RegisterAll();
    const int32_t id = Variable_FindBuiltin("id");
    std::vector<Program> programs;
    // with (all) { break } then self.id
    Program p{"break", Assembler()};
    Label body = p.code.NewLabel(), end = p.code.NewLabel(), out = p.code.NewLabel();
    p.code.PushI(kAll);
    p.code.PushEnv(end);
    p.code.Bind(body);
    // PopEnvBreak leaves the block on the first visited instance, and Branch(out) jumps past the
    // PopEnv loop.
    p.code.PopEnvBreak();
    p.code.Branch(out);
    p.code.Bind(end);
    p.code.PopEnv(body);
    p.code.Bind(out);
    p.code.PushVar(kSelf, id);
    p.code.Ret(V);
    programs.push_back(std::move(p));
    Load(programs);
    // Starting on 100002 with target all, the first instance visited is 100003 by the order
    // checked above. A result of 100002 therefore shows that self came back.
    const ScriptValue r = Run(0, InstanceObject(100002));
    EXPECT_TRUE(Errors().empty()) << Errors();
    EXPECT_DOUBLE_EQ(ScriptValue_ToReal(&r), 100002);
}

}  // namespace
}  // namespace vm_with_block_test
