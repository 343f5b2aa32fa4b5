// The script, timeline and object resource builtins, seen through what they
// change: scripts run with their arguments, timelines run the moments added
// to them, objects answer their new parents through their handlers and
// their instances' with-children lists.
#include "engine/instance/resource_builtins.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "engine/instance/timeline.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/object.h"
#include "engine/script/script.h"
#include "tests/builtin_by_name.h"
#include "tests/instance/instance_fixture.h"
#include "tests/registered_builtins.h"

namespace instance_resource_builtins_test {

using namespace inst_test;
using test_support::CallBuiltin;
using test_support::CallNum;
using test_support::CallText;
using test_support::NameCount;
using test_support::RegisteredAlone;
using test_support::Str;

namespace {

// Shorthand for a real argument.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// What the scripts saw: argument count and the reals they were given.
std::vector<std::vector<double>> g_ScriptCalls;
// It is set to "joined" in SetUp and released in TearDown.
ScriptValue g_SharedText;  // the string scr_join answers with

// Each call records the reals it was given, with -1000 for any argument that is not a real, and
// logs the id of the calling instance, or -1 when self is not an instance. The result is copied
// from g_SharedText, and the execute test expects the copy to share that string and hold a
// reference to it.
ScriptValue* ScriptJoin(DVObjectBase* self, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue** args) {
    std::vector<double> seen;
    for (int32_t i = 0; i < argc; ++i) seen.push_back(args[i]->is(ValueKind::Real) ? args[i]->real : -1000.0);
    g_ScriptCalls.push_back(seen);
    const CInstance* s = Instance_FromObject(self);
    g_Log.push_back("join:" + std::to_string(s ? s->id : -1));
    ScriptValue_Copy(result, &g_SharedText);
    return result;
}

// Calls script 0 with one argument through script_execute, then records how
// many arguments its own call still has.
ScriptValue* ScriptNested(DVObjectBase*, DVObjectBase*, ScriptValue* result, int32_t argc, ScriptValue**) {
    // The inner call is freed at once, so the shared string's count goes back down.
    ScriptValue inner = CallBuiltin("script_execute", {R(0), R(7)});
    ScriptValue_Free(&inner);
    // argc is this call's own count; the second number is read from the current arguments after
    // the inner call has returned.
    g_Log.push_back("nested:" + std::to_string(argc) + "/" + std::to_string(Script_CurrentArguments().count));
    result->setReal(argc);
    return result;
}

// The code indices follow the order of this array, so scr_join is 2 and scr_nested is 3, the
// values SetUp passes to SetCodeIndex. The empty entry ends the array.
const CompiledFunction kScriptFunctions[] = {
    CompiledFunction_Code("log", RunHandler),
    CompiledFunction_Code("action", RunAction),
    CompiledFunction_Script("scr_join", ScriptJoin),
    CompiledFunction_Script("scr_nested", ScriptNested),
    CompiledFunction{},
};

// Gives the text of the last reported error, or an empty string when there is none.
std::string ReportText() {
    return Error_State().lastText != nullptr && Error_State().lastText->text != nullptr ? Error_State().lastText->text
                                                                                      : "";
}

class ResourceBuiltinsTest : public InstanceTest {
protected:
    // Script slot 0 runs scr_join and slot 1 runs scr_nested. The registry is emptied, so only the
    // script, timeline and object builtins are registered.
    void SetUp() override {
        InstanceTest::SetUp();
        UseCompiledFunctions(kScriptFunctions);
        Script_InitTable(2);
        Script_SetSlot(0, "scr_join")->SetCodeIndex(2);
        Script_SetSlot(1, "scr_nested")->SetCodeIndex(3);
        ASSERT_TRUE(Script_Prepare());
        TimeLine_Init();
        Function_FreeAll();
        InitScriptResourceFunctions();
        InitTimelineResourceFunctions();
        InitObjectResourceFunctions();
        // g_SharedText is made undefined first, so MakeString finds nothing to release.
        g_SharedText.setUndefined();
        ScriptValue_MakeString(&g_SharedText, "joined");
        g_ScriptCalls.clear();
        Error_SetExitHook([](int) {});
    }
    void TearDown() override {
        Error_SetExitHook(nullptr);
        ScriptValue_Free(&g_SharedText);
        g_SharedText.setUndefined();
        Function_FreeAll();
        TimeLine_FreeAll();
        Script_FreeAll();
        // objectModel is put back because the function-object test turns it on.
        Header_StateForLoad().objectModel = false;
        InstanceTest::TearDown();
    }
};

// The vectors are compared whole, so both the order of registration and the argument counts
// matter; script_execute's -1 is its variable count. Format 2 drops only object_get_depth and
// object_set_depth.
TEST(ResourceRegistrationTest, NamesAndArgumentCountsFollowTheFormat) {
    const std::vector<NameCount> scripts = {
        {"script_exists", 1}, {"script_get_name", 1}, {"script_get_text", 1}, {"script_execute", -1}};
    const std::vector<NameCount> timelines = {
        {"timeline_exists", 1},       {"timeline_name", 1},
        {"timeline_get_name", 1},     {"timeline_add", 0},
        {"timeline_delete", 1},       {"timeline_clear", 1},
        {"timeline_moment_clear", 2}, {"timeline_moment_add_script", 3},
        {"timeline_moment_add", 3},   {"timeline_size", 1},
        {"timeline_max_moment", 1}};
    auto objects = [](bool version2) {
        std::vector<NameCount> v = {{"object_exists", 1},     {"object_name", 1},     {"object_get_name", 1},
                                    {"object_get_sprite", 1}, {"object_get_mask", 1}, {"object_get_parent", 1}};
        if (!version2) v.push_back({"object_get_depth", 1});
        for (NameCount n : std::vector<NameCount>{{"object_get_solid", 1},
                                                  {"object_get_visible", 1},
                                                  {"object_get_persistent", 1},
                                                  {"object_get_physics", 1},
                                                  {"object_is_ancestor", 2},
                                                  {"object_set_sprite", 2},
                                                  {"object_set_mask", 2}})
            v.push_back(n);
        if (!version2) v.push_back({"object_set_depth", 2});
        for (NameCount n : std::vector<NameCount>{{"object_set_solid", 2},
                                                  {"object_set_visible", 2},
                                                  {"object_set_persistent", 2},
                                                  {"object_set_collisions", 2},
                                                  {"object_set_parent", 2},
                                                  {"object_add", 0},
                                                  {"object_delete", 1},
                                                  {"object_event_clear", 3},
                                                  {"object_event_add", 4}})
            v.push_back(n);
        return v;
    };
    for (bool version2 : {false, true}) {
        Header_StateForLoad().format2 = version2;
        EXPECT_EQ(RegisteredAlone(InitScriptResourceFunctions), scripts) << version2;
        EXPECT_EQ(RegisteredAlone(InitTimelineResourceFunctions), timelines) << version2;
        EXPECT_EQ(RegisteredAlone(InitObjectResourceFunctions), objects(version2)) << version2;
    }
    // A plain TEST has no fixture, so it restores format2 and empties the registry itself.
    Header_StateForLoad().format2 = false;
    Function_FreeAll();
}

// ---- scripts ------------------------------------------------------------------

TEST_F(ResourceBuiltinsTest, ScriptQueries) {
    // The script table has two slots, so 1 exists and 2 and -1 do not.
    EXPECT_EQ(CallNum("script_exists", {R(1)}), 1.0);
    EXPECT_EQ(CallNum("script_exists", {R(2)}), 0.0);
    EXPECT_EQ(CallNum("script_exists", {R(-1)}), 0.0);
    EXPECT_EQ(CallText("script_get_name", {R(1)}), "scr_nested");
    EXPECT_EQ(CallText("script_get_name", {R(5)}), "<undefined>");
    // Both an existing compiled script and a missing index give an empty text.
    EXPECT_EQ(CallText("script_get_text", {R(0)}), "") << "compiled scripts carry no text";
    EXPECT_EQ(CallText("script_get_text", {R(9)}), "");
}

TEST_F(ResourceBuiltinsTest, ScriptExecutePassesArgumentsAndSharesTheResult) {
    // The first argument is the script index; the remaining arguments go to the script.
    ScriptValue r = CallBuiltin("script_execute", {R(0), R(3), R(4)});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_EQ(r.str, g_SharedText.str) << "the script's string is shared, not copied";
    // The two references are g_SharedText and r.
    EXPECT_EQ(r.str->refCount, 2);
    ScriptValue_Free(&r);
    EXPECT_EQ(g_ScriptCalls, (std::vector<std::vector<double>>{{3, 4}}));

    // A string argument reaches the script and is released after the call.
    ScriptValue text = Str("arg");
    // In a borrowed call the caller keeps the argument: once the call is done, only text's own
    // reference is left.
    r = test_support::CallBuiltinBorrowed("script_execute", {R(0), text});
    EXPECT_EQ(text.str->refCount, 1);
    ScriptValue_Free(&text);
    ScriptValue_Free(&r);
}

TEST_F(ResourceBuiltinsTest, ScriptExecuteDropsArgumentsAfterTheFifteenth) {
    // Nineteen arguments follow the script index.
    std::vector<ScriptValue> args = {R(0)};
    for (int i = 1; i <= 19; ++i) args.push_back(R(i));
    ScriptValue r = CallBuiltin("script_execute", std::move(args));
    ScriptValue_Free(&r);
    ASSERT_EQ(g_ScriptCalls.size(), 1u);
    // Only the first fifteen reach the script, so the last one it records is 15.
    EXPECT_EQ(g_ScriptCalls[0].size(), 15u);
    EXPECT_EQ(g_ScriptCalls[0].back(), 15.0);
}

TEST_F(ResourceBuiltinsTest, NestedScriptExecuteKeepsTheOuterArgumentCount) {
    // The outer call runs script 1 with two arguments. It runs script 0 with 7, and its result is
    // its own argc, 2.
    EXPECT_EQ(CallNum("script_execute", {R(1), R(10), R(20)}), 2.0);
    // join:-1 comes first because the inner call runs before the nested script logs, and there is
    // no calling instance. nested:2/2 shows the outer count still in place after the inner call.
    EXPECT_EQ(g_Log, (std::vector<std::string>{"join:-1", "nested:2/2"}));
    // Only scr_join records calls, so the single entry is the inner call.
    EXPECT_EQ(g_ScriptCalls, (std::vector<std::vector<double>>{{7}}));
}

TEST_F(ResourceBuiltinsTest, ScriptExecuteOfAMissingScriptReportsAndLeavesTheResult) {
    struct Case {
        std::vector<double> args;
    };
    // The cases are a negative index, index 2 past the two-slot table, and no arguments at all.
    for (const Case& c : {Case{{-1}}, Case{{2, 5}}, Case{{}}}) {
        // Each case starts with no report, so ReportText reflects that call alone.
        Error_ResetState();
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        ScriptValue r = CallBuiltin("script_execute", std::move(args));
        EXPECT_TRUE(r.is(ValueKind::Undefined)) << c.args.size();
        EXPECT_NE(ReportText().find("Trying to execute non-existing script."), std::string::npos) << c.args.size();
    }
    EXPECT_TRUE(g_ScriptCalls.empty());
}

// Encodes both the sum and the count: 1 and 2 give 3 * 100 + 2 = 302, which shows that the
// function object itself is not passed on.
void AddArguments(ScriptValue& result, DVObjectBase*, DVObjectBase*, int argc, ScriptValue* args) {
    double sum = 0;
    for (int i = 0; i < argc; ++i) sum += args[i].real;
    result.setReal(sum * 100 + argc);
}

TEST_F(ResourceBuiltinsTest, ScriptExecuteCallsAFunctionObjectOnlyWithTheObjectModel) {
    // A native function object is wrapped by hand in an object-kind value.
    auto* ref = new CScriptRef();
    ref->native = AddArguments;
    ScriptValue f = ScriptValue::Undefined();
    f.obj = ref;
    f.setKind(ValueKind::Object);

    Header_StateForLoad().objectModel = true;
    EXPECT_EQ(CallNum("script_execute", {f, R(1), R(2)}), 302.0);

    // Without it the object is read as a script index, which names none.
    Header_StateForLoad().objectModel = false;
    // The capture hook takes whatever the failed call reports.
    Error_SetCaptureHook([](const char*) {});
    ScriptValue r = test_support::CallBuiltinBorrowed("script_execute", {f, R(1), R(2)});
    Error_SetCaptureHook(nullptr);
    EXPECT_FALSE(r.is(ValueKind::Real) && r.real == 302.0);
    ScriptValue_Free(&r);
    // The reference is released once here; f is not freed separately.
    DVObjectBase_Free(ref, true);
}

// ---- timelines ----------------------------------------------------------------

std::vector<int32_t> Times(int32_t timeline) {
    // Lists a timeline's moment times in stored order, or nothing when the timeline does not
    // exist.
    std::vector<int32_t> out;
    const CTimeLine* t = TimeLine_Get(timeline);
    for (int32_t i = 0; t && i < t->GetCount(); ++i) out.push_back(t->GetTime(i));
    return out;
}

TEST_F(ResourceBuiltinsTest, MomentsAddedToANewTimelineRunTheirScripts) {
    // A new timeline gets the next index and the name __newtimeline followed by that index, and
    // starts with no moments.
    const int32_t t = static_cast<int32_t>(CallNum("timeline_add", {}));
    EXPECT_EQ(CallText("timeline_get_name", {R(t)}), "__newtimeline" + std::to_string(t));
    EXPECT_EQ(CallNum("timeline_max_moment", {R(t)}), 0.0);
    EXPECT_EQ(CallNum("timeline_size", {R(t)}), 0.0);

    // Moments added out of order are stored sorted by time.
    for (double step : {10.0, 50.0, 30.0}) CallBuiltin("timeline_moment_add_script", {R(t), R(step), R(0)});
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30, 50}));
    // Again at 30 with another script: the moment keeps its action.
    CallBuiltin("timeline_moment_add_script", {R(t), R(30), R(1)});
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 30, 50}));
    // Index 1 is the moment at 30, and it still holds script 0.
    EXPECT_EQ(TimeLine_Get(t)->GetEvent(1), TimeLineAction_FromScript(0));
    EXPECT_EQ(CallNum("timeline_size", {R(t)}), 3.0);
    EXPECT_EQ(CallNum("timeline_max_moment", {R(t)}), 50.0);

    CInstance* inst = Make(AddObject(0)->index);
    // Running moment 1 calls script 0 with inst as self, so the log shows that instance's id.
    TimeLine_PerformMoment(inst, inst, t, 1);
    EXPECT_EQ(g_Log, std::vector<std::string>{"join:" + std::to_string(inst->id)});

    CallBuiltin("timeline_moment_clear", {R(t), R(30)});
    // No moment exists at 31, so clearing it changes nothing.
    CallBuiltin("timeline_moment_clear", {R(t), R(31)});
    EXPECT_EQ(Times(t), (std::vector<int32_t>{10, 50}));
    CallBuiltin("timeline_clear", {R(t)});
    EXPECT_EQ(CallNum("timeline_size", {R(t)}), 0.0);
}

