// The frame of compiled game code: variables of self, other and the globals,
// target access with the no-instance rules, with-blocks, arguments, script
// and builtin calls, the call observer and the call-stack records.
#include <string>
#include <vector>

#include "engine/instance/instance.h"
#include "engine/runner/game_step.h"
#include "engine/script/gc.h"
#include "engine/script/stack_trace.h"
#include "tests/gs/gs_fixture.h"
#include "tests/script/value_test_support.h"

namespace gs_frame_test {

using gs::Val;
using gs_test::EventFrame;
using gs_test::GsTest;
using valuetest::ErrorCapture;

namespace {

constexpr int32_t kObjA = 0;
constexpr int32_t kObjFail = 2;

bool StartsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }

}  // namespace

TEST_F(GsTest, OwnOtherAndGlobalVariablesAreSeparateCells) {
    Start();
    CInstance* a = Inst(100001);
    CInstance* b = Inst(100003);
    EventFrame e(a, b);
    gs::Frame& F = e.F;
    F.me(v::score) = 5;
    F.oth(v::score) = 6;
    F.g(v::score) = 7;
    EXPECT_EQ(F.me(v::score), 5);
    EXPECT_EQ(F.oth(v::score), 6);
    EXPECT_EQ(F.g(v::score), 7);
    // Seen from b, and from code running on the global object.
    EventFrame fromB(b, a);
    EXPECT_EQ(fromB.F.me(v::score), 6);
    EXPECT_EQ(fromB.F.oth(v::score), 5);
    EventFrame global(GC_GetGlobalObject(), GC_GetGlobalObject());
    EXPECT_EQ(global.F.me(v::score), 7);

    F.me(v::score) += 10;
    ++F.me(v::score);
    F.me(v::score) *= 2;
    EXPECT_EQ(F.me(v::score), 32);
    F.me(v::rand) = F.oth(v::score);  // value assignment, not a rebinding of the reference
    EXPECT_EQ(F.me(v::rand), 6);
    EXPECT_EQ(F.oth(v::score), 6);
}

// Built-in variables run their getters and setters on every access.
TEST_F(GsTest, BuiltinVariablesGoThroughTheEnginesSetters) {
    Start();
    ErrorCapture errors;
    CInstance* a = Inst(100001);
    EventFrame e(a, a);
    gs::Frame& F = e.F;
    F.me(bv::x) = 10.1;
    EXPECT_EQ(a->x, 10.1f);
    EXPECT_EQ(F.me(bv::x).get().raw()->real, static_cast<double>(10.1f));  // the float widened
    F.me(bv::x) += 0.1;  // added in double precision, stored as float
    EXPECT_EQ(a->x, static_cast<float>(static_cast<double>(10.1f) + 0.1));
    F.me(bv::alarm, 2) = 30;
    EXPECT_EQ(a->alarms[2], 30);
    EXPECT_EQ(F.me(bv::alarm, 2), 30);
    F.me(bv::image_alpha) = 0.25;
    EXPECT_EQ(a->imageAlpha, 0.25f);
    F.me(bv::id) = 5;  // read-only: compiled code ignores the refusal
    EXPECT_EQ(a->id, 100001);
    EXPECT_EQ(F.me(bv::room_width), 640);
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});

    // Code on the global object has no instance built-ins; the global ones work.
    EventFrame global(GC_GetGlobalObject(), GC_GetGlobalObject());
    EXPECT_EQ(global.F.me(bv::room_width), 640);
    EXPECT_TRUE(global.F.me(bv::x).get().raw()->is(ValueKind::Undefined));
    ASSERT_EQ(errors.messages().size(), 1u);
    EXPECT_TRUE(StartsWith(errors.messages()[0], "Variable Get -1 (")) << errors.messages()[0];
}

