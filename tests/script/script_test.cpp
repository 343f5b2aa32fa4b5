/*
 * Exercises the script table, whose slots are filled in SetUp with names and code indices that
 * point into kFunctions. Tests run scripts through Script_Execute, look them up by name or by code
 * index, and drive global initialisation through Script_Prepare. The compiled functions record
 * what they see in file-level globals (g_Calls, g_SeenArgumentCounts, g_View), and SetUp resets
 * these before each test. A runtime error goes to RecordExit through the exit hook, so it sets
 * g_ExitStatus and the test process keeps running. TearDown removes the hook, then resets the code
 * source.
 */
#include "engine/script/script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/foundation/memory_manager.h"
#include "engine/instance/instance.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/code.h"
#include "engine/script/gc.h"
#include "engine/script/object.h"
#include "engine/script/runtime_error.h"
#include "engine/instance/variable_access.h"
#include "object_test_support.h"
#include "tests/compiled_code_source.h"
#include "tests/engine_fixture.h"

namespace script_script_test {

namespace {

// The compiled functions of a small game, in code-index order.
std::vector<std::string> g_Calls;
// Argument count that Script_CurrentArguments reports inside each ScriptAdd call, so a test can
// compare it with the list it passed.
std::vector<int32_t> g_SeenArgumentCounts;

// Sums the real value of every argument into result; the loop uses argc, so a call with no
// argument list gives 0.
ScriptValue* ScriptAdd(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    g_SeenArgumentCounts.push_back(Script_CurrentArguments().count);
    double sum = 0;
    for (int32_t i = 0; i < argc; ++i) sum += args[i]->real;
    result->setReal(sum);
    return result;
}

// Calls script 0 with its own arguments, then checks that its own argument
// list is current again.
ScriptValue* ScriptOuter(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t, ScriptValue** args) {
    // Saved before the nested call. Pointer equality afterwards shows whether the outer list is
    // current again, which adds 1000. With args[0] = 5 the result is 100 + 5 + 1000 = 1105.
    ScriptValue* mine = Script_CurrentArguments().values;
    ScriptValue inner[1];
    inner[0].setReal(100);
    ScriptArguments list{1, inner};
    ScriptValue innerResult;
    innerResult.setUndefined();
    // Code index 0 is ScriptAdd, so innerResult.real becomes 100.
    Script_Execute(0, self, other, 1, &innerResult, &list);
    result->setReal(innerResult.real + args[0]->real + (Script_CurrentArguments().values == mine ? 1000 : 0));
    return result;
}

ScriptValue* ScriptFail(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t, ScriptValue**) {
    StackTraceScope trace("krl_Script_scr_fail", 7);
    // The report text includes "boom 42"; ErrorReportNamesEveryActiveScript expects the hook to
    // see status 1, after which this function still returns.
    Error_Runtime("boom %d", 42);
    return result;
}

ScriptValue* ScriptCallsFail(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t, ScriptValue**) {
    StackTraceScope trace("krl_Script_scr_calls_fail", 3);
    // Slot 2 holds scr_fail, so both trace scopes are active when its error is raised.
    Script_Execute(2, self, other, 0, result, nullptr);
    return result;
}

void GlobalA(DVObjectBase* self, DVObjectBase* other) {
    // Records "A=" when self and other are the same object, otherwise "A!".
    g_Calls.push_back(std::string("A") + (self == other ? "=" : "!"));
}
void GlobalB(DVObjectBase*, DVObjectBase*) { g_Calls.push_back("B"); }

// What global code saw of itself: self, the built-in x read on it before
// and after a store, and the self and other a builtin it called was given.
struct GlobalCodeView {
    DVObjectBase* self = nullptr;
    // Starts true, so a false value means the read really reported failure.
    bool readX = true;
    ScriptValue x;
    bool stored = false;
    // Starts true for the same reason as readX.
    bool readAfterStore = true;
    const CInstance* builtinSelf = nullptr;
    const CInstance* builtinOther = nullptr;
    int builtinCalls = 0;
};
GlobalCodeView g_View;

// Registered as "note_caller"; records the self and other it receives and counts how often it is
// called.
void F_NoteCaller(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    g_View.builtinSelf = self;
    g_View.builtinOther = other;
    ++g_View.builtinCalls;
    result.setReal(1);
}

void GlobalTouchesBuiltins(DVObjectBase* self, DVObjectBase* other) {
    g_View.self = self;
    // The built-in instance variable x is read, stored and read again on self, which is the global
    // object in the test that runs this.
    const int32_t x = Variable_FindBuiltin("x");
    g_View.readX = Variable_GetValue(self, x, kNoArrayIndex, &g_View.x);
    ScriptValue nine = ScriptValue::Real(9);
    g_View.stored = Variable_SetValue(self, x, kNoArrayIndex, &nine);
    ScriptValue after;
    g_View.readAfterStore = Variable_GetValue(self, x, kNoArrayIndex, &after);
    int32_t note = -1;
    Function_Find("note_caller", &note);
    ScriptValue result;
    result.setUndefined();
    // No arguments are passed; what matters is the self and other the builtin receives.
    Function_CallByIndex(self, other, &result, 0, note, nullptr);
}

// Code index N is entry N of this table: scripts use indices 0 to 3, and global code uses 4 to 6.
const CompiledFunction kFunctions[] = {
    CompiledFunction_Script("krl_Script_scr_add", ScriptAdd),
    CompiledFunction_Script("krl_Script_scr_outer", ScriptOuter),
    CompiledFunction_Script("krl_Script_scr_fail", ScriptFail),
    CompiledFunction_Script("krl_Script_scr_calls_fail", ScriptCallsFail),
    CompiledFunction_Code("krl_GlobalScript_0", GlobalA),
    CompiledFunction_Code("krl_GlobalScript_1", GlobalB),
    CompiledFunction_Code("krl_GlobalScript_2", GlobalTouchesBuiltins),
};

int g_ExitStatus = 0;
// Exit hook that stores the status instead of ending the process.
void RecordExit(int status) { g_ExitStatus = status; }

class Scripts : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Installed before any slot is prepared, because Script_Prepare resolves code indices
        // against this table.
        UseCompiledFunctions(kFunctions);
        g_Calls.clear();
        g_SeenArgumentCounts.clear();
        g_ExitStatus = 0;
        Error_ResetState();
        Error_SetExitHook(RecordExit);

