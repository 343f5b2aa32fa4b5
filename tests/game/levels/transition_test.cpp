// The room transition (cover, hold, action, uncover, with the bookkeeping of
// a room change) and the soft transition's veil.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"

namespace game_transition_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::Num;
using levels_test::Script;
using levels_test::SetAt;
using levels_test::SetVar;
using levels_test::Text;
using levels_test::Var;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Creates the transition at depth 0; the object moves itself to depth -1000 when it is made, which
// the first test checks.
Val NewTransition(GameHarness& h) { return h.Call("instance_create_depth", {0, 0, 0, obj::o_transition}); }

// The step (counted from 1) in which the transition's uncover starts, and
// the step in which it is gone; -1 when that does not happen in `limit`.
struct Phases {
    // `action` is the first step in which `animinc` has turned negative, meaning the uncover has
    // begun; `gone` is the step in which the instance no longer exists.
    int action = -1, gone = -1;
    // The `anim` value read after steps 9 and 10. It stays -1 if the transition is gone before
    // then.
    double anim9 = -1, anim10 = -1;
};
// Steps one frame at a time up to `limit`, and stops early if the game stops running. The
// existence check comes first, so the later reads only touch a live instance.
Phases RunPhases(GameHarness& h, const Val& t, int limit = 200) {
    Phases p;
    for (int step = 1; step <= limit && h.Running(); ++step) {
        h.Step(1);
        if (!Num(h.Call("instance_exists", {t}))) {
            p.gone = step;
            break;
        }
        if (step == 9) p.anim9 = Num(Var(h, t, "anim"));
        if (step == 10) p.anim10 = Num(Var(h, t, "anim"));
        // The `p.action < 0` guard keeps only the first step with a negative `animinc`, so later
        // uncover steps do not move it.
        if (p.action < 0 && Num(Var(h, t, "animinc")) < 0) p.action = step;
    }
    return p;
}

// Reads the first five entries of the `distractions` global, one per difficulty flag, to compare
// them with the five-value rows of the cases.
std::vector<double> Flags(GameHarness& h) {
    std::vector<double> out;
    for (int i = 0; i < 5; ++i) out.push_back(Num(At(h, v::distractions, i)));
    return out;
}

}  // namespace

