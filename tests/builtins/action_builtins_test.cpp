/*
 * Tests the action builtins by finding each by its registered name and calling it on one test
 * instance, then reading back the instance, the builtin globals, the error report or the pending
 * vertex batch. The ActionTest fixture resets the engine, registers the actions when the registry
 * lacks them, points the console at a capture, rebuilds the builtin variables, clears the error
 * state and the relative flag, and places a fresh instance at (100, 50). Most tests go through
 * Call or CallReal, which pass that instance as self and other and release the arguments
 * afterwards. Relative cases add to that position, so (5, 6) becomes (105, 56).
 */
#include "engine/builtins/action_builtins.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "engine/draw/circle_table.h"
#include "engine/foundation/random.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/instance/instance.h"
#include "engine/instance/instance_commands.h"
#include "engine/runner/builtin_variable_table.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/builtin_variables.h"
#include "engine/script/current_event.h"
#include "engine/script/runtime_error.h"
#include "engine/script/script_value.h"
#include "tests/builtin_by_name.h"
#include "tests/builtin_call_support.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace builtins_action_builtins_test {

namespace {

// Wraps a double as a Real script value to keep argument lists short.
ScriptValue R(double d) { return ScriptValue::Real(d); }

// A fixture that runs each action against one instance whose state the tests set and inspect
// directly.
class ActionTest : public EngineTest {
public:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        // Only action_move is looked up, as a sample. When it is missing, the whole action set is
        // registered, so a registry that already holds the actions is not filled twice.
        int32_t id = -1;
        if (!Function_Find("action_move", &id)) InitActionFunctions();
    }
    // The base SetUp runs first, so the registry reset it performs comes before registration. The
    // builtin variables are rebuilt so that score, lives and health exist for Global and
    // SetGlobal, and the error state is cleared so that LastReport starts out empty.
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        // The previous console is kept and MainConsole is pointed at the capture, so anything the
        // actions print stays in the test. TearDown restores it.
        saved_ = MainConsole;
        MainConsole = &console_;
        Variable_Init();
        BuiltinVariables_RegisterAll();
        Error_ResetState();
        CurrentEvent.relative = 0;
        // Id 100001 at (100, 50). Every relative expectation below adds this position.
        self_ = new CInstance(100001, -1, false, 100.0f, 50.0f);
    }
    // The instance is deleted and the relative flag cleared before the base teardown, and the
    // console is restored last.
    void TearDown() override {
        delete self_;
        CurrentEvent.relative = 0;
        EngineTest::TearDown();
        MainConsole = saved_;
    }
    // Calls the action on self_ with the arguments (released afterwards).
    ScriptValue Call(const char* name, std::vector<ScriptValue> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        ScriptValue result = ScriptValue::Undefined();
        // self_ is passed as both self and other. A null pointer replaces the data of an empty
        // argument list.
        fn(result, self_, self_, static_cast<int>(args.size()), args.empty() ? nullptr : args.data());
        // The arguments are freed here, after the call. The result is left for the caller to free.
        for (ScriptValue& a : args) ScriptValue_Free(&a);
        return result;
    }
    // A result that is not a Real gives NaN, and NaN fails any EXPECT_EQ against a number. The
    // result is freed before returning.
    double CallReal(const char* name, std::vector<ScriptValue> args = {}) {
        ScriptValue r = Call(name, std::move(args));
        const double d = r.is(ValueKind::Real) ? r.real : std::nan("");
        ScriptValue_Free(&r);
        return d;
    }
    // Reads a builtin variable through its getter, with no instance and index 0. It gives NaN when
    // the name is unknown or the getter refuses.
    static double Global(const char* name) {
        ScriptValue v = ScriptValue::Undefined();
        const BuiltinVariableEntry* e = Variable_GetBuiltin(Variable_FindBuiltin(name));
        if (e == nullptr || !e->getter(nullptr, 0, &v)) return std::nan("");
        return v.real;
    }
    // Writes a builtin variable through its setter, with no instance and index 0.
    static void SetGlobal(const char* name, double value) {
        const ScriptValue v = ScriptValue::Real(value);
        Variable_GetBuiltin(Variable_FindBuiltin(name))->setter(nullptr, 0, &v);
    }

    // The instance every action in the fixture runs on. Tests may replace it, and TearDown deletes
    // whichever one is current.
    CInstance* self_ = nullptr;
    // Receives the console output while a test runs.
    test_support::CaptureConsole console_;
    // The console that was active before SetUp, put back in TearDown.
    tagIConsole* saved_ = nullptr;
};

