// The actions that reach the runner through the hooks it installs, on a
// started game: each one lands in the runner's own state, a table with an
// entry missing stops the process at once, and action_sleep with redraw
// draws the room and shows the frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/builtins/action_builtins.h"
#include "engine/gfx/device.h"
#include "engine/gfx/surface.h"
#include "engine/services/run_state.h"
#include "engine/services/score.h"
#include "engine/services/splash_builtins.h"
#include "tests/builtin_by_name.h"
#include "tests/gfx_support/recording_device.h"
#include "tests/runner/step_fixture.h"

namespace builtins_action_runner_test {

using namespace step_test;

namespace {

ScriptValue R(double d) { return ScriptValue::Real(d); }

void Act(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = test_support::CallBuiltin(name, std::move(args));
    ScriptValue_Free(&r);
}
double ActReal(const char* name, std::vector<ScriptValue> args = {}) {
    return test_support::CallNum(name, std::move(args));
}

std::vector<std::string> g_Captured;

class ActionRunnerTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        g_Captured.clear();
        Error_SetCaptureHook([](const char* m) { g_Captured.emplace_back(m); });
        // No More Lives and No More Health log when they run.
        Start(OneObjectOneRoom(
            {Ev(EventType::Other, OtherEvent::NoMoreLives), Ev(EventType::Other, OtherEvent::NoMoreHealth)}));
        g_Log.clear();
    }
    void TearDown() override {
        Error_SetCaptureHook(nullptr);
        StepTest::TearDown();
    }
};

TEST_F(ActionRunnerTest, RoomAndGameActionsSetTheRunnersPendingChange) {
    struct Case {
        const char* action;
        std::vector<double> args;
        int32_t newRoom;
    };
    const Case cases[] = {
        {"action_another_room", {0}, 0},
        {"action_current_room", {}, 0},
        {"action_restart_game", {}, ROOM_GAME_RESTART},
    };
    for (const Case& c : cases) {
        g_RunState.newRoom = ROOM_NONE;
        std::vector<ScriptValue> args;
        for (double d : c.args) args.push_back(R(d));
        Act(c.action, std::move(args));
        EXPECT_EQ(g_RunState.newRoom, c.newRoom) << c.action;
    }
    // The only room is both the first and the last.
    EXPECT_EQ(ActReal("action_if_previous_room"), 0.0);
    EXPECT_EQ(ActReal("action_if_next_room"), 0.0);

    // The game ends through its game-end code, the exit code untouched.
    g_RunState.newRoom = ROOM_NONE;
    g_RunState.exitCode = 5;
    Act("action_end_game");
    EXPECT_EQ(g_RunState.newRoom, ROOM_GAME_END);
    EXPECT_EQ(g_RunState.exitCode, 5);
    EXPECT_EQ(Matching("kren").size(), 1u);
}

TEST_F(ActionRunnerTest, RunStateActionsGoThroughTheVariablesRules) {
    // Lives and health running out run their events, as the variables do.
    Act("action_set_life", {R(2)});
    Act("action_set_life", {R(0)});
    EXPECT_EQ(g_RunState.lives, 0);
    Act("action_set_health", {R(0)});
    EXPECT_EQ(g_RunState.health, 0.0);
    EXPECT_EQ(g_Log, (std::vector<std::string>{"7.6:obj_a#100001", "7.9:obj_a#100001"}));
    EXPECT_EQ(ActReal("action_if_life", {R(0), R(0)}), 1.0);

    // Score adds when relative.
    g_RunState.score = 10;
    CurrentEvent.relative = 1;
    Act("action_set_score", {R(5)});
    CurrentEvent.relative = 0;
    EXPECT_EQ(g_RunState.score, 15);

    Act("action_set_caption",
        {R(0), test_support::Str("S:"), R(1), test_support::Str("L:"), R(1), test_support::Str("H:")});
    EXPECT_FALSE(g_RunState.showScore);
    EXPECT_TRUE(g_RunState.scoreDisplayed);
    EXPECT_TRUE(g_RunState.showLives);
    EXPECT_TRUE(g_RunState.showHealth);
    EXPECT_STREQ(Score_CaptionText(g_RunState.scoreCaption), "S:");
    EXPECT_STREQ(Score_CaptionText(g_RunState.livesCaption), "L:");
    EXPECT_STREQ(Score_CaptionText(g_RunState.healthCaption), "H:");

    Act("action_set_cursor", {R(3), R(1)});
    EXPECT_EQ(g_RunState.cursorSprite, 3);

    Act("action_show_video", {test_support::Str("intro.ogv"), R(1), R(0)});
    EXPECT_TRUE(Splash_Settings().fullscreen);
    EXPECT_FALSE(Splash_Settings().main);
    Act("action_show_video", {test_support::Str("intro.ogv"), R(0), R(0)});
    EXPECT_FALSE(Splash_Settings().fullscreen);
    EXPECT_TRUE(Splash_Settings().main);
}

