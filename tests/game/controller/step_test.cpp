// The controller's per-step work: leaving a won puzzle (transition,
// between-puzzle prompt or completion, save), the click on nothing, the
// blink phase, the tint fade, the prompt sheet and the focus manager.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/controller/controller_support.h"

namespace game_step_test {

using ctltest::Controller;
using ctltest::Num;
using gs::Val;
using harness::GameHarness;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// Each test starts in Ponzo with the first track playing, after one step in the room. Ponzo is
// given three difficulties and the ultimate shuffle five, set before the Goto. So level 3 in Ponzo
// and level 5 in the ultimate shuffle are the last difficulties, which the completion cases below
// rely on.
class ControllerStep : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(7);  // the first track is playing
        Val table = h.Global(v::difficulties);
        table.at(rm::Ponzo) = 3;
        table.at(rm::UltimateShuffle) = 5;
        h.SetGlobal(v::difficulties, table);
        h.Goto(rm::Ponzo);
        h.Step(1);
    }
    // A variable of the transition by name (-999 when it has none).
    double Transition(const char* name) {
        // Only the first transition is read, and the tests assert there is exactly one. The
        // existence check comes back as a number, so below 0.5 counts as false.
        const Val t = gs::Val(h.Find(obj::o_transition, 0));
        // No case expects -999, so a variable the transition lacks fails the comparison instead of
        // reading as zero.
        if (Num(h.Call("variable_instance_exists", {t, name})) < 0.5) return -999;
        return Num(h.Call("variable_instance_get", {t, name}));
    }
    // Reads element i of an array global, such as one room's slot in the completed or progress
    // table.
    double Element(gs::GameVar var, int32_t i) { return Num(h.Global(var)[i]); }

    GameHarness h;
};