        // Slots: 0 scr_add, 1 empty, 2 scr_fail, 3 scr_calls_fail,
        // 4 scr_outer, 5 a second scr_add.
        Script_InitTable(6);
        Add(0, "scr_add", 0);
        Add(2, "scr_fail", 2);
        Add(3, "scr_calls_fail", 3);
        Add(4, "scr_outer", 1);
        // Reuses the name scr_add so that the lookup's choice between duplicate names can be
        // checked.
        Add(5, "scr_add", 0);
    }
    void TearDown() override {
        Error_SetExitHook(nullptr);
        EngineTest::TearDown();
        Code_SetSource(CodeSource{});
    }
    static void Add(int32_t slot, const char* name, int32_t codeIndex) {
        CScript* s = Script_SetSlot(slot, name);
        // A failing ASSERT here returns only from Add, not from SetUp.
        ASSERT_NE(s, nullptr);
        s->SetCodeIndex(codeIndex);
    }
};

TEST_F(Scripts, RunsByIndexWithArgumentsAndReleasesThem) {
    ASSERT_TRUE(Script_Prepare());
    ScriptValue args[3];
    args[0].setReal(1);
    args[1].setReal(2);
    args[2].setReal(4.5);
    ScriptArguments list{3, args};
    ScriptValue result;
    result.setUndefined();
    ASSERT_TRUE(Script_Execute(0, nullptr, nullptr, 3, &result, &list));
    EXPECT_EQ(result.real, 7.5);
    ASSERT_EQ(g_SeenArgumentCounts, std::vector<int32_t>{3});
    // Each argument in the caller's array is undefined after the call, so the run releases the
    // values it was given.
    for (const ScriptValue& a : args) EXPECT_TRUE(a.is(ValueKind::Undefined));
    // Outside a script no arguments are current.
    EXPECT_EQ(Script_CurrentArguments().values, nullptr);
    EXPECT_EQ(Script_CurrentArguments().count, 0);
}

