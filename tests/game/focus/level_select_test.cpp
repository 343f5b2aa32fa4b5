// The focus on the real level select, entered from the game's start:
// the first key press switches to focus controls, the arrows move the focus
// between the level buttons, and select on a level button runs its
// left-release action (the room transition starts).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "tests/game/focus/focus_support.h"
#include "tests/game/levels/levels_support.h"

namespace game_level_select_test {

using focustest::Get;
using focustest::Num;
using focustest::Val;
using ::testing::IsEmpty;

namespace vk = harness::vk;

namespace {

TEST(FocusLevelSelect, KeysDriveTheLevelGridFromTheGamesStart) {
    harness::GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(1);
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(60);  // the level buttons slide in
    ASSERT_EQ(h.Room(), rm::LevelSelect);
    const int32_t manager = h.Find(obj::o_focus, 0);
    ASSERT_GT(manager, 0);
    EXPECT_EQ(Num(Get(manager, v::disabled)), 1) << "the game starts under the mouse";
    const double first = Num(Get(manager, v::focusedinstance));
    EXPECT_GT(first, 0) << "the collection focused a widget";

    h.Tap(vk::Right);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);
    EXPECT_EQ(Num(Get(manager, v::disabled)), 0);
    EXPECT_EQ(Num(Get(manager, v::focusedinstance)), first) << "the switching press moves nothing";

    h.Tap(vk::Right);
    const double second = Num(Get(manager, v::focusedinstance));
    EXPECT_NE(second, first);
    EXPECT_EQ(Num(Get(static_cast<int32_t>(second), v::i_keyover)), 1);
    EXPECT_EQ(Num(Get(static_cast<int32_t>(first), v::i_keyover)), 0);
    h.Tap(vk::Left);
    EXPECT_EQ(Num(Get(manager, v::focusedinstance)), first) << "left leads back";

    // Select on the tutorial's button: its left-release action starts the
    // room transition.
    const Val tutorial = gs::Val(h.Find(obj::o_tutorialselect, 0));
    ASSERT_GT(Num(tutorial), 0);
    libtest::Script(krl_Script_move_focus, tutorial);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    h.Tap(vk::Space);
    EXPECT_EQ(h.Count(obj::o_transition), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_level_select_test