// Each case puts a won Ponzo at a given level and score, clicks once and checks what the
// transition holds, which prompts appear, whether the room's completion and progress are reset,
// and that a save was written.
TEST_F(ControllerStep, AReleasedClickLeavesAWonPuzzle) {
    struct Case {
        const char* name;
        double shuffle, shuffletype, level, points;
        // What the transition holds: the values the controller sets, or the
        // transition's own defaults (target -1, freeze 5, no level-up, no prompt).
        double target, freeze, levelup, prompt;
        // completes means the completed slot becomes -1 and progress 0; prompts means the
        // continue, take-break and difficulty-slider objects appear.
        bool completes, prompts;
    };
    const Case cases[] = {
        {"too few points", 0, -4, 1, 20, -1, 5, 0, 0, false, false},
        {"too few points in shuffle play", 1, rm::Ponzo, 1, 20, -2, 5, 0, 0, false, false},
        {"a difficulty beaten", 0, -4, 1, 25, -1, 60, 1, 1, false, true},
        {"the points within the epsilon", 0, -4, 2, 24.999995, -1, 60, 1, 1, false, true},
        {"the last difficulty beaten", 0, -4, 3, 25, rm::LevelSelect, 90, 1, 0, true, false},
        {"the ultimate shuffle ends", 1, 24, 5, 30, -5, 90, 1, 0, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.Goto(rm::Ponzo);
        h.SetGlobal(v::shufflemode, c.shuffle);
        h.SetGlobal(v::shuffletype, c.shuffletype);
        h.SetGlobal(v::level, c.level);
        h.SetGlobal(v::points, c.points);
        h.SetGlobal(v::won, 1);
        h.SetGlobal(v::cursorhover, 1);  // the click lands on a widget: no click sound
        // Deleting the save first lets the exists check below prove that this click wrote it.
        h.Call("file_delete", {ctltest::kSave});
        // In shuffle play the shuffle type is the index checked: 24 for the ultimate shuffle case,
        // rm::Ponzo in the other shuffle case.
        const int32_t r = c.shuffle ? static_cast<int32_t>(c.shuffletype) : rm::Ponzo;
        Val completed = h.Global(v::completed), progress = h.Global(v::progress);
        // Marking the slot -2 with progress 40 makes a completion visible as -1 and 0, while every
        // other case must leave both untouched.
        completed.at(r) = -2;
        progress.at(r) = 40;
        h.SetGlobal(v::completed, completed);
        h.SetGlobal(v::progress, progress);
        // Clearing the call record here makes the counts below cover only this click.
        h.Calls().Clear();
        h.Click(harness::mb::Left);
        ASSERT_EQ(h.Count(obj::o_transition), 1);
        EXPECT_EQ(Transition("target"), c.target);
        EXPECT_EQ(Transition("freeze"), c.freeze);
        EXPECT_EQ(Transition("leveluplogic"), c.levelup);
        EXPECT_EQ(Transition("promptcontinue"), c.prompt);
        EXPECT_EQ(h.Count(obj::o_promptcontinue), c.prompts ? 1 : 0);
        EXPECT_EQ(h.Count(obj::o_prompttakebreak), c.prompts ? 1 : 0);
        EXPECT_EQ(h.Count(obj::o_difficultyslider), c.prompts ? 1 : 0);
        EXPECT_EQ(Element(v::completed, r), c.completes ? -1 : -2);
        EXPECT_EQ(Element(v::progress, r), c.completes ? 0 : 40);
        EXPECT_TRUE(h.SaveFile(ctltest::kSave).exists) << "saved in every case";
        // Without the store the achievement is skipped silently.
        EXPECT_EQ(h.Calls().Count("steam_initialised"), c.completes ? 2 : 1) << "the save folder, the achievement";
        EXPECT_EQ(h.Calls().Count("steam_set_achievement"), 0);
        if (c.completes) {
            DVObjectBase* ctrl = Controller(h);
            EXPECT_EQ(Num(libtest::InstanceVar(ctrl, v::audionext)), 0) << "back to track 0";
        }
        // A second click while the transition runs makes nothing more.
        h.Click(harness::mb::Left);
        EXPECT_EQ(h.Count(obj::o_transition), 1);
        // Removing the transition lets the next case click in a room with none.
        h.Call("instance_destroy", {obj::o_transition});
    }
    // Only the ultimate shuffle case has shuffle type 24, so this log line comes from it.
    EXPECT_THAT(h.Log(), HasSubstr("Shufflemode: 1, Shuffletype: 24\n"));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The points reach the 25 needed, yet a click gives no transition while won is 0. Once won is 1, a
// click still gives none while an o_autoQA instance exists.
TEST_F(ControllerStep, NothingHappensWithoutAWinOrDuringAutomatedPlay) {
    h.SetGlobal(v::points, 25);
    h.SetGlobal(v::cursorhover, 1);
    h.Click(harness::mb::Left);
    EXPECT_EQ(h.Count(obj::o_transition), 0) << "not won";
    h.SetGlobal(v::won, 1);
    h.Call("instance_create_depth", {0, 0, 0, obj::o_autoQA});
    h.Click(harness::mb::Left);
    EXPECT_EQ(h.Count(obj::o_transition), 0) << "the tester leaves the puzzle itself";
    EXPECT_FALSE(h.SaveFile(ctltest::kSave).exists);
}

// Only a press with cursorhover 0 and won 0 plays the click sound and leaves a ripple. Each case
// first removes old ripples and transitions and clears the call record.
TEST_F(ControllerStep, AClickOnNothingGivesASoundAndARipple) {
    struct Case {
        double hover, won;
        bool feedback;
    };
    for (const Case c : {Case{0, 0, true}, Case{1, 0, false}, Case{0, 1, false}}) {
        h.SetGlobal(v::cursorhover, c.hover);
        h.SetGlobal(v::won, c.won);
        h.Call("instance_destroy", {obj::o_ripple});
        h.Call("instance_destroy", {obj::o_transition});
        h.MouseTo(200, 150);
        h.Calls().Clear();
        h.MouseDown(harness::mb::Left);
        h.Step(1);
        h.MouseUp(harness::mb::Left);
        const auto plays = h.Calls().Named("audio_play_sound_on");
        EXPECT_EQ(plays.size(), c.feedback ? 1u : 0u) << c.hover << " " << c.won;
        EXPECT_EQ(h.Count(obj::o_ripple), c.feedback ? 1 : 0);
        if (!plays.empty()) {
            EXPECT_EQ(plays[0].Num(1), snd::snd_click);
            // The pitch is set on a separate call and must lie between 0.9 and 1.1.
            const double pitch = h.Calls().Named("audio_sound_pitch").at(0).Num(1);
            EXPECT_GE(pitch, 0.9);
            EXPECT_LE(pitch, 1.1);
        }
        h.Step(1);
    }
}

// Each step adds 0.01 to blink and wraps at 1: 0.99 gives 0, 0.995 gives 0.005. The tint alpha
// falls by 0.0075 a step: 1 gives 0.9925. It stops at 0, so 0.005 gives 0, not a negative value.
TEST_F(ControllerStep, BlinkWrapsAndTheTintFades) {
    DVObjectBase* ctrl = Controller(h);
    struct Blink {
        double before, after;
    };
    for (const Blink b : {Blink{0.99, 0}, Blink{0.995, 0.005}, Blink{0.5, 0.51}}) {
        h.SetGlobal(v::blink, b.before);
        h.Step(1);
        EXPECT_NEAR(Num(h.Global(v::blink)), b.after, 1e-9) << b.before;
    }
    struct Tint {
        double before, after;
    };
    for (const Tint t : {Tint{1, 0.9925}, Tint{0.005, 0}, Tint{0, 0}}) {
        ctltest::SetBuiltinOf(ctrl, bv::image_alpha, t.before);
        h.Step(1);
        EXPECT_NEAR(Num(ctltest::BuiltinOf(ctrl, bv::image_alpha)), t.after, 1e-6) << t.before;
    }
}

// The focus manager is remade in a step with a key press, but the input method only changes from
// the next press on. A key sets keyboard prompts at once, a mapped key then switches to focus
// controls, and a mouse press switches back.
TEST_F(ControllerStep, TheFocusManagerIsMadeAndThePromptSheetFollowsTheInput) {
    EXPECT_EQ(h.Count(obj::o_focus), 1);
    h.Call("instance_destroy", {obj::o_focus});
    h.SetGlobal(v::inputmethod, 0);
    h.Press(static_cast<int>(k::vk_space));
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_focus), 1);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 0) << "no switch in the step that made the manager";
    EXPECT_EQ(Num(h.Global(v::promptstodisplay)), 0) << "a key: keyboard prompts";
    h.Release(static_cast<int>(k::vk_space));
    h.Step(1);
    h.Press(static_cast<int>(k::vk_space));
    h.Step(1);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 1) << "a mapped key switches to focus controls";
    h.Release(static_cast<int>(k::vk_space));
    h.Step(1);
    h.MouseDown(harness::mb::Left);
    h.Step(1);
    h.MouseUp(harness::mb::Left);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 0) << "a mouse press switches back";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_step_test
