// The level select's modes: the side toggle that flips the grid, the
// endless buttons and the Tab action, and the shuffle tile's caption.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_modes_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::ButtonOf;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::Script;
using levels_test::SetVar;
using levels_test::Text;
using levels_test::Var;
using ::testing::IsEmpty;
namespace mb = harness::mb;
namespace vk = harness::vk;

TEST(SideToggle, ChoosingItRestartsTheRoomOnTheOtherSide) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 33);
    h.Goto(rm::LevelSelect);
    h.Step(70);
    ASSERT_EQ(h.Count(obj::o_levelselecttoggler), 1);
    const Val toggle = gs::Val(h.Find(obj::o_levelselecttoggler, 0));
    EXPECT_EQ(Text(Var(h, toggle, "illusionname")), "To the B-side");
    EXPECT_EQ(Num(Var(h, toggle, "new")), 1);
    h.MouseTo(343, 588);
    h.Step(1);
    h.Click(mb::Left);
    EXPECT_EQ(Num(h.Global(v::activeset)), 1);
    EXPECT_EQ(Num(h.Global(v::visited_side_b)), 1);
    EXPECT_EQ(Num(h.Global(v::lastenteredroom)), 1);
    ASSERT_EQ(h.Count(obj::o_transition), 1);
    h.Step(20);
    // Side B: Poggendorff's tile, the toggle back to A without its mark,
    // which takes the focus (the first visit gave it to the tutorial).
    EXPECT_NE(Num(ButtonOf(h, 16)), -1);
    EXPECT_EQ(Num(ButtonOf(h, 4)), -1);
    const Val back = gs::Val(h.Find(obj::o_levelselecttoggler, 0));
    EXPECT_EQ(Text(Var(h, back, "illusionname")), "To the A-side");
    EXPECT_EQ(Num(Var(h, back, "new")), 0);
    EXPECT_EQ(Occurrences(h.Log(), "Should have moved focus to level button."), 2);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(EndlessMode, ButtonsAndTabSwitchTheModeOnceUnlocked) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    levels_test::NewGame(h);
    levels_test::Beat(h, 10);
    h.Goto(rm::LevelSelect);
    h.Step(2);
    const Val endless = gs::Val(h.Find(obj::o_endlessmode, 0));
    const Val normal = gs::Val(h.Find(obj::o_normalmode, 0));
    EXPECT_EQ(Num(Var(h, endless, "i_cantbefaker")), 0);
    EXPECT_EQ(Num(Var(h, normal, "i_cantbefaker")), 1);

    // The endless button: on, the mode sound once, "Enabled".
    h.Calls().Clear();
    levels_test::UserEvent(endless, 0);
    EXPECT_EQ(Num(h.Global(v::endlessmode)), 1);
    EXPECT_EQ(Num(h.Global(v::visitedendless)), 1);
    EXPECT_EQ(Num(Var(h, endless, "i_cantbefaker")), 1);
    EXPECT_EQ(Num(Var(h, normal, "i_cantbefaker")), 0);
    int modeSounds = 0;
    for (const harness::BuiltinCall& c : h.Calls().Named("audio_play_sound_on"))
        if (c.Num(1) == snd::snd_mode) ++modeSounds;
    EXPECT_EQ(modeSounds, 1);
    EXPECT_EQ(Occurrences(h.Log(), "Enabled"), 1);
    // The background fades to the endless look in 20 steps.
    const Val manager = gs::Val(h.Find(obj::o_levelselect, 0));
    h.Step(19);
    EXPECT_GT(Num(Var(h, manager, "backgroundstate")), 0);
    h.Step(1);
    EXPECT_NEAR(Num(Var(h, manager, "backgroundstate")), 0, 1e-9);

    // Away from the level grid the button only logs.
    h.SetGlobal(v::camx, -64);
    levels_test::UserEvent(normal, 0);
    EXPECT_EQ(Num(h.Global(v::endlessmode)), 1);
    h.SetGlobal(v::camx, 0);

    // Tab under focus navigation switches back, but not while a panel is
    // open.
    h.SetGlobal(v::inputmethod, 1);
    SetVar(h, manager, "menu_state", 1);
    h.Tap(vk::Tab);
    EXPECT_EQ(Num(h.Global(v::endlessmode)), 1);
    SetVar(h, manager, "menu_state", 0);
    h.Tap(vk::Tab);
    EXPECT_EQ(Num(h.Global(v::endlessmode)), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// On either side of the grid the mode buttons and their key prompts stand
// clear of every tile with its difficulty circles, and a click on the lower
// part of the shuffle tile reaches the tile, not a mode button.
TEST(EndlessMode, TheButtonsAndTheirPromptsStandApartFromTheTiles) {
    struct Box {
        double left, top, right, bottom;
        bool Meets(const Box& o) const { return left < o.right && o.left < right && top < o.bottom && o.top < bottom; }
    };
    for (double side : {0.0, 1.0}) {
        SCOPED_TRACE(side);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        levels_test::Beat(h, 60);
        h.SetGlobal(v::activeset, side);
        h.Goto(rm::LevelSelect);
        h.Step(70);
        h.SetGlobal(v::inputmethod, 1);
        h.Calls().Clear();
        h.Step(1);
        std::vector<Box> modes;
        for (int32_t object : {obj::o_normalmode, obj::o_endlessmode}) {
            const Val b = gs::Val(h.Find(object, 0));
            ASSERT_EQ(Num(Var(h, b, "visible")), 1);
            const double x = Num(Var(h, b, "x")), y = Num(Var(h, b, "y"));
            modes.push_back({x - 65, y - 65, x + 65, y + 65});  // the focused outline
        }
        std::vector<Box> prompts;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_sprite_ext"))
            if (c.Num(0) == static_cast<double>(spr::spr_key_tab))
                prompts.push_back({c.Num(2), c.Num(3), c.Num(2) + 50, c.Num(3) + 44});
        EXPECT_EQ(prompts.size(), 1u) << "the prompt of the mode that is off";
        for (const Box& p : prompts)
            for (const Box& m : modes) EXPECT_FALSE(p.Meets(m)) << "the prompt covers a mode button";
        for (const levels_test::Button& t : levels_test::Buttons(h)) {
            const Box tile{t.x - 64, t.ystart - 68, t.x + 64, t.ystart + 68 + 10 + 8};
            for (const Box& m : modes) EXPECT_FALSE(tile.Meets(m)) << "tile " << t.target;
            for (const Box& p : prompts) EXPECT_FALSE(tile.Meets(p)) << "tile " << t.target;
        }
        // A click on the shuffle tile's lower part enters the shuffle.
        const double shuffle = side == 0 ? 15 : 24;
        const Val tile = ButtonOf(h, shuffle);
        h.SetGlobal(v::inputmethod, 0);
        h.MouseTo(static_cast<int>(Num(Var(h, tile, "x"))), static_cast<int>(Num(Var(h, tile, "y")) + 50));
        h.Step(2);
        h.Click(mb::Left);
        EXPECT_EQ(Num(h.Global(v::endlessmode)), 0) << "no mode button took the click";
        EXPECT_EQ(h.Count(obj::o_transition), 1) << "the tile took it";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

TEST(ShuffleTile, CaptionCyclesThroughThePoolFromItsFifthStep) {
    struct Case {
        double activeset;
        int period;
    };
    for (const Case c : {Case{0, 60}, Case{1, 15}}) {
        SCOPED_TRACE(c.activeset);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        levels_test::NewGame(h);
        levels_test::Beat(h, 60);
        h.SetGlobal(v::activeset, c.activeset);
        h.Goto(rm::LevelSelect);
        const Val tile = ButtonOf(h, c.activeset == 0 ? 15 : 24);
        ASSERT_NE(Num(tile), -1);
        h.Step(4);
        EXPECT_EQ(Text(Var(h, tile, "illusionname")), c.activeset == 0 ? "Shuffle" : "Ultimate Shuffle");
        h.Step(1);
        const std::string first = Text(Var(h, tile, "illusionname"));
        EXPECT_NE(first, c.activeset == 0 ? "Shuffle" : "Ultimate Shuffle");
        EXPECT_EQ(Num(Var(h, tile, "alarm")), c.period);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

}  // namespace game_modes_test
