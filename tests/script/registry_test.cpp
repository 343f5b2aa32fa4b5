/*
 * Tests the builtin registry and the compiled-code contract. Registration gives ids in order from
 * 0. Function_Find resolves a name through script, extension and builtin lookups, each with its
 * own id range. Function_CallByIndex resets the result to undefined, makes the builtin's name
 * current during the call and restores the previous name afterwards. Unknown ids call nothing. The
 * last tests cover the release-mode switch between checked and fast versions, the table that holds
 * both compiled calling forms, and the stack-trace record that is unlinked when unwinding.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/compiled_code.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"

namespace script_registry_test {

namespace {

class RegistryTest : public EngineTest {
protected:
    // Empty lookups mean only builtins resolve. A null current name lets the tests check that the
    // name is restored afterwards.
    void SetUp() override {
        EngineTest::SetUp();
        Function_SetLookups(FunctionLookups{});
        Function_SetCurrentBuiltinName(nullptr);
    }
    // The lookups are emptied after the base teardown, so the lambdas a test installs are not left
    // in place.
    void TearDown() override {
        EngineTest::TearDown();
        Function_SetLookups(FunctionLookups{});
    }
};

// What the last builtin saw.
struct Seen {
    // Filled by F_Record on each call. The defaults show when nothing was recorded.
    ValueKind resultKindOnEntry = ValueKind::Unset;
    int argc = -1;
    std::vector<double> args;
    std::string name;
};
Seen g_seen;

// Returns argc * 10, so a call with three arguments gives 30 and the caller can see that argc
// arrived intact.
void F_Record(ScriptValue& result, CInstance*, CInstance*, int argc, ScriptValue* args) {
    g_seen.resultKindOnEntry = result.kind();
    g_seen.argc = argc;
    g_seen.args.clear();
    for (int i = 0; i < argc; ++i) g_seen.args.push_back(args[i].real);
    g_seen.name = Function_CurrentBuiltinName() != nullptr ? Function_CurrentBuiltinName() : "";
    result.setReal(argc * 10.0);
}

void F_One(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(1); }
void F_Two(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) { result.setReal(2); }

// The arguments are held in a local vector, so the pointers passed to the call stay valid until it
// returns.
ScriptValue CallById(int32_t id, std::vector<ScriptValue> values, ScriptValue result = ScriptValue::Undefined()) {
    std::vector<ScriptValue*> ptrs;
    for (ScriptValue& v : values) ptrs.push_back(&v);
    Function_CallByIndex(nullptr, nullptr, &result, static_cast<int32_t>(values.size()), id, ptrs.data());
    return result;
}

TEST_F(RegistryTest, RegisteredBuiltinIsFoundByNameAndCalledByIndex) {
    Function_Register("first", F_One, 0);
    Function_Register("record", F_Record, 3);
    int32_t id = -7;
    ASSERT_TRUE(Function_Find("record", &id));
    // The second registration gets id 1.
    EXPECT_EQ(id, 1);
    EXPECT_EQ(Function_GetArgCount(id), 3);

    ScriptValue r = CallById(id, {ScriptValue::Real(4), ScriptValue::Real(5), ScriptValue::Real(6)});
    EXPECT_EQ(g_seen.argc, 3);
    EXPECT_EQ(g_seen.args, (std::vector<double>{4, 5, 6}));
    EXPECT_EQ(g_seen.name, "record");
    EXPECT_EQ(r.kind(), ValueKind::Real);
    EXPECT_EQ(r.real, 30.0);
    EXPECT_EQ(Function_CurrentBuiltinName(), nullptr) << "the previous name is current again after the call";
}

// All 40 arguments must arrive in order. A registered count of -1 reads back unchanged.
TEST_F(RegistryTest, ArgumentsBeyondTheInlineBufferArriveInOrder) {
    Function_Register("record", F_Record, -1);
    std::vector<ScriptValue> many;
    for (int i = 0; i < 40; ++i) many.push_back(ScriptValue::Real(i));
    CallById(0, many);
    ASSERT_EQ(g_seen.argc, 40);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(g_seen.args[i], i);
    EXPECT_EQ(Function_GetArgCount(0), -1);
}

// The result already shares owner's string, raising its count to 2. The call has to release that
// reference and pass the builtin an undefined result.
TEST_F(RegistryTest, ResultIsReleasedAndUndefinedOnEntry) {
    Function_Register("record", F_Record, 0);
    ScriptValue owner = ScriptValue::Undefined();
    ScriptValue_MakeString(&owner, "held");
    ScriptValue result = ScriptValue::Undefined();
    ScriptValue_Copy(&result, &owner);
    ASSERT_EQ(owner.str->refCount, 2);

    CallById(0, {}, result);
    EXPECT_EQ(g_seen.resultKindOnEntry, ValueKind::Undefined);
    EXPECT_EQ(g_seen.argc, 0);
    EXPECT_EQ(owner.str->refCount, 1) << "the string the result held was released";
    ScriptValue_Free(&owner);
}

// Find and Replace both use the first entry of a repeated name: id 0 runs F_Two, while id 1 still
// runs F_One. Replacing an unknown name adds no entry.
TEST_F(RegistryTest, DuplicateNamesResolveAndReplaceTheFirst) {
    Function_Register("abs", F_One, 1);
    Function_Register("abs", F_One, 1);
    int32_t id = -1;
    ASSERT_TRUE(Function_Find("abs", &id));
    EXPECT_EQ(id, 0);
    Function_Replace("abs", F_Two);
    EXPECT_EQ(CallById(0, {ScriptValue::Real(0)}).real, 2.0);
    EXPECT_EQ(CallById(1, {ScriptValue::Real(0)}).real, 1.0);
    Function_Replace("missing", F_Two);  // nothing happens
    EXPECT_EQ(Function_Count(), 2);
}

// Script index 7 resolves to id 100007 and extension index 3 to 500003, and scripts are searched
// before builtins. With compiled code, script_execute resolves to its builtin entry (id 1). Once
// usesCompiledCode is false, it resolves to kFunctionIdScriptExecute instead.
TEST_F(RegistryTest, LookupOrderAndIdRanges) {
    Function_Register("shared", F_One, 0);
    Function_Register("script_execute", F_One, -1);
    FunctionLookups lookups;
    lookups.findScript = [](const char* n) { return std::strcmp(n, "shared") == 0 ? 7 : -1; };
    lookups.findExtension = [](const char* n) { return std::strcmp(n, "ext_fn") == 0 ? 3 : -1; };
    lookups.extensionArgCount = [](int32_t i) { return i == 3 ? 2 : -9; };
    Function_SetLookups(lookups);

    struct Case {
        const char* name;
        bool found;
        int32_t id;
    } cases[] = {
        {"shared", true, 100007},  // scripts are searched before builtins
        {"ext_fn", true, 500003},
        {"script_execute", true, 1},  // compiled code: the builtin
        {"nothing", false, -1},
        {"", false, -1},
        {nullptr, false, -1},
    };
    for (const Case& c : cases) {
        // Starts at 42 so the test can see that a failed lookup overwrites the id with -1.
        int32_t id = 42;
        EXPECT_EQ(Function_Find(c.name, &id), c.found) << (c.name ? c.name : "(null)");
        EXPECT_EQ(id, c.id) << (c.name ? c.name : "(null)");
    }

    lookups.usesCompiledCode = false;
    Function_SetLookups(lookups);
    int32_t id = 0;
    ASSERT_TRUE(Function_Find("script_execute", &id));
    EXPECT_EQ(id, kFunctionIdScriptExecute);

    // Arg counts: an extension id asks extensionArgCount, which gives 2 for index 3. Script ids
    // and 499999 give -1. Negative ids and ids past the registry give -100.
    EXPECT_EQ(Function_GetArgCount(500003), 2);
    EXPECT_EQ(Function_GetArgCount(100007), -1);
    EXPECT_EQ(Function_GetArgCount(499999), -1);
    EXPECT_EQ(Function_GetArgCount(-5), -100);
    EXPECT_EQ(Function_GetArgCount(Function_Count()), -100);
    EXPECT_EQ(Function_GetArgCount(1), -1);
}

// A valid index fills every output, including reserved as -1. Indices 1 and -1 are out of range
// here and leave all outputs untouched.
TEST_F(RegistryTest, GetEntryFillsOnlyForValidIndices) {
    Function_Register("one", F_One, 4);
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t argc = 99;
    Function_GetEntry(0, &entry, &fn, &argc);
    ASSERT_NE(entry, nullptr);
    EXPECT_STREQ(entry->name, "one");
    EXPECT_EQ(entry->reserved, -1);
    EXPECT_EQ(fn, &F_One);
    EXPECT_EQ(argc, 4);

    BuiltinEntry* untouched = nullptr;
    argc = 99;
    Function_GetEntry(1, &untouched, &fn, &argc);
    Function_GetEntry(-1, &untouched, &fn, &argc);
    EXPECT_EQ(untouched, nullptr);
    EXPECT_EQ(argc, 99);
}

TEST_F(RegistryTest, RegistryGrowsPastManyEntriesAndKeepsNames) {
    // Registers 1203 entries, and the checks sample both ends and the values around 500 and 1000.
    // FreeAll then empties the registry so no name resolves.
    for (int i = 0; i < 1203; ++i) Function_Register(("fn_" + std::to_string(i)).c_str(), F_One, i % 5);
    EXPECT_EQ(Function_Count(), 1203);
    for (int i : {0, 499, 500, 999, 1000, 1202}) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(("fn_" + std::to_string(i)).c_str(), &id));
        EXPECT_EQ(id, i);
        EXPECT_EQ(Function_GetArgCount(id), i % 5);
    }
    Function_FreeAll();
    EXPECT_EQ(Function_Count(), 0);
    int32_t id = 0;
    EXPECT_FALSE(Function_Find("fn_0", &id));
}

// A 63-character name fits, but a 64-character one is refused outright and takes no id, so "after"
// gets id 1.
TEST_F(RegistryTest, NameMustFitTheEntryOrIsRefused) {
    const std::string longest(63, 'a');
    const std::string tooLong(64, 'b');
    Function_Register(longest.c_str(), F_One, 2);
    Function_Register(tooLong.c_str(), F_Two, 1);
    Function_Register("after", F_Two, 0);
    EXPECT_EQ(Function_Count(), 2) << "the 64-character name takes no entry";

    int32_t id = -7;
    ASSERT_TRUE(Function_Find(longest.c_str(), &id));
    EXPECT_EQ(id, 0);
    EXPECT_FALSE(Function_Find(tooLong.c_str(), &id));
    EXPECT_EQ(id, -1);
    // Not even a prefix of the refused name resolves to it.
    EXPECT_FALSE(Function_Find(tooLong.substr(0, 63).c_str(), &id));
    ASSERT_TRUE(Function_Find("after", &id));
    EXPECT_EQ(id, 1);
    EXPECT_EQ(CallById(id, {}).real, 2.0);
}

// Nested calls: an outer builtin calls an inner one through the generic call.
std::vector<std::string> g_names;
// Registered second, so the outer builtin reaches it with id 1.
void F_Inner(ScriptValue& result, CInstance*, CInstance*, int, ScriptValue*) {
    g_names.push_back(Function_CurrentBuiltinName());
    result.setReal(5);
}
// Records the current name before and after the nested call. The second record shows the inner
// call restored "outer".
void F_Outer(ScriptValue& result, CInstance* self, CInstance* other, int, ScriptValue*) {
    g_names.push_back(Function_CurrentBuiltinName());
    ScriptValue inner = ScriptValue::Undefined();
    Function_CallByIndex(self, other, &inner, 0, 1, nullptr);
    g_names.push_back(Function_CurrentBuiltinName());
    result = inner;
}

// The outer, inner, outer order shows each call restores the name that was current before it.
// After the whole call, "caller" is current again.
TEST_F(RegistryTest, NestedCallsRestoreTheCurrentName) {
    Function_Register("outer", F_Outer, 0);
    Function_Register("inner", F_Inner, 0);
    g_names.clear();
    Function_SetCurrentBuiltinName("caller");
    ScriptValue r = CallById(0, {});
    EXPECT_EQ(g_names, (std::vector<std::string>{"outer", "inner", "outer"}));
    EXPECT_STREQ(Function_CurrentBuiltinName(), "caller");
    EXPECT_EQ(r.real, 5.0);
}

TEST_F(RegistryTest, UnknownIndexCallsNothingAndLeavesResultUndefined) {
    Function_Register("one", F_One, 0);
    // -1, 1 (just past the single entry) and two large ids all call nothing, yet the result is
    // still reset from 3 to undefined.
    for (int32_t id : {-1, 1, 100000, 1 << 30}) {
        ScriptValue r = ScriptValue::Real(3);
        Function_CallByIndex(nullptr, nullptr, &r, 0, id, nullptr);
        EXPECT_EQ(r.kind(), ValueKind::Undefined) << id;
    }
}

// krl_release_mode takes one argument. 1 turns checks off, so entry 0 runs the fast F_Two, and 0
// turns them back on with the checked F_One. The last line removes the variants again.
TEST_F(RegistryTest, ReleaseModeSwitchesBetweenCheckedAndFastVersions) {
    Function_Register("ds_grid_get", F_One, 3);
    Function_SetReleaseVariants("ds_grid_get", F_One, F_Two);
    Function_RegisterReleaseMode();
    int32_t mode = -1;
    ASSERT_TRUE(Function_Find("krl_release_mode", &mode));
    EXPECT_EQ(Function_GetArgCount(mode), 1);

    CallById(mode, {ScriptValue::Real(1)});
    EXPECT_FALSE(Function_ChecksEnabled());
    EXPECT_EQ(CallById(0, {}).real, 2.0);

    CallById(mode, {ScriptValue::Real(0)});
    EXPECT_TRUE(Function_ChecksEnabled());
    EXPECT_EQ(CallById(0, {}).real, 1.0);
    Function_SetReleaseVariants("ds_grid_get", nullptr, nullptr);
}

}  // namespace

// The compiled-code contract: both calling forms in one function table, and
// the call-stack record that compiled functions push.
namespace {

int g_codeRuns = 0;
void Code_Event(DVObjectBase*, DVObjectBase*) { ++g_codeRuns; }
// Doubles the first argument and returns the result pointer, which the script form must hand back.
ScriptValue* Script_Double(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    result->setReal(argc > 0 ? args[0]->real * 2 : 0);
    return result;
}

// Entry 0 uses the code form with no result, and entry 1 the script form with a result and
// arguments.
constexpr CompiledFunction kTable[] = {
    CompiledFunction_Code("krl_Object_o_Create_0", Code_Event),
    CompiledFunction_Script("krl_Script_double", Script_Double),
};

TEST(CompiledCode, TableHoldsBothCallingForms) {
    g_codeRuns = 0;
    kTable[0].code(nullptr, nullptr);
    EXPECT_EQ(g_codeRuns, 1);
    ScriptValue arg = ScriptValue::Real(21);
    ScriptValue* args[] = {&arg};
    ScriptValue result = ScriptValue::Undefined();
    EXPECT_EQ(kTable[1].script(nullptr, nullptr, &result, 1, args), &result);
    EXPECT_EQ(result.real, 42.0);
    EXPECT_STREQ(kTable[1].name, "krl_Script_double");
}

// Each scope makes its record the head and links it to the previous head. When the exception
// leaves the try block, the inner scope's destructor unlinks its record, so the head is outer
// again.
TEST(CompiledCode, StackTraceRecordIsUnlinkedOnUnwinding) {
    // The head is emptied first so the chain starts with the outer record only.
    g_StackTraceHead = nullptr;
    StackTraceScope outer("krl_Script_outer", 1);
    try {
        StackTraceScope inner("krl_Script_inner", 2);
        EXPECT_EQ(g_StackTraceHead, inner.Record());
        EXPECT_EQ(g_StackTraceHead->previous, outer.Record());
        throw std::runtime_error("unwind");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(g_StackTraceHead, outer.Record());
}

}  // namespace

}  // namespace script_registry_test