// Elements of a game variable's array: reads through the engine's index
// routine, writes through its copy-on-write element access.
TEST_F(GsTest, ArrayElementsOfVariables) {
    Start();
    ErrorCapture errors;
    CInstance* a = Inst(100001);
    EventFrame e(a, a);
    gs::Frame& F = e.F;
    F.me(v::list).at(2) = 7;
    EXPECT_EQ(F.me(v::list)[2], 7);
    EXPECT_EQ(F.me(v::list)[0], 0);
    F.me(v::list).at(2) += 1;
    EXPECT_EQ(F.me(v::list).at(2), 8);
    F.me(v::list).at(1, 4) = "x";
    EXPECT_STREQ(F.me(v::list)(1, 4).text(), "x");

    // A copy taken from another holder is copied before a write through it.
    Val copy = F.me(v::list);
    copy.at(0) = 99;
    EXPECT_EQ(F.me(v::list)[0], 0);
    // The variable's cell owns the block: its writes change it in place.
    Val shared = F.me(v::list);
    F.me(v::list).at(0) = 5;
    EXPECT_EQ(shared[0], 5);

    EXPECT_EQ(errors.messages(), std::vector<std::string>{});
    EXPECT_TRUE(F.me(v::list)[9].raw()->is(ValueKind::Undefined));
    F.me(v::list).at(-1) = 3;
    ASSERT_EQ(errors.messages().size(), 2u);
    EXPECT_EQ(errors.messages()[0], "second index out of bounds request 0,9 maximum size is 2");
    EXPECT_TRUE(StartsWith(errors.messages()[1], "Variable Index [0,-1] out of range")) << errors.messages()[1];

    F.g(v::list).at(1) = 4;
    EXPECT_EQ(F.g(v::list)[1], 4);
    EXPECT_EQ(F.me(v::list)[1], 0);
}

// target.variable: game variables read 0 and write nothing without an
// instance; built-in variables are the engine's error.
TEST_F(GsTest, TargetAccessFollowsTheKindOfVariable) {
    Start();
    ErrorCapture errors;
    CInstance* a1 = Inst(100001);
    CInstance* a2 = Inst(100002);
    CInstance* b = Inst(100003);
    EventFrame e(a1, b);
    gs::Frame& F = e.F;
    EventFrame e2(a2, a2);
    EventFrame eb(b, b);

    F.on(kObjA).set(v::rand, 4);  // every instance of the object
    EXPECT_EQ(e2.F.me(v::rand), 4);
    EXPECT_EQ(F.me(v::rand), 4);
    F.on(100003).set(v::rand, 9);
    EXPECT_EQ(eb.F.me(v::rand), 9);
    EXPECT_EQ(F.on(Val(100003)).get(v::rand), 9);  // an instance id held in a value
    EXPECT_EQ(F.on(kObjA).get(v::rand), 4);
    EXPECT_EQ(F.on(gs::self).get(v::rand), 4);
    EXPECT_EQ(F.on(gs::other).get(v::rand), 9);
    F.on(gs::other).set(v::rand, 8);
    EXPECT_EQ(eb.F.me(v::rand), 8);
    F.on(kObjA).set(v::list, 1, 6);
    EXPECT_EQ(F.on(100002).get(v::list, 1), 6);

    struct NoInstance {
        const char* what;
        gs::Target target;
    };
    const NoInstance none[] = {{"noone", gs::noone}, {"object without instances", kObjFail}, {"missing id", 199999}};
    for (const NoInstance& n : none) {
        EXPECT_EQ(F.on(n.target).get(v::rand), 0) << n.what;
        EXPECT_EQ(F.on(n.target).get(v::list, 3), 0) << n.what;
        F.on(n.target).set(v::rand, 1);
    }
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});
    EXPECT_EQ(F.me(v::rand), 4);

    // Built-in variables through a target.
    EXPECT_EQ(F.on(100003).get(bv::ystart), 60);
    F.on(kObjA).set(bv::visible, 0);
    EXPECT_FALSE(a1->flags & InstanceFlag::Visible);
    EXPECT_FALSE(a2->flags & InstanceFlag::Visible);
    EXPECT_TRUE(b->flags & InstanceFlag::Visible);
    F.on(100002).set(bv::alarm, 3, 12);
    EXPECT_EQ(a2->alarms[3], 12);
    EXPECT_EQ(F.on(100002).get(bv::alarm, 3), 12);
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});

    F.on(gs::noone).get(bv::ystart);
    F.on(kObjFail).set(bv::visible, 1);
    F.on(199999).set(bv::visible, 1);
    EXPECT_EQ(errors.messages(),
              (std::vector<std::string>{"Unable to find any instance for object index '-4' name '<undefined>'",
                                        "Unable to find any instance for object index '2' name 'obj_fail'",
                                        "Unable to find any instance for object index '199999'"}));
}