TEST_F(ResourceBuiltinsTest, MissingTimelines) {
    EXPECT_EQ(CallNum("timeline_exists", {R(0)}), 0.0);
    EXPECT_EQ(CallText("timeline_name", {R(0)}), "<undefined>");
    // A missing timeline answers -1 for size and for max moment.
    EXPECT_EQ(CallNum("timeline_size", {R(4)}), -1.0);
    EXPECT_EQ(CallNum("timeline_max_moment", {R(-1)}), -1.0);
    // Adding to or clearing a missing timeline creates none.
    CallBuiltin("timeline_moment_add_script", {R(4), R(1), R(0)});
    CallBuiltin("timeline_clear", {R(4)});
    EXPECT_EQ(TimeLine_Count(), 0);

    EXPECT_EQ(CallNum("timeline_delete", {R(3)}), 0.0);
    EXPECT_NE(ReportText().find("Trying to delete non-existing timeline."), std::string::npos);

    const double a = CallNum("timeline_add", {});
    const double b = CallNum("timeline_add", {});
    EXPECT_EQ(CallNum("timeline_delete", {R(a)}), 1.0);
    EXPECT_EQ(CallNum("timeline_exists", {R(a)}), 0.0);
    // The deleted timeline's index is not taken over by the remaining one.
    EXPECT_EQ(CallNum("timeline_exists", {R(b)}), 1.0) << "the other timelines keep their indices";
    EXPECT_EQ(CallText("timeline_name", {R(b)}), "__newtimeline" + std::to_string(int(b)));
}