TEST_F(ActionTest, EveryActionNameIsRegisteredWithItsArgumentCount) {
    const std::pair<const char*, int32_t> sample[] = {
        {"action_set_relative", 1}, {"action_move", 2},          {"action_create_object_random", 6},
        {"action_highscore_show", 11}, {"action_execute_script", 6}, {"action_partemit_burst", 3},
        {"action_sprite_colour", 2}, {"action_highscore", 0},       {"action_draw_font_old", 6},
    };
    for (const auto& s : sample) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(s.first, &id)) << s.first;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        // Starts at -99, so an entry that leaves the count unwritten fails the comparison instead
        // of matching.
        int32_t argc = -99;
        Function_GetEntry(id, &entry, &fn, &argc);
        EXPECT_EQ(argc, s.second) << s.first;
    }
    // Every one of the 136 names; several share a function.
    const char* const all[] = {
        "action_set_relative", "action_move", "action_set_motion", "action_set_hspeed", "action_set_vspeed",
        "action_set_gravity", "action_set_friction", "action_move_point", "action_move_to", "action_move_start",
        "action_move_random", "action_snap", "action_wrap", "action_reverse_xdir", "action_reverse_ydir",
        "action_move_contact", "action_bounce", "action_path", "action_path_end", "action_path_position",
        "action_path_speed", "action_linear_step", "action_potential_step", "action_kill_object",
        "action_create_object", "action_create_object_motion", "action_create_object_random",
        "action_change_object", "action_kill_position", "action_set_sprite", "action_sprite_set",
        "action_sprite_transform", "action_sprite_color", "action_sprite_colour", "action_sound",
        "action_end_sound", "action_if_sound", "action_another_room", "action_current_room",
        "action_previous_room", "action_next_room", "action_if_previous_room", "action_if_next_room",
        "action_set_alarm", "action_sleep", "action_set_timeline", "action_set_timeline_position",
        "action_set_timeline_speed", "action_timeline_set", "action_timeline_start", "action_timeline_pause",
        "action_timeline_stop", "action_message", "action_show_info", "action_show_video", "action_end_game",
        "action_restart_game", "action_save_game", "action_load_game", "action_replace_sprite",
        "action_replace_sound", "action_replace_background", "action_if", "action_if_empty",
        "action_if_collision", "action_if_object", "action_if_number", "action_if_question", "action_if_dice",
        "action_if_mouse", "action_if_aligned", "action_if_variable", "action_execute_script",
        "action_inherited", "action_set_score", "action_if_score", "action_draw_score", "action_highscore_show",
        "action_highscore_clear", "action_set_life", "action_if_life", "action_draw_life",
        "action_draw_life_images", "action_set_health", "action_if_health", "action_draw_health",
        "action_set_caption", "action_partsyst_create", "action_partsyst_destroy", "action_partsyst_clear",
        "action_parttype_create_old", "action_parttype_create", "action_parttype_color",
        "action_parttype_colour", "action_parttype_life", "action_parttype_speed", "action_parttype_gravity",
        "action_parttype_secondary", "action_partemit_create", "action_partemit_destroy",
        "action_partemit_burst", "action_partemit_stream", "action_cd_play", "action_cd_stop",
        "action_cd_pause", "action_cd_resume", "action_cd_present", "action_cd_playing", "action_draw_sprite",
        "action_draw_background", "action_draw_variable", "action_draw_text", "action_draw_text_transformed",
        "action_draw_rectangle", "action_draw_gradient_hor", "action_draw_gradient_vert", "action_draw_ellipse",
        "action_draw_ellipse_gradient", "action_draw_line", "action_draw_arrow", "action_color", "action_colour",
        "action_font", "action_fullscreen", "action_set_cursor", "action_webpage", "action_snapshot",
        "action_effect", "action_path_old", "action_draw_font", "action_draw_font_old", "action_fill_color",
        "action_fill_colour", "action_line_color", "action_line_colour", "action_highscore",
    };
    // A set is used so that the size check counts distinct names only.
    std::set<std::string> names;
    for (const char* n : all) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(n, &id)) << n;
        names.insert(n);
    }
    EXPECT_EQ(names.size(), 136u);  // the list above holds no name twice
}