TEST_F(GsTest, WithBlocksVisitTheTargetAndAlwaysRestoreSelfAndOther) {
    Start();
    CInstance* a1 = Inst(100001);
    CInstance* b = Inst(100003);
    EventFrame e(b, a1);
    gs::Frame& F = e.F;

    struct Case {
        const char* what;
        gs::Target target;
        std::vector<int32_t> visits;
    };
    // The engine's order: the instances collected last run first.
    const Case cases[] = {
        {"object", kObjA, {100002, 100001}},
        {"instance id", 100001, {100001}},
        {"self", gs::self, {100003}},
        {"other", gs::other, {100001}},
        {"all", gs::all, {100003, 100002, 100001}},
        {"noone", gs::noone, {}},
        {"object without instances", kObjFail, {}},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> visits;
        for (auto _ : F.with(c.target)) {
            visits.push_back(Instance_FromObject(F.Self())->id);
            // The old self is other while the body runs.
            EXPECT_EQ(F.Other(), static_cast<DVObjectBase*>(b)) << c.what;
        }
        EXPECT_EQ(visits, c.visits) << c.what;
        EXPECT_EQ(e.self, b) << c.what;
        EXPECT_EQ(e.other, a1) << c.what;
    }

    // Leaving by break.
    int passes = 0;
    for (auto _ : F.with(gs::all)) {
        ++passes;
        F.me(v::score) = 1;
        break;
    }
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(e.self, b);
    EXPECT_EQ(e.other, a1);

    // Leaving by return from the function that runs the block.
    auto firstOfAll = [](gs::Frame& frame) -> int32_t {
        for (auto _ : frame.with(gs::all)) return Instance_FromObject(frame.Self())->id;
        return -1;
    };
    EXPECT_EQ(firstOfAll(F), 100003);
    EXPECT_EQ(e.self, b);
    EXPECT_EQ(e.other, a1);

    // Nested: the inner block's other is the outer block's self.
    std::vector<std::string> pairs;
    for (auto _ : F.with(kObjA)) {
        for (auto pass : F.with(100003)) {
            pairs.push_back(std::to_string(Instance_FromObject(F.Self())->id) + "<" +
                            std::to_string(Instance_FromObject(F.Other())->id));
            F.oth(v::score) = F.me(bv::id);
        }
    }
    EXPECT_EQ(pairs, (std::vector<std::string>{"100003<100002", "100003<100001"}));
    EXPECT_EQ(e.self, b);
    EXPECT_EQ(EventFrame(a1, a1).F.me(v::score), 100003);
}