// ---- objects ------------------------------------------------------------------

TEST_F(ResourceBuiltinsTest, ObjectPropertiesReadAndWritten) {
    // Visible is not among these flags, so object_get_visible reads 0 for object 0.
    CObject* o = AddObject(0);
    o->spriteIndex = 4;
    o->maskIndex = 6;
    o->depth = -10;
    o->usesPhysics = true;
    o->flags = ObjectFlag::Solid | ObjectFlag::Persistent;
    AddObject(1, 0);
    Prepare();

    struct Case {
        const char* name;
        double present;  // object 0
        double missing;  // object 9
    };
    // Each query is asked of object 0 and of object 9, which does not exist; a missing object
    // gives -1 for index-like queries and 0 for yes/no ones.
    const Case queries[] = {
        {"object_exists", 1, 0},         {"object_get_sprite", 4, -1},   {"object_get_mask", 6, -1},
        {"object_get_parent", -1, -1},   {"object_get_depth", -10, -1},  {"object_get_solid", 1, 0},
        {"object_get_visible", 0, 0},    {"object_get_persistent", 1, 0}, {"object_get_physics", 1, 0},
    };
    for (const Case& c : queries) {
        EXPECT_EQ(CallNum(c.name, {R(0)}), c.present) << c.name;
        EXPECT_EQ(CallNum(c.name, {R(9)}), c.missing) << c.name;
    }
    EXPECT_EQ(CallNum("object_get_parent", {R(1)}), 0.0);
    EXPECT_EQ(CallText("object_get_name", {R(1)}), "obj1");
    EXPECT_EQ(CallText("object_name", {R(9)}), "<undefined>");

    CallBuiltin("object_set_sprite", {R(0), R(12)});
    CallBuiltin("object_set_mask", {R(0), R(13)});
    CallBuiltin("object_set_depth", {R(0), R(7)});
    // A 0 turns solid off and a 1 turns visible on.
    CallBuiltin("object_set_solid", {R(0), R(0)});
    CallBuiltin("object_set_visible", {R(0), R(1)});
    CallBuiltin("object_set_persistent", {R(0), R(0.4)});
    CallBuiltin("object_set_collisions", {R(0), R(0)});
    EXPECT_EQ(o->spriteIndex, 12);
    EXPECT_EQ(o->maskIndex, 13);
    EXPECT_EQ(o->depth, 7);
    // Only these four bits are compared, so other flag bits do not affect the check.
    constexpr uint32_t kScriptBits =
        ObjectFlag::Solid | ObjectFlag::Visible | ObjectFlag::Persistent | ObjectFlag::CollisionsEnabled;
    EXPECT_EQ(o->flags & kScriptBits, ObjectFlag::Visible) << "solid, persistent (0.4 is false) and collisions cleared";
    CallBuiltin("object_set_collisions", {R(0), R(1)});
    EXPECT_TRUE(o->flags & ObjectFlag::CollisionsEnabled);
    // Changes to a missing object do nothing.
    CallBuiltin("object_set_sprite", {R(9), R(1)});
    CallBuiltin("object_set_solid", {R(-3), R(1)});
    EXPECT_FALSE(Object_Exists(9));
}