// What the relative flag does, action by action.
TEST_F(ActionTest, TheRelativeFlagOffsetsPositionsAndAddsValues) {
    // act performs one action, and absolute and relative are checked against the instance
    // afterwards, depending on the flag.
    struct Case {
        const char* what;
        std::function<void(ActionTest&)> act;
        std::function<bool(const CInstance&)> absolute, relative;
    };
    // Each relative expectation is the start state plus the argument: hspeed 2 + 3 = 5, friction
    // 1.0 + 0.25 = 1.25, gravity direction 270 + 90 = 360, position (100, 50) + (5, 6) = (105,
    // 56). Gravity itself is 0.5 in both modes.
    const Case cases[] = {
        {"move_to", [](ActionTest& t) { t.CallReal("action_move_to", {R(5), R(6)}); },
         [](const CInstance& i) { return i.x == 5 && i.y == 6; },
         [](const CInstance& i) { return i.x == 105 && i.y == 56; }},
        {"hspeed", [](ActionTest& t) { t.CallReal("action_set_hspeed", {R(3)}); },
         [](const CInstance& i) { return i.hspeed == 3; }, [](const CInstance& i) { return i.hspeed == 5; }},
        {"gravity", [](ActionTest& t) { t.CallReal("action_set_gravity", {R(90), R(0.5)}); },
         [](const CInstance& i) { return i.gravityDirection == 90 && i.gravity == 0.5f; },
         [](const CInstance& i) { return i.gravityDirection == 360 && i.gravity == 0.5f; }},
        {"friction", [](ActionTest& t) { t.CallReal("action_set_friction", {R(0.25)}); },
         [](const CInstance& i) { return i.friction == 0.25f; },
         [](const CInstance& i) { return i.friction == 1.25f; }},
    };
    for (const Case& c : cases) {
        for (bool rel : {false, true}) {
            SCOPED_TRACE(testing::Message() << c.what << (rel ? " relative" : " absolute"));
            // A fresh instance with hspeed 2, friction 1 and gravity direction 270 gives every
            // case the same start, whatever the previous run changed.
            delete self_;
            self_ = new CInstance(100001, -1, false, 100.0f, 50.0f);
            self_->SetHSpeed(2.0f);
            self_->friction = 1.0f;
            self_->gravityDirection = 270.0f;
            CurrentEvent.relative = 0;
            // The flag is set through action_set_relative itself, and the check that follows
            // confirms it lands in CurrentEvent.relative.
            CallReal("action_set_relative", {R(rel ? 1 : 0)});
            EXPECT_EQ(CurrentEvent.relative, rel ? 1 : 0);
            c.act(*this);
            EXPECT_TRUE(rel ? c.relative(*self_) : c.absolute(*self_));
        }
    }
}

// Relative motion adds a vector: direction 90 at speed 2 adds -2 to vspeed (up is negative y) and
// leaves hspeed at 2. Absolute motion replaces it: direction 180 at speed 3 gives hspeed -3 and
// vspeed 0.
TEST_F(ActionTest, SetMotionRelativeAddsTheMotion) {
    self_->SetHSpeed(2.0f);
    CurrentEvent.relative = 1;
    CallReal("action_set_motion", {R(90), R(2)});
    EXPECT_NEAR(self_->hspeed, 2.0f, 1e-5);
    EXPECT_NEAR(self_->vspeed, -2.0f, 1e-5);
    CurrentEvent.relative = 0;
    CallReal("action_set_motion", {R(180), R(3)});
    EXPECT_NEAR(self_->hspeed, -3.0f, 1e-5);
    EXPECT_NEAR(self_->vspeed, 0.0f, 1e-5);
}