TEST_F(GsTest, ScriptsArgumentsAndResults) {
    Start();
    ErrorCapture errors;
    EventFrame e(Inst(100001), Inst(100003));
    gs::Frame& F = e.F;
    EXPECT_EQ(F.script(krl_Script_gs_sum_args, 2, 3), 5);
    EXPECT_STREQ(F.script(krl_Script_gs_sum_args, "a", "b").text(), "ab");

    // An array literal made by a script belongs to the value that receives it.
    Val pair = F.script(krl_Script_gs_pair, 1, "x");
    ASSERT_TRUE(pair.raw()->is(ValueKind::Array));
    EXPECT_EQ(pair[0], 1);
    EXPECT_STREQ(pair[1].text(), "x");
    Val other = pair;
    other.at(0) = 5;
    EXPECT_EQ(pair[0], 1);
    EXPECT_EQ(errors.messages(), std::vector<std::string>{});

    // A missing argument: the message, then undefined.
    F.script(krl_Script_gs_missing_argument, 1);
    ASSERT_FALSE(errors.messages().empty());
    EXPECT_EQ(errors.messages()[0], "referencing argument index out of range 2");

    // The script form starts with the real 0 in its result (releasing what it held).
    ScriptValue result;
    ScriptValue_MakeString(&result, "old");
    DVObjectBase* self = Inst(100001);
    DVObjectBase* otherObject = self;
    ScriptValue one = ScriptValue::Real(1);
    ScriptValue* args[1] = {&one};
    errors.clear();
    {
        gs::Frame script("krl_test_script", __LINE__, self, otherObject, &result, 1, args);
        EXPECT_TRUE(result.is(ValueKind::Real));
        EXPECT_EQ(result.real, 0.0);
        EXPECT_EQ(script.argc(), 1);
        EXPECT_EQ(script.arg(0), 1);
        EXPECT_TRUE(script.arg(1).raw()->is(ValueKind::Undefined));
        EXPECT_TRUE(script.arg(-1).raw()->is(ValueKind::Undefined));
        script.ret("done");
    }
    EXPECT_STREQ(ScriptValue_Text(&result), "done");
    ScriptValue_Free(&result);
    EXPECT_EQ(errors.messages(), (std::vector<std::string>{"referencing argument index out of range 1",
                                                           "referencing argument index out of range -1"}));
}

namespace {

struct Recorder : gs::CallObserver {
    std::vector<std::string> calls;
    void OnBuiltinCall(const char* name, int32_t argc, const ScriptValue* const* args) override {
        std::string line = name;
        for (int32_t i = 0; i < argc; ++i) line += " " + valuetest::TextOf(args[i]);
        calls.push_back(line);
    }
};

}  // namespace

TEST_F(GsTest, CallObserverSeesBuiltinCallsByIndexAndDirect) {
    Start();
    EventFrame e(Inst(100001), Inst(100001));
    gs::Frame& F = e.F;
    Recorder recorder;
    gs::SetCallObserver(&recorder);
    EXPECT_STREQ(F.call(bi::string, 12).text(), "12");
    gs::draw_set_colour(F, k::c_red);
    gs::draw_rectangle(F, 1, 2, 3, 4, 0);
    EXPECT_EQ(gs::min(F, 4, 2, 9), 2);
    F.script(krl_Script_gs_pair, 1, 2);  // a script is no builtin; its builtin is
    gs::SetCallObserver(nullptr);
    F.call(bi::string, 13);
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"string 12", "draw_set_colour 255", "draw_rectangle 1 2 3 4 0",
                                                        "min 4 2 9", "@@NewKRLArray@@ 1 2"}));
}

// Every compiled function is on the call stack while it runs, with the line
// of its last helper call; an error report lists them innermost first.
TEST_F(GsTest, ErrorReportsNameTheFunctionsAndTheirLines) {
    gamepack::GameDescription g = gs_test::SmallGame();
    g.rooms[0].instances.push_back(gs_test::Place(kObjFail, 100004));
    Start(g);
    static std::vector<int> exits;
    exits.clear();
    Error_SetExitHook([](int status) { exits.push_back(status); });
    EXPECT_EQ(g_StackTraceHead, nullptr);
    DoAStep();
    EXPECT_EQ(g_StackTraceHead, nullptr);
    ASSERT_FALSE(exits.empty());
    EXPECT_EQ(exits[0], 1);
    ASSERT_NE(Error_State().lastText, nullptr);
    const std::string report = Error_State().lastText->text;
    const std::string expected = "referencing argument index out of range 2\n";
    EXPECT_NE(report.find(expected), std::string::npos) << report;
    const std::string stack = "called from - krl_Script_gs_missing_argument (line " +
                              std::to_string(kFixtureMissingArgumentLine) + ")\ncalled from - krl_Object_obj_fail_Step_0 (line " +
                              std::to_string(kFixtureFailCallLine) + ")\n";
    EXPECT_NE(report.find(stack), std::string::npos) << report;
}

}  // namespace gs_frame_test
