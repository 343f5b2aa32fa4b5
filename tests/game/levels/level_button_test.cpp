// Choosing a level button: the rise that refuses early clicks, the press and
// release that must both land on the button, the starting difficulty with
// the keys, and the transition into the level's room.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_level_button_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::ButtonOf;
using levels_test::Num;
using levels_test::SetAt;
using levels_test::SetVar;
using levels_test::Var;
using ::testing::IsEmpty;
namespace mb = harness::mb;
namespace vk = harness::vk;

namespace {

// Lets one step pass between the move and the click so the button under the pointer sees the hover
// first; coordinates are truncated to whole pixels.
void ClickAt(GameHarness& h, double x, double y) {
    h.MouseTo(static_cast<int>(x), static_cast<int>(y));
    h.Step(1);
    h.Click(mb::Left);
}

}  // namespace

// The tutorial button rises to its resting y of 316. A click on it while it is still low starts no
// transition, and the same kind of click after it has come to rest starts one.
TEST(LevelButton, ARisingButtonRefusesTheClickThatARestingOneTakes) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const Val tutorial = ButtonOf(h, 4);
    ASSERT_NE(Num(tutorial), -1);
    // The button must still sit more than 100 below its rest, so the first click lands on a rising
    // button.
    ASSERT_GT(Num(Var(h, tutorial, "y")), 316 + 100);
    ClickAt(h, 343, Num(Var(h, tutorial, "y")));
    EXPECT_EQ(h.Count(obj::o_transition), 0);

    h.Step(60);
    ASSERT_EQ(Num(Var(h, tutorial, "y")), 316);
    // Pressed on a locked cube, released on the tutorial: neither acts.
    h.MouseTo(509, 233);
    h.Step(1);
    h.MouseDown(mb::Left);
    h.Step(1);
    h.MouseTo(343, 316);
    h.Step(1);
    h.MouseUp(mb::Left);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    // i_held back at 0 shows that releasing over the tutorial did not leave it pressed.
    EXPECT_EQ(Num(Var(h, tutorial, "i_held")), 0);

    ClickAt(h, 343, 316);
    ASSERT_EQ(h.Count(obj::o_transition), 1);
    const Val t = gs::Val(h.Find(obj::o_transition, 0));
    EXPECT_EQ(Num(Var(h, t, "target")), rm::Tutorial);
    // lastenteredroom is already set at the click, before the wipe changes the room.
    EXPECT_EQ(Num(h.Global(v::lastenteredroom)), rm::Tutorial);
    // The wipe's 15th step enters the room.
    int steps = 1;
    // The click's own step counts as the first one; the cap of 40 makes a wipe that never enters
    // fail instead of looping forever.
    while (h.Room() == rm::LevelSelect && steps < 40) {
        h.Step(1);
        ++steps;
    }
    EXPECT_EQ(h.Room(), rm::Tutorial);
    EXPECT_EQ(steps, 15);
    EXPECT_EQ(Num(h.Global(v::prevdiffcompleted)), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Each case builds its own harness and new game, so one case's click cannot leak into the next.
TEST(LevelButton, ChoosingALevelTakesItsDifficultyAndPoints) {
    struct Case {
        const char* what;
        int level;
        double x, y;
        double progress;
        bool endless;
        double expectLevel, expectPoints;
        bool enters;
    };
    // Progress steps by 25 per difficulty (see the key test below), so 60 falls in the third
    // difficulty with 10 points left over.
    const Case cases[] = {
        {"60 points: third difficulty with 10 points", 10, 841, 233, 60, false, 3, 10, true},
        {"the tutorial starts from 0 points", 4, 343, 316, 30, false, 2, 0, true},
        {"the tutorial is refused in endless play", 4, 343, 316, 0, true, 1, 0, false},
        {"a locked cube is refused", 13, 1007, 316, 0, false, 1, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        levels_test::Beat(h, 12);
        SetAt(h, v::progress, c.level, c.progress);
        h.SetGlobal(v::endlessmode, c.endless ? 1 : 0);
        // All five distraction flags start on, so a level that is entered can be seen to clear
        // them; refused cases don't check them.
        for (int i = 0; i < 5; ++i) SetAt(h, v::distractions, i, 1);
        h.Goto(rm::LevelSelect);
        // Seventy steps give the buttons time to finish rising before the click.
        h.Step(70);
        ClickAt(h, c.x, c.y);
        EXPECT_EQ(h.Count(obj::o_transition), c.enters ? 1 : 0);
        EXPECT_EQ(Num(h.Global(v::level)), c.expectLevel);
        EXPECT_EQ(Num(h.Global(v::points)), c.expectPoints);
        if (c.enters) {
            EXPECT_EQ(Num(h.Global(v::lastenteredroom)), c.level);
            for (int i = 0; i < 5; ++i) EXPECT_EQ(Num(At(h, v::distractions, i)), 0);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// With key input chosen and the button marked held, each tap of the case's key moves that level's
// progress.
TEST(LevelButton, KeysChooseTheStartingDifficultyOfABeatenLevel) {
    struct Case {
        const char* what;
        double completed;
        bool unlockAll;
        double start;
        int key;
        std::vector<double> after;  // progress after each tap
    };
    // From 60, left lands on 25 and then stays at 0; right climbs by 25 and stays at 100. The
    // never-beaten level moves only under unlock-all.
    const Case cases[] = {
        {"left from 60", 0, false, 60, vk::Left, {25, 0, 0}},
        {"right to the last difficulty", -1, false, 0, vk::Right, {25, 50, 75, 100, 100}},
        {"never beaten: nothing", -2, false, 60, vk::Left, {60, 60}},
        {"never beaten, unlock-all", -2, true, 60, vk::Right, {75, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        levels_test::Beat(h, 12);
        h.SetGlobal(v::set_unlock_all, c.unlockAll ? 1 : 0);
        SetAt(h, v::completed, 10, c.completed);
        SetAt(h, v::progress, 10, c.start);
        h.Goto(rm::LevelSelect);
        h.Step(70);
        const Val button = ButtonOf(h, 10);
        ASSERT_NE(Num(button), -1);
        h.SetGlobal(v::inputmethod, 1);
        SetVar(h, button, "i_held", 1);
        for (double expected : c.after) {
            h.Tap(c.key);
            // The progress is read after every tap, so stopping at an end shows up as a repeated
            // value.
            EXPECT_EQ(Num(At(h, v::progress, 10)), expected);
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_level_button_test