// The nine-character string selects directions on a three-by-three grid. Character 4 is the middle
// and character 8 the top-right.
TEST_F(ActionTest, MoveReadsNineDirectionsLikeAKeypad) {
    self_->SetSpeed(4.0f);
    self_->SetDirection(90.0f);
    // Only the middle: stop.
    CallReal("action_move", {test_support::Str("000010000"), R(7)});
    EXPECT_EQ(self_->speed, 0.0f);
    EXPECT_EQ(self_->direction, 0.0f);
    // Only the top-right: 45 degrees at the given speed.
    CallReal("action_move", {test_support::Str("000000001"), R(7)});
    EXPECT_NEAR(self_->direction, 45.0f, 1e-4);
    EXPECT_NEAR(self_->speed, 7.0f, 1e-4);
    // No '1' changes nothing, not even the speed.
    CallReal("action_move", {test_support::Str("000000000"), R(1)});
    EXPECT_NEAR(self_->speed, 7.0f, 1e-4);
    // An all-zero string is not an error: no report is produced.
    EXPECT_EQ(calltest::LastReport(), "");
    // Eight characters are refused.
    CallReal("action_move", {test_support::Str("00000000"), R(1)});
    // A string of the wrong length is reported, and the previous speed of 7 is kept.
    EXPECT_NE(calltest::LastReport().find("Wrong argument to action_move()."), std::string::npos);
    EXPECT_NEAR(self_->speed, 7.0f, 1e-4);
}

// Alarm 0 starts at -1, so the first relative set gives 10, not 9, and the second gives 10 + 5 =
// 15.
TEST_F(ActionTest, AlarmsAndTimelinesFollowTheirRelativeRules) {
    CurrentEvent.relative = 1;
    CallReal("action_set_alarm", {R(10), R(0)});
    EXPECT_EQ(self_->alarms[0], 10);  // an alarm at -1 is not added to
    CallReal("action_set_alarm", {R(5), R(0)});
    EXPECT_EQ(self_->alarms[0], 15);
    // Alarm index 12 is out of range, so nothing changes. The next assert shows that no timeline
    // block has been made yet.
    CallReal("action_set_alarm", {R(5), R(12)});  // no such alarm: ignored
    ASSERT_EQ(self_->pathTimeline, nullptr);
    CallReal("action_set_timeline_speed", {R(2)});
    // Setting the timeline speed creates the block on demand.
    ASSERT_NE(self_->pathTimeline, nullptr);
    EXPECT_EQ(self_->pathTimeline->timelineSpeed, 1.0f);  // -1 without a block, + 2
    CurrentEvent.relative = 0;
    // The timeline index 3 and the last argument of 1 set the running and looping flags below.
    CallReal("action_timeline_set", {R(3), R(7), R(0), R(1)});
    EXPECT_EQ(self_->pathTimeline->timelineIndex, 3);
    EXPECT_TRUE(self_->flags & InstanceFlag::TimelineRunning);
    EXPECT_TRUE(self_->flags & InstanceFlag::TimelineLoops);
    // Stopping rewinds the position to 0 as well as clearing the running flag.
    CallReal("action_timeline_stop");
    EXPECT_EQ(self_->pathTimeline->timelinePosition, 0.0f);
    EXPECT_FALSE(self_->flags & InstanceFlag::TimelineRunning);
}