TEST_F(Scripts, NestedCallRestoresTheCallersArguments) {
    ASSERT_TRUE(Script_Prepare());
    ScriptValue args[1];
    args[0].setReal(5);
    ScriptArguments list{1, args};
    ScriptValue result;
    result.setUndefined();
    ASSERT_TRUE(Script_Execute(4, nullptr, nullptr, 1, &result, &list));
    EXPECT_EQ(result.real, 100 + 5 + 1000);
}

TEST_F(Scripts, MissingAndEmptySlotsAreRefused) {
    ASSERT_TRUE(Script_Prepare());
    ScriptValue result;
    result.setReal(3);
    // -1 and 1000 are out of range, 6 is one past the last slot, and 1 is the empty slot.
    for (int32_t index : {-1, 1, 6, 1000}) {
        EXPECT_FALSE(Script_Execute(index, nullptr, nullptr, 0, &result, nullptr)) << index;
        EXPECT_FALSE(Script_Exists(index)) << index;
        EXPECT_EQ(Script_Get(index), nullptr) << index;
        EXPECT_STREQ(Script_GetName(index), "<undefined>") << index;
    }
    // Refused calls leave the result as it was.
    EXPECT_EQ(result.real, 3);
    // A count without a list passes no arguments.
    ASSERT_TRUE(Script_Execute(0, nullptr, nullptr, 2, &result, nullptr));
    EXPECT_EQ(result.real, 0);
}

TEST_F(Scripts, LookupsByNameAndCodeIndex) {
    EXPECT_EQ(Script_Count(), 6);
    EXPECT_EQ(Script_Find("scr_add"), 5);  // the higher of two slots
    EXPECT_EQ(Script_Find("scr_fail"), 2);
    EXPECT_EQ(Script_Find("missing"), -1);
    EXPECT_EQ(Script_Find(nullptr), -1);
    EXPECT_STREQ(Script_GetName(4), "scr_outer");
    // Compiled scripts have no code object and no text.
    EXPECT_EQ(Script_FindByCodeIndex(0), nullptr);
    char* text = Script_Get(0)->GetText();
    EXPECT_STREQ(text, "");
    // GetText returns a block that the caller frees with MemoryManager::Free.
    MemoryManager::Free(text);
}

TEST_F(Scripts, ErrorReportNamesEveryActiveScript) {
    ASSERT_TRUE(Script_Prepare());
    ScriptValue result;
    result.setUndefined();
    // Slot 3 is scr_calls_fail, which runs scr_fail at slot 2.
    Script_Execute(3, nullptr, nullptr, 0, &result, nullptr);
    EXPECT_EQ(g_ExitStatus, 1);
    ASSERT_NE(Error_State().lastText, nullptr);
    std::string report = Error_State().lastText->text;
    EXPECT_NE(report.find("boom 42"), std::string::npos) << report;
    size_t inner = report.find("called from - krl_Script_scr_fail (line 7)");
    size_t outer = report.find("called from - krl_Script_scr_calls_fail (line 3)");
    ASSERT_NE(inner, std::string::npos) << report;
    ASSERT_NE(outer, std::string::npos) << report;
    EXPECT_LT(inner, outer) << "innermost first";
    // Once the call has unwound, no trace entry remains.
    EXPECT_EQ(g_StackTraceHead, nullptr);
}

TEST_F(Scripts, GlobalInitialisationRunsEachEntryInOrder) {
    int32_t indices[] = {4, 5};
    // Code indices 4 and 5 are GlobalA and GlobalB; GlobalA is given the same object as self and
    // other, so it records "A=".
    Script_RunGlobalInit(indices, 2, nullptr);
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A=", "B"}));
}