TEST(RoomTransition, PhasesFollowFreezeAndThePrompt) {
    struct Case {
        const char* what;
        double freeze;
        int action, gone;
    };
    // The action comes 10 + `freeze` steps in and the instance is gone 11 steps after that. For
    // example, a freeze of 5 gives action on step 15 and gone on step 26; a freeze of 0 gives 10
    // and 21.
    const Case cases[] = {
        {"defaults: action on step 15, gone 11 steps later", 5, 15, 26},
        {"controller's freeze of 60", 60, 70, 81},
        {"no hold", 0, 10, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        Val t = NewTransition(h);
        EXPECT_EQ(Num(Var(h, t, "depth")), -1000);
        EXPECT_EQ(Num(Var(h, t, "target")), -1);
        EXPECT_EQ(Num(Script(krl_Script_transition_active)), 1);
        // Set before the first step, so the hold after full cover counts from this value.
        SetVar(h, t, "freeze", c.freeze);
        const Phases p = RunPhases(h, t);
        EXPECT_LT(p.anim9, 1);
        EXPECT_EQ(p.anim10, 1);  // full cover on the 10th step
        EXPECT_EQ(p.action, c.action);
        EXPECT_EQ(p.gone, c.gone);
        EXPECT_EQ(Num(Script(krl_Script_transition_active)), 0);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }

    // While a prompt is up the cover holds without counting; its answer
    // (freeze 15) brings the action 16 steps later.
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    Val t = NewTransition(h);
    SetVar(h, t, "promptcontinue", 1);
    // With the prompt up, 300 steps leave `freeze` at its default of 5 and `anim` at full cover,
    // so the hold does not count down.
    h.Step(300);
    EXPECT_EQ(Num(Var(h, t, "freeze")), 5);
    EXPECT_EQ(Num(Var(h, t, "anim")), 1);
    SetVar(h, t, "promptcontinue", 0);
    // The cover is already full, so 15 hold steps pass and the action comes on the 16th.
    SetVar(h, t, "freeze", 15);
    EXPECT_EQ(RunPhases(h, t).action, 16);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(RoomTransition, ActionsAndTheirBookkeeping) {
    struct Case {
        const char* what;
        int32_t from;
        double target;
        bool levelUp;
        int32_t room;           // the room afterwards
        double level, points;   // globals afterwards
        double prevdiff;        // prevdiffcompleted afterwards
    };
    // Targets below zero are codes. -5 goes to the end screen; -2 goes to the next shuffle room,
    // which here is Mueller-Lyer, the only level in the pool. In the first case
    // `prevdiffcompleted` becomes 1, the one difficulty Mueller-Lyer's progress of 25 gives.
    const Case cases[] = {
        {"into a level from the level select records the total", rm::LevelSelect, rm::CheckerShadow, false,
         rm::CheckerShadow, 3, 10, 1},
        {"back to the level select resets level and points, even on a level up", rm::Tutorial, rm::LevelSelect,
         true, rm::LevelSelect, 1, 0, 0},
        {"level up into the same room", rm::Ebbinghaus, rm::Ebbinghaus, true, rm::Ebbinghaus, 4, 0, 0},
        {"the end screen", rm::Ebbinghaus, -5, false, rm::EndScreen, 1, 0, 0},
        {"next shuffle room", rm::Zollner, -2, false, rm::MullerLyer, 3, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        SetAt(h, v::progress, 5, 25);  // Mueller-Lyer: one difficulty, the only level of the shuffle pool
        h.Goto(c.from);
        // These globals are set after entering the source room, so the action finds a won puzzle
        // at level 3 with 10 points.
        h.SetGlobal(v::level, 3);
        h.SetGlobal(v::points, 10);
        h.SetGlobal(v::won, 1);
        h.SetGlobal(v::shuffletype, 15);
        Val t = NewTransition(h);
        SetVar(h, t, "target", c.target);
        SetVar(h, t, "leveluplogic", c.levelUp ? 1 : 0);
        // With the default freeze of 5 the action falls on step 15, so after 14 steps the room has
        // not changed yet.
        h.Step(14);
        EXPECT_EQ(h.Room(), c.from);
        h.Step(1);
        EXPECT_EQ(h.Room(), c.room);
        EXPECT_EQ(Num(h.Global(v::won)), 0);
        EXPECT_EQ(Num(h.Global(v::level)), c.level);
        EXPECT_EQ(Num(h.Global(v::points)), c.points);
        EXPECT_EQ(Num(h.Global(v::prevdiffcompleted)), c.prevdiff);
        // Once a shuffle room is chosen, `target` goes back to -1, the "no target" value that a
        // new transition starts with.
        if (c.target == -2) {
            EXPECT_EQ(Num(Var(h, t, "target")), -1);
        }
        EXPECT_EQ(h.Count(obj::o_transition), 1);  // the uncover plays in the new room
        // 15 + 11 = 26 steps, the step in which the default transition is gone.
        h.Step(11);
        EXPECT_EQ(h.Count(obj::o_transition), 0);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }

    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    Val t = NewTransition(h);
    // Target -3 stops the game, and it stops within the 20 steps that reach the action.
    SetVar(h, t, "target", -3);
    h.Step(20);
    EXPECT_FALSE(h.Running());
}

TEST(RoomTransition, DifficultyFlagsOfTheNextPuzzle) {
    struct Case {
        const char* what;
        double level;
        bool levelUp, endless;
        std::vector<double> before, after;
    };
    // Without a level up every flag is cleared. A level up to 2 sets only flag 0, and one to 6
    // sets only flag 4. Endless mode leaves the player's flags as they were.
    const Case cases[] = {
        {"level 1: none", 1, false, false, {1, 0, 1, 0, 0}, {0, 0, 0, 0, 0}},
        {"level up to 2", 1, true, false, {0, 0, 0, 0, 1}, {1, 0, 0, 0, 0}},
        {"level up to 6", 5, true, false, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 1}},
        {"endless keeps the player's flags", 1, true, true, {0, 1, 1, 0, 0}, {0, 1, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        h.Goto(rm::Ebbinghaus);
        h.SetGlobal(v::level, c.level);
        h.SetGlobal(v::endlessmode, c.endless ? 1 : 0);
        // The starting flags differ from the expected ones, so the test shows they are overwritten
        // unless endless mode is on.
        for (int i = 0; i < 5; ++i) SetAt(h, v::distractions, i, c.before[i]);
        Val t = NewTransition(h);
        SetVar(h, t, "leveluplogic", c.levelUp ? 1 : 0);
        // Step 15 is the action step, where the flags of the next puzzle are chosen.
        h.Step(15);
        EXPECT_EQ(Flags(h), c.after);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

TEST(RoomTransition, WipeCoversFromTheBottomAndUncoversToTheTop) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.Goto(rm::Ebbinghaus);
    Val t = NewTransition(h);
    SetVar(h, t, "leveluplogic", 1);
    h.Calls().Clear();
    h.Step(1);
    // The wipe's rectangles are the ones from one pixel left of the view.
    auto wipe = [&] {
        std::vector<harness::BuiltinCall> out;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_rectangle_colour"))
            if (c.Num(0) == -1) out.push_back(c);
        return out;
    };
    auto rects = wipe();
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_THAT(std::vector<double>({rects[0].Num(0), rects[0].Num(1), rects[0].Num(2), rects[0].Num(3)}),
                ElementsAre(-1, ::testing::DoubleNear(648, 1e-6), 1280, 720));
    auto logo = h.Calls().Named("draw_sprite_ext");
    ASSERT_FALSE(logo.empty());
    EXPECT_EQ(logo.back().Num(0), spr::spr_emblem);  // the logo hanging from its top edge
    // The emblem is drawn at a scale of 1.05.
    EXPECT_NEAR(logo.back().Num(4), 1.05, 1e-6);
    h.Step(15);  // the action, then one uncover step: anim 0.9
    h.Calls().Clear();
    h.Step(1);
    rects = wipe();
    ASSERT_EQ(rects.size(), 1u);
    // After the action on step 15, step 16 brings `anim` to 0.9 and step 17 to 0.8. The wipe then
    // hangs from the top down to 0.8 × 720 = 576.
    EXPECT_THAT(std::vector<double>({rects[0].Num(0), rects[0].Num(1), rects[0].Num(2), rects[0].Num(3)}),
                ElementsAre(-1, -1, 1281, ::testing::DoubleNear(576, 1e-6)));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// After the tutorial the wipe names the team under the emblem, as the
// credits do, in the game's language: centred on the middle of the screen,
// the alignment put back afterwards for what draws next.
TEST(RoomTransition, TheCreditLineNamesTheTeamOfTheCredits) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.Goto(rm::Ebbinghaus);
    for (const char* language : {"English", "Dutch"}) {
        SCOPED_TRACE(language);
        // For the Dutch case the `l_gameby` global is replaced, so the line expected is whatever
        // that global holds.
        if (std::string(language) == "Dutch") h.SetGlobal(v::l_gameby, "Een game van het Quevora-team");
        const std::string line = Text(h.Global(v::l_gameby));
        Val t = NewTransition(h);
        SetVar(h, t, "showdevname", 1);
        // While held covered the transition stays up, so the credit line is drawn in every frame
        // stepped here.
        SetVar(h, t, "promptcontinue", 1);  // held covered
        h.Step(3);
        // An alignment no drawing of the frame is likely to leave: right.
        h.Call("draw_set_halign", {2});
        h.Calls().Clear();
        h.Step(1);
        std::vector<std::string> texts;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_text_color"))
            if (c.args.size() > 2 && c.args[2].isText) texts.push_back(c.args[2].text);
        EXPECT_THAT(texts, ::testing::Contains(line));
        // The alignment in force as the line is drawn, the one before the
        // last change, and the next change after it.
        double halign = 2, before = 2, atLine = -1, beforeLine = -1, next = -1;
        bool seen = false;
        for (const harness::BuiltinCall& c : h.Calls().All()) {
            if (c.name == "draw_set_halign") {
                // The first alignment change after the line ends the scan. That change is the one
                // that puts the alignment back.
                if (seen) {
                    next = c.Num(0);
                    break;
                }
                before = halign;
                halign = c.Num(0);
            } else if (c.name == "draw_text_color" && c.args.size() > 2 && c.args[2].text == line) {
                seen = true;
                atLine = halign;
                beforeLine = before;
                EXPECT_EQ(c.Num(0), 640) << "the middle of the screen";
            }
        }
        ASSERT_TRUE(seen);
        EXPECT_EQ(atLine, 1) << "centred";
        EXPECT_EQ(next, beforeLine) << "the alignment put back";
        EXPECT_THAT(line, ::testing::HasSubstr("Quevora"));
        // Destroys this transition so the next language's pass starts with just the one it
        // creates.
        h.Call("instance_destroy", {t});
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Each soft transition raises `alph` by 0.1 a step up to 0.3. `transition_active` reports 1 as
// long as either of the two instances still exists.
TEST(SoftTransition, VeilRisesToThirtyPercentAndLocksInput) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    EXPECT_EQ(Num(Script(krl_Script_transition_active)), 0);
    Val a = h.Call("instance_create_depth", {0, 0, -1000, obj::o_softtransition});
    Val b = h.Call("instance_create_depth", {0, 0, -1000, obj::o_softtransition});
    EXPECT_EQ(Num(Script(krl_Script_transition_active)), 1);
    std::vector<double> alph;
    for (int i = 0; i < 5; ++i) {
        h.Step(1);
        alph.push_back(Num(Var(h, a, "alph")));
    }
    EXPECT_THAT(alph, ElementsAre(::testing::DoubleNear(0.1, 1e-9), ::testing::DoubleNear(0.2, 1e-9), 0.3, 0.3, 0.3));
    h.Call("instance_destroy", {a});
    EXPECT_EQ(Num(Script(krl_Script_transition_active)), 1);
    h.Call("instance_destroy", {b});
    EXPECT_EQ(Num(Script(krl_Script_transition_active)), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_transition_test