// Each case pairs an action and its real arguments with the answer it must give.
TEST_F(ActionTest, TestsAnswerOneOrZero) {
    struct Case {
        const char* name;
        std::vector<double> args;
        double expected;
    };
    // For action_if_aligned the instance sits at (100, 50). Both coordinates are multiples of 25,
    // and 100 is a multiple of 50, so those cases answer 1. 50 is not a multiple of 30, so (0, 30)
    // answers 0. A grid of 0 on an axis does not fail the test.
    const Case cases[] = {
        {"action_if_dice", {1}, 1},      {"action_if_dice", {0.5}, 1},         {"action_if_aligned", {0, 0}, 1},
        {"action_if_aligned", {50, 0}, 1}, {"action_if_aligned", {0, 30}, 0},  {"action_if_aligned", {25, 25}, 1},
        {"action_if_variable", {1, 2, 1}, 1}, {"action_if_variable", {1, 2, 2}, 0},
        {"action_if_variable", {2, 2, 3}, 1}, {"action_if_variable", {2, 2, 4}, 1},
        {"action_if_variable", {2, 2, 0}, 1}, {"action_if_variable", {2, 3, 9}, 0},
        {"action_cd_present", {}, 1},      {"action_cd_playing", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        // The failure message shows the name and the first argument, or 0 when there are none.
        EXPECT_EQ(CallReal(c.name, args), c.expected) << c.name << " " << (c.args.empty() ? 0 : c.args[0]);
    }
    // action_if hands its argument back unchanged.
    ScriptValue r = Call("action_if", {test_support::Str("kept")});
    ASSERT_TRUE(r.is(ValueKind::String));
    EXPECT_STREQ(r.str->text, "kept");
    ScriptValue_Free(&r);
}

// With the score at 9, action_if_score against 10 answers 1 or 0 depending on its second argument.
TEST_F(ActionTest, ScoreLivesAndHealth) {
    SetGlobal("score", 9);
    EXPECT_EQ(CallReal("action_if_score", {R(10), R(1)}), 1.0);
    EXPECT_EQ(CallReal("action_if_score", {R(10), R(0)}), 0.0);
    // While relative, set_score adds (9 + 5 = 14) and set_health adds (3 - 5 = -2). After the flag
    // is cleared, set_life replaces the value.
    CurrentEvent.relative = 1;
    CallReal("action_set_score", {R(5)});
    EXPECT_EQ(Global("score"), 14.0);
    SetGlobal("health", 3);
    CallReal("action_set_health", {R(-5)});
    EXPECT_EQ(Global("health"), -2.0);
    CurrentEvent.relative = 0;
    SetGlobal("lives", 3);
    CallReal("action_set_life", {R(0)});
    EXPECT_EQ(Global("lives"), 0.0);
    EXPECT_EQ(CallReal("action_if_life", {R(0), R(0)}), 1.0);
}

// Each bar index gives colours at three fill levels. Indexes outside the table, such as -1 and 18,
// give all zeros, as do some indexes inside it, such as 2.
TEST_F(ActionTest, HealthBarColourTables) {
    struct Case {
        int32_t index;
        uint32_t at0, at50, at100;
    };
    const Case bars[] = {{0, 0x0000FF, 0x00FFFF, 0x00FF00}, {1, 0x000000, 0x808080, 0xFFFFFF},
                         {2, 0, 0, 0},                       {5, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF},
                         {17, 0xFFFF00, 0xFFFF00, 0xFFFF00}, {18, 0, 0, 0},
                         {-1, 0, 0, 0}};
    for (const Case& c : bars) {
        uint32_t out[3];
        Action_HealthBarColours(c.index, out);
        EXPECT_EQ(out[0], c.at0) << c.index;
        EXPECT_EQ(out[1], c.at50) << c.index;
        EXPECT_EQ(out[2], c.at100) << c.index;
    }
    // The back colour follows the same rule: 17 and -2 fall outside and give 0.
    const std::pair<int32_t, uint32_t> backs[] = {{0, 0}, {3, 0xC0C0C0}, {11, 0x0000FF}, {16, 0xFFFF00}, {17, 0}, {-2, 0}};
    for (const auto& b : backs) EXPECT_EQ(Action_HealthBackColour(b.first), b.second) << b.first;
}

TEST_F(ActionTest, ParticleSlotsOutsideTheTableAreRefused) {
    // Before any system is made the emitter slots hold 0: a burst goes to emitter 0.
    CallReal("action_partemit_burst", {R(0), R(0), R(5)});
    EXPECT_EQ(calltest::LastReport(), "");
    // Creating a system sets every type and emitter slot to -1, which the loop checks.
    CallReal("action_partsyst_create", {R(0)});
    for (int i = 0; i < kActionParticleSlots; ++i) {
        EXPECT_EQ(Action_ParticleTypeSlot(i), -1);
        EXPECT_EQ(Action_ParticleEmitterSlot(i), -1);
    }
    // Emitter slot 3 now holds -1, so a burst is refused with a report.
    CallReal("action_partemit_burst", {R(3), R(0), R(5)});
    EXPECT_NE(calltest::LastReport().find("The particle emitter must first be created."), std::string::npos);
    // Slots past either end of the table. The error state is cleared for each one, so each report
    // is checked on its own.
    for (double slot : {16.0, -1.0, 1e6}) {
        Error_ResetState();
        CallReal("action_partemit_stream", {R(slot), R(0), R(5)});
        EXPECT_NE(calltest::LastReport().find("The particle emitter must first be created."), std::string::npos)
            << slot;
        // Types and emitters named by such slots are left alone.
        CallReal("action_parttype_life", {R(slot), R(1), R(2)});
        CallReal("action_partemit_create", {R(slot), R(0), R(0), R(1), R(0), R(1)});
        CallReal("action_partemit_destroy", {R(slot)});
        // Asking for an out-of-table slot answers -1, the same as an empty one.
        EXPECT_EQ(Action_ParticleTypeSlot(static_cast<int32_t>(slot)), -1);
    }
    // Destroying the system sets its handle back to -1.
    CallReal("action_partsyst_destroy");
    EXPECT_EQ(Action_ParticleSystem(), -1);
}

TEST_F(ActionTest, WebpageAlwaysFailsAndSpriteColourKeepsSimpleDraw) {
    CallReal("action_webpage", {test_support::Str("http://example.invalid/")});
    EXPECT_NE(calltest::LastReport().find("Failed to open the webpage."), std::string::npos);
    // An alpha below 1 clears the simple-draw flag, and an alpha of 1 sets it again.
    CallReal("action_sprite_color", {R(0xFFFFFF), R(0.5)});
    EXPECT_FALSE(self_->flags & InstanceFlag::SimpleDraw);
    CallReal("action_sprite_color", {R(0xFFFFFF), R(1)});
    EXPECT_TRUE(self_->flags & InstanceFlag::SimpleDraw);
    // With a last argument of 3, both scales come out negated: 2 and 3 become -2 and -3.
    CallReal("action_sprite_transform", {R(2), R(3), R(0), R(3)});
    EXPECT_EQ(self_->imageXScale, -2.0f);
    EXPECT_EQ(self_->imageYScale, -3.0f);
}

TEST_F(ActionTest, CreatingANonExistingObjectReportsAndCreatesNothing) {
    // Object 4321 does not exist, and the report names that index.
    CallReal("action_create_object", {R(4321), R(0), R(0)});
    EXPECT_NE(calltest::LastReport().find("Creating instance for non-existing object: 4321"), std::string::npos);
}

TEST_F(ActionTest, KillObjectRunsOnce) {
    // A second kill on an already deleted instance does not mark it again, so the count rises by
    // exactly one.
    const int32_t before = Instance_MarkedForDeathCount();
    CallReal("action_kill_object");
    CallReal("action_kill_object");
    EXPECT_TRUE(self_->flags & InstanceFlag::Deleted);
    EXPECT_EQ(Instance_MarkedForDeathCount(), before + 1);
}

}  // namespace