// The loader's "GLOB" list runs once when the scripts are prepared, and not
// at all when a script fails to compile.
TEST_F(Scripts, PrepareRunsTheGlobalInitialisationList) {
    int32_t indices[] = {4, 5};
    Script_SetGlobalInitCode(CodeIndexList{2, indices});
    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(g_Calls, (std::vector<std::string>{"A=", "B"}));

    g_Calls.clear();
    // Code index 99 is beyond kFunctions, so compiling this slot fails and the initialisation list
    // does not run.
    Add(1, "scr_broken", 99);
    EXPECT_FALSE(Script_Prepare());
    EXPECT_TRUE(g_Calls.empty());
    // Empties the list so that later tests do not run it.
    Script_SetGlobalInitCode(CodeIndexList{0, nullptr});
}

// The global object is no instance: global code reads the instance
// built-ins on it as missing variables, and builtins it calls see no
// instance as self or other.
TEST_F(Scripts, GlobalCodeRunsOnTheGlobalObjectWithoutInstanceBuiltins) {
    objtest::StartClean(false);
    Variable_Init();
    Function_Register("note_caller", F_NoteCaller, 0);
    // The global object starts with no property map; the test later checks it still has none.
    DVObjectBase* global = DVObjectBase_Alloc(4, ValueKind::Unset, false);
    GC_SetGlobalObject(global);
    g_View = GlobalCodeView{};
    // Code index 6 is GlobalTouchesBuiltins.
    int32_t indices[] = {6};
    Script_SetGlobalInitCode(CodeIndexList{1, indices});

    EXPECT_TRUE(Script_Prepare());
    EXPECT_EQ(g_View.self, global);
    EXPECT_FALSE(g_View.readX);
    EXPECT_TRUE(g_View.x.is(ValueKind::Unset));
    EXPECT_TRUE(g_View.stored) << "nothing to store into, nothing reported";
    EXPECT_FALSE(g_View.readAfterStore);
    EXPECT_EQ(global->propertyMap, nullptr) << "the global object is left as it was";
    EXPECT_EQ(g_View.builtinCalls, 1);
    EXPECT_EQ(g_View.builtinSelf, nullptr);
    EXPECT_EQ(g_View.builtinOther, nullptr);

    // Undoes the setup steps in reverse order.
    Script_SetGlobalInitCode(CodeIndexList{0, nullptr});
    GC_SetGlobalObject(nullptr);
    Function_FreeAll();
    Variable_Free();
    objtest::Finish();
}

TEST_F(Scripts, PrepareFailsForACodeIndexOutsideTheFunctionTable) {
    Add(1, "scr_broken", 99);
    EXPECT_FALSE(Script_Prepare());
    ASSERT_NE(Error_State().lastText, nullptr);
    // The message names the failing slot by its script name.
    EXPECT_STREQ(Error_State().lastText->text, "COMPILATION ERROR in Script: scr_broken\n");
    EXPECT_TRUE(Error_State().aborting);
}

TEST_F(Scripts, BytecodeRunsNeedACodeChunk) {
    CodeSource source;  // neither compiled code nor a CODE chunk
    Code_SetSource(source);
    // With an empty source, even a slot whose code index is valid does not compile.
    EXPECT_FALSE(Script_Get(0)->Compile());
    EXPECT_FALSE(Script_Prepare());
}

TEST_F(Scripts, ReloadingEmptiesTheTable) {
    // Reinitialising drops every slot that SetUp filled.
    Script_InitTable(2);
    EXPECT_EQ(Script_Count(), 2);
    EXPECT_EQ(Script_Find("scr_add"), -1);
    Script_FreeAll();
    EXPECT_EQ(Script_Count(), 0);
    // After Script_FreeAll the table has no slots, so every SetSlot call is refused.
    EXPECT_EQ(Script_SetSlot(0, "x"), nullptr);
}

}  // namespace

}  // namespace script_script_test