TEST_F(ResourceBuiltinsTest, ObjectIsAncestorWalksTheParentsAbove) {
    // 0 <- 1 <- 2; 3 is its own parent.
    AddObject(0);
    // Only strict ancestors count, so an object is not its own ancestor; object 3, which is its
    // own parent, answers 1.
    AddObject(1, 0);
    AddObject(2, 1);
    AddObject(3, 3);
    Prepare();
    struct Case {
        int32_t object, ancestor;
        double answer;
    };
    // A missing object or a negative or missing ancestor gives 0.
    const Case cases[] = {
        {2, 1, 1}, {2, 0, 1}, {1, 2, 0}, {0, 0, 0}, {2, 2, 0}, {3, 3, 1},
        {9, 0, 0}, {0, -1, 0}, {2, -1, 0}, {2, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CallNum("object_is_ancestor", {R(c.object), R(c.ancestor)}), c.answer)
            << c.object << " " << c.ancestor;
}

TEST_F(ResourceBuiltinsTest, ANewParentChangesTheInheritedHandlersAndTheInstanceLists) {
    // 0 and 1 are roots with their own step handlers; 2 (child of 0) has a
    // child 3; 2 and 3 inherit step from 0.
    CObject* a = AddObject(0, -1, {{EventType::Step, 0}});
    // Object 1 has an alarm handler that object 0 lacks, so it shows which chain the descendants
    // end up inheriting from.
    CObject* b = AddObject(1, -1, {{EventType::Step, 0}, {EventType::Alarm, 1}});
    CObject* child = AddObject(2, 0);
    CObject* grandchild = AddObject(3, 2);
    Prepare();
    CInstance* ci = Make(2);
    CInstance* gi = Make(3);
    // The count covers the instances of a and of its descendants: ci and gi.
    EXPECT_EQ(a->withChildren.count, 2);
    EXPECT_EQ(child->FindEvent(EventType::Step, 0), a->FindEvent(EventType::Step, 0));

    CallBuiltin("object_set_parent", {R(2), R(1)});
    EXPECT_EQ(CallNum("object_get_parent", {R(2)}), 1.0);
    EXPECT_EQ(child->parent, b);
    EXPECT_EQ(child->FindEvent(EventType::Step, 0), b->FindEvent(EventType::Step, 0));
    EXPECT_EQ(grandchild->FindEvent(EventType::Alarm, 1), b->FindEvent(EventType::Alarm, 1))
        << "the descendants take the new chain's handlers too";
    // Both instances move from a's with-children list to b's, and child's own list holds both.
    EXPECT_EQ(a->withChildren.count, 0);
    EXPECT_EQ(b->withChildren.count, 2);
    EXPECT_EQ(child->withChildren.count, 2);
    // The event lists are rebuilt, so Alarm 1 now includes 2 and 3.
    EXPECT_EQ(Object_EventList(EventType::Alarm, 1), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(Object_EventList(EventType::Step, 0), (std::vector<int32_t>{0, 1, 2, 3}));

    // No parent: the handlers of the chain go.
    CallBuiltin("object_set_parent", {R(2), R(-1)});
    // Parent -1 removes the link; the descendants lose every inherited handler, and both instances
    // stay bound to their own objects.
    EXPECT_EQ(CallNum("object_get_parent", {R(2)}), -1.0);
    EXPECT_EQ(child->FindEvent(EventType::Step, 0), nullptr);
    EXPECT_EQ(grandchild->FindEvent(EventType::Alarm, 1), nullptr);
    EXPECT_EQ(b->withChildren.count, 0);
    EXPECT_EQ(Object_EventList(EventType::Step, 0), (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(ci->object, child);
    EXPECT_EQ(gi->object, grandchild);
}

TEST_F(ResourceBuiltinsTest, AParentThatWouldCloseACycleOrIsMissingChangesNothing) {
    // The chain is 0 <- 1 <- 2, and only 0 owns a Step handler.
    AddObject(0, -1, {{EventType::Step, 0}});
    AddObject(1, 0);
    AddObject(2, 1);
    Prepare();
    struct Case {
        int32_t object, parent;
        const char* report;  // null: no report
    };
    // Making an object its own parent, as in 1 -> 1, and naming a missing object, as in 9 -> 0,
    // are both expected to change nothing and report nothing.
    const Case cases[] = {
        {0, 2, "Creating a cycle in the parent relation."},
        {0, 1, "Creating a cycle in the parent relation."},
        {1, 8, "Setting a non-existing parent."},
        {1, 1, nullptr},
        {9, 0, nullptr},
    };
    for (const Case& c : cases) {
        // The report is cleared per case, so an empty ReportText proves this call reported
        // nothing.
        Error_ResetState();
        CallBuiltin("object_set_parent", {R(c.object), R(c.parent)});
        if (c.report) {
            EXPECT_NE(ReportText().find(c.report), std::string::npos) << c.object << "->" << c.parent;
        } else {
            EXPECT_EQ(ReportText(), "") << c.object << "->" << c.parent;
        }
        // After every case the parent links are unchanged, and 2 still inherits Step from 0.
        EXPECT_EQ(Object_Lookup(0)->parentIndex, -1);
        EXPECT_EQ(Object_Lookup(1)->parentIndex, 0);
        EXPECT_EQ(Object_Lookup(2)->parentIndex, 1);
        EXPECT_NE(Object_Lookup(2)->FindEvent(EventType::Step, 0), nullptr);
    }
}

TEST_F(ResourceBuiltinsTest, ObjectsAddedAndDeleted) {
    AddObject(0);
    AddObject(1, 0, {{EventType::Step, 0}});
    Prepare();
    // Two objects exist, so the new one takes index 2, a default name and no parent.
    const double added = CallNum("object_add", {});
    EXPECT_EQ(added, 2.0);
    EXPECT_EQ(CallText("object_get_name", {R(added)}), "__newobject2");
    EXPECT_EQ(CallNum("object_exists", {R(added)}), 1.0);
    EXPECT_EQ(CallNum("object_get_parent", {R(added)}), -1.0);

    // The first delete succeeds; a second delete of the same index answers 0 and reports the
    // missing object.
    EXPECT_EQ(CallNum("object_delete", {R(added)}), 1.0);
    EXPECT_EQ(CallNum("object_exists", {R(added)}), 0.0);
    EXPECT_EQ(CallNum("object_delete", {R(added)}), 0.0);
    EXPECT_NE(ReportText().find("Trying to delete non-existing object."), std::string::npos);
}

TEST_F(ResourceBuiltinsTest, ObjectEventClearKeepsTheHandler) {
    // Object 1 owns Alarm 2 and inherits Step 0 from 0.
    CObject* parent = AddObject(0, -1, {{EventType::Step, 0}});
    CObject* child = AddObject(1, 0, {{EventType::Alarm, 2}});
    Prepare();
    CEvent* own = child->FindEvent(EventType::Alarm, 2);
    // Clearing keeps the handler entry and its code.
    CallBuiltin("object_event_clear", {R(1), R(EventType::Alarm), R(2)});
    CallBuiltin("object_event_clear", {R(1), R(EventType::Step), R(0)});  // inherited: not its own
    // With these arguments the add leaves no Step 1 handler on the child.
    CallBuiltin("object_event_add", {R(1), R(EventType::Step), R(1), R(0)});
    EXPECT_EQ(child->FindEvent(EventType::Alarm, 2), own);
    ASSERT_NE(own->code, nullptr);
    EXPECT_EQ(child->FindEvent(EventType::Step, 0), parent->FindEvent(EventType::Step, 0));
    EXPECT_EQ(child->FindEvent(EventType::Step, 1), nullptr);
    // After the clear, object 1 is still listed for Alarm 2.
    EXPECT_EQ(Object_EventList(EventType::Alarm, 2), std::vector<int32_t>{1});
}

}  // namespace

}  // namespace instance_resource_builtins_test