namespace {

// Each pair is a horizontal and vertical snap. A snap of 0 leaves that axis without a multiple
// check.
TEST_F(ActionTest, MoveRandomSnapsInsideTheRoom) {
    const int snaps[][2] = {{32, 16}, {0, 0}, {0, 20}, {7, 0}};
    for (const auto& s : snaps) {
        SCOPED_TRACE(testing::Message() << s[0] << "," << s[1]);
        // Reseeding for each pair makes the twenty random moves the same on every run.
        Random_Seed(1234);
        for (int i = 0; i < 20; ++i) {
            CallReal("action_move_random", {R(s[0]), R(s[1])});
            const int32_t x = static_cast<int32_t>(self_->x), y = static_cast<int32_t>(self_->y);
            // Each position must be whole (the float equals its integer cast), inside the room,
            // and a multiple of any snap of 1 or more.
            EXPECT_EQ(self_->x, static_cast<float>(x));
            EXPECT_TRUE(x >= 0 && x < Instance_RoomWidth()) << x;
            EXPECT_TRUE(y >= 0 && y < Instance_RoomHeight()) << y;
            if (s[0] >= 1) {
                EXPECT_EQ(x % s[0], 0);
            }
            if (s[1] >= 1) {
                EXPECT_EQ(y % s[1], 0);
            }
        }
    }
}

TEST_F(ActionTest, ReplacingNeedsTheResource) {
    const char* const actions[] = {"action_replace_sprite", "action_replace_sound", "action_replace_background"};
    for (const char* a : actions) {
        Error_ResetState();
        // Resource 9999 does not exist, so each replace action reports instead of loading the
        // file.
        CallReal(a, {R(9999), test_support::Str("missing.png"), R(1)});
        EXPECT_NE(calltest::LastReport().find("Trying to replace non-existing resource."), std::string::npos) << a;
    }
}

}  // namespace

