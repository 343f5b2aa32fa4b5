// The script callback queue: calls pushed by a service run in the next
// asynchronous sweep, in order, with their values; a damaged queue is read
// past, and a failing script is reported without ending the dispatch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/data/ds_builtins.h"
#include "engine/data/ds_handle_table.h"
#include "engine/data/ds_services.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/code.h"
#include "engine/script/script.h"
#include "tests/compiled_code_source.h"
#include "tests/services/services_fixture.h"

namespace services_callback_queue_test {

using namespace services_test;

namespace {

// What the scripts saw: "<script>(<arguments>)".
std::vector<std::string> g_Runs;

std::string Describe(const ScriptValue& v) {
    if (v.is(ValueKind::String)) return std::string("'") + (ScriptValue_Text(&v) ? ScriptValue_Text(&v) : "") + "'";
    if (v.is(ValueKind::Real)) return std::to_string(static_cast<int>(v.real));
    return "?";
}

void Record(const char* script, int32_t argc, ScriptValue** args) {
    std::string s = std::string(script) + "(";
    for (int32_t i = 0; i < argc; ++i) s += (i ? "," : "") + Describe(*args[i]);
    g_Runs.push_back(s + ")");
}

ScriptValue* First(DVObjectBase* self, DVObjectBase* other, ScriptValue* result, int32_t argc, ScriptValue** args) {
    EXPECT_EQ(self, nullptr);
    EXPECT_EQ(other, nullptr);
    Record("first", argc, args);
    return result;
}

// Pushes a call of "first" while it runs.
ScriptValue* Pusher(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    Record("pusher", argc, args);
    const ScriptValue value = Real(9);
    SocialQueue_Push(0, 1, &value);
    return result;
}

ScriptValue* Failing(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    Record("failing", argc, args);
    Error_Show("the callback failed", false);
    Error_SetHappened(true);
    return result;
}

const CompiledFunction kScripts[] = {
    CompiledFunction_Script("first", First),
    CompiledFunction_Script("pusher", Pusher),
    CompiledFunction_Script("failing", Failing),
    CompiledFunction{},
};

class CallbackQueueTest : public ServicesTest {
protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Function_FreeAll();
        DataStructures_RegisterBuiltins();
        UseCompiledFunctions(kScripts);
        Script_InitTable(3);
        Script_SetSlot(0, "first")->SetCodeIndex(0);
        Script_SetSlot(1, "pusher")->SetCodeIndex(1);
        Script_SetSlot(2, "failing")->SetCodeIndex(2);
        ASSERT_TRUE(Script_Prepare());
        g_Runs.clear();
    }
    void TearDown() override {
        Script_FreeAll();
        FreeAllDataStructures();
        Function_FreeAll();
        ServicesTest::TearDown();
    }
};

TEST_F(CallbackQueueTest, NothingPushedNothingRuns) {
    SocialQueue_Dispatch();
    EXPECT_EQ(SocialQueue_Handle(), -1) << "the queue is made by the first push";
    EXPECT_TRUE(g_Runs.empty());
}

TEST_F(CallbackQueueTest, PushedCallsRunInOrderWithTheirValues) {
    ScriptValue int32 = ScriptValue::Undefined();
    int32.setInt32(7);
    const ScriptValue values[] = {Text("text"), Real(2), int32, ScriptValue::Undefined()};
    SocialQueue_Push(0, 0, nullptr);
    SocialQueue_Push(0, 4, values);
    SocialQueue_Push(1, 0, nullptr);
    ScriptValue text = values[0];
    ScriptValue_Free(&text);
    EXPECT_TRUE(g_Runs.empty()) << "nothing runs before the sweep";
    SocialQueue_Dispatch();
    // The call pushed by "pusher" is served in the same dispatch.
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"first()", "first('text',2,7,0)", "pusher()", "first(9)"}));
    EXPECT_EQ(DsQueue_SizeByIndex(SocialQueue_Handle()), 0);
    g_Runs.clear();
    SocialQueue_Dispatch();
    EXPECT_TRUE(g_Runs.empty());
}

TEST_F(CallbackQueueTest, ADamagedQueueIsReadPastValueByValue) {
    SocialQueue_Push(0, 0, nullptr);
    SocialQueue_Dispatch();
    const int32_t queue = SocialQueue_Handle();
    ASSERT_GE(queue, 0);
    g_Runs.clear();
    // A text and a negative real where a script index belongs are dropped;
    // then script 0 with one value; then a count larger than what is left.
    DsQueue_EnqueueValues(queue, 5, "junk", 0.0, static_cast<const char*>(nullptr), -3.0,
                          static_cast<const char*>(nullptr), 0.0, static_cast<const char*>(nullptr), 1.0, "value", 0.0);
    DsQueue_EnqueueValues(queue, 3, static_cast<const char*>(nullptr), 0.0, static_cast<const char*>(nullptr), 1e9,
                          static_cast<const char*>(nullptr), 4.0);
    SocialQueue_Dispatch();
    // Mended: the huge count takes only the one value left.
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"first('value')", "first(4)"}));
}

TEST_F(CallbackQueueTest, AFailingCallbackIsReportedAndTheRestStillRun) {
    SocialQueue_Push(2, 0, nullptr);
    SocialQueue_Push(0, 0, nullptr);
    SocialQueue_Dispatch();
    EXPECT_EQ(g_Runs, (std::vector<std::string>{"failing()", "first()"}));
    EXPECT_TRUE(log_.Has("the callback failed"));
    EXPECT_FALSE(Error_State().aborting) << "not fatal";
}

}  // namespace

}  // namespace services_callback_queue_test