TEST_F(ActionRunnerTest, MotionPlanningActionsStepTheirInstance) {
    // Each action takes one step of its planner from (0, 0) towards (10, 0)
    // on the instance it runs on, in a room with nothing in the way.
    for (const char* action : {"action_linear_step", "action_potential_step"}) {
        CInstance* self = Instance_FindById(100001);
        ASSERT_NE(self, nullptr);
        self->SetPosition(0.0f, 0.0f);
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(action, &id));
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        ScriptValue args[4] = {R(10), R(0), R(2), R(0)};
        ScriptValue result = ScriptValue::Undefined();
        fn(result, self, self, 4, args);
        EXPECT_FLOAT_EQ(self->x, 2.0f) << action;
        EXPECT_FLOAT_EQ(self->y, 0.0f) << action;
        EXPECT_TRUE(g_Captured.empty()) << action;
    }
}

TEST(ActionRunnerHooksDeathTest, ATableWithAnEntryMissingStopsTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(Action_SetRunnerHooks(ActionRunnerHooks{}), "without roomGoto");
    ActionRunnerHooks hooks;
    hooks.roomGoto = [](int32_t) {};
    hooks.roomRestart = hooks.roomGotoPrevious = hooks.roomGotoNext = hooks.gameEnd = hooks.gameRestart = [] {};
    hooks.gameSave = hooks.gameLoad = [](const char*) {};
    hooks.splashSetFullscreen = hooks.splashSetMain = [](bool) {};
    hooks.highscoreDraw = [](int32_t, int32_t, int32_t, int32_t) {};
    hooks.highscoreClear = [] {};
    hooks.getScore = hooks.getLives = hooks.getHealth = [](CInstance*, int32_t, ScriptValue*) { return true; };
    hooks.setScore = hooks.setLives = hooks.setHealth = [](CInstance*, int32_t, const ScriptValue*) { return true; };
    for (BuiltinVariableSetter& s : hooks.setCaption) s = hooks.setScore;
    EXPECT_DEATH(Action_SetRunnerHooks(hooks), "without setCursorSprite");
}

// action_sleep on the recording device: with redraw the room is drawn into
// the window and the frame ends and starts again; without, nothing is drawn.
class ActionSleepTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        RecordingDevice_Start(640, 480);
        Start(OneObjectOneRoom({}));
        Start_Frame();
    }
    void TearDown() override {
        End_Frame(false);
        AppSurface_Free();
        RecordingDevice_Stop();
        StepTest::TearDown();
    }
};

TEST_F(ActionSleepTest, RedrawDrawsTheRoomAndShowsTheFrame) {
    Recorder().ClearCalls();
    const uint64_t before = Recorder().drawCalls;
    Act("action_sleep", {R(0), R(0)});
    EXPECT_EQ(Recorder().drawCalls, before) << "no redraw asked";
    EXPECT_TRUE(Recorder().calls.empty());

    Act("action_sleep", {R(1), R(1)});
    EXPECT_GT(Recorder().drawCalls, before) << "the room is drawn";
    // The application surface was drawn into the window (framebuffer 0).
    bool window = false, drewIntoWindow = false;
    for (const RecordedCall& c : Recorder().calls) {
        if (c.name == "BindFramebuffer") window = c.args.size() == 2 && c.args[1] == 0;
        if (window && (c.name == "DrawArrays" || c.name == "DrawRangeElements" || c.name == "DrawElements"))
            drewIntoWindow = true;
    }
    EXPECT_TRUE(drewIntoWindow);
    EXPECT_TRUE(GL_InFrame()) << "a new frame is started for the rest of the step";
}

}  // namespace

}  // namespace builtins_action_runner_test