namespace {

// The bounds of the coloured vertices pending in the batch.
struct Bounds {
    // The edges start inverted, so the first vertex read sets all four.
    float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
};
// Reads the vertices pending in the batch straight from its memory. A stride of 16 reads them as
// ColourVertex and any other stride as BatchVertex, so the caller must pass the stride the action
// writes.
Bounds PendingBounds(int stride) {
    Bounds b;
    for (int i = 0; i < Batch_VertexCount(); ++i) {
        float x, y;
        if (stride == 16) {
            const auto* v = reinterpret_cast<const ColourVertex*>(Batch_Memory()) + i;
            x = v->x;
            y = v->y;
        } else {
            const auto* v = reinterpret_cast<const BatchVertex*>(Batch_Memory()) + i;
            x = v->x;
            y = v->y;
        }
        b.left = std::min(b.left, x);
        b.right = std::max(b.right, x);
        b.top = std::min(b.top, y);
        b.bottom = std::max(b.bottom, y);
    }
    return b;
}

TEST_F(ActionTest, DrawingActionsOffsetBothCornersWhenRelative) {
    // A recording device of 320 by 240 receives the drawing. The circle tables are filled because
    // the ellipse action builds its vertices from them.
    RecordingDevice_Start(320, 240);
    Draw_InitCircleTables();
    // Each action is paired with the vertex stride it writes: 16 for the ellipse, 24 for the
    // rectangle and the gradient.
    const std::pair<const char*, int> actions[] = {
        {"action_draw_rectangle", 24}, {"action_draw_ellipse", 16}, {"action_draw_gradient_hor", 24}};
    for (const auto& [a, stride] : actions) {
        for (bool rel : {false, true}) {
            SCOPED_TRACE(testing::Message() << a << (rel ? " relative" : ""));
            // Flushing first leaves only this call's vertices in the batch for PendingBounds to
            // read.
            Batch_Flush();
            CurrentEvent.relative = rel ? 1 : 0;
            // Corners (10, 20) and (30, 40). When relative, both corners move by the instance's
            // (100, 50), so the right edge expected is 130, not 30.
            CallReal(a, {R(10), R(20), R(30), R(40), R(0), R(0)});
            ASSERT_GT(Batch_VertexCount(), 0);
            const Bounds b = PendingBounds(stride);
            // Within a pixel: filled shapes reach one pixel further.
            const float dx = rel ? 100.0f : 0.0f, dy = rel ? 50.0f : 0.0f;
            EXPECT_NEAR(b.left, 10 + dx, 1.02f);
            EXPECT_NEAR(b.top, 20 + dy, 1.02f);
            EXPECT_NEAR(b.right, 30 + dx, 1.02f);
            EXPECT_NEAR(b.bottom, 40 + dy, 1.02f);
        }
    }
    // The batch is reset before the device stops, so no vertices are left for the next test.
    Batch_Reset();
    RecordingDevice_Stop();
}

}  // namespace

}  // namespace builtins_action_builtins_test
