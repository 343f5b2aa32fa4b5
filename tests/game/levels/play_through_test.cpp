// The road of one puzzle with the real controller and puzzle core: from the
// level select into the checker-shadow puzzle, the winning pick, and back to
// the level select with the progress saved.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_play_through_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::ButtonOf;
using levels_test::Instances;
using levels_test::Num;
using levels_test::SetAt;
using levels_test::Var;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace mb = harness::mb;

TEST(PlayThrough, FromTheLevelSelectIntoTheCheckerPuzzleAndBackWithTheWinSaved) {
    GameHarness h({.seed = 3});
    ASSERT_TRUE(h.Started());
    h.Step(5);  // the controller's start-up: globals, level table, random list
    // Twelve difficulties beaten open the checker-shadow level; it stands at
    // its last difficulty.
    levels_test::Beat(h, 12);
    SetAt(h, v::progress, rm::CheckerShadow, 100);
    h.Goto(rm::LevelSelect);
    h.Step(70);
    const Val tile = ButtonOf(h, rm::CheckerShadow);
    ASSERT_NE(Num(tile), -1);
    h.MouseTo(841, 233);
    h.Step(1);
    h.Click(mb::Left);
    for (int i = 0; i < 40 && h.Room() != rm::CheckerShadow; ++i) h.Step(1);
    ASSERT_EQ(h.Room(), rm::CheckerShadow);
    EXPECT_EQ(Num(h.Global(v::level)), 5);
    h.Step(15);  // the uncover and the controller's set-up

    // One hit short of the difficulty's points; then the faker is picked.
    h.SetGlobal(v::points, 20);
    const Val controller = gs::Val(h.Find(obj::o_checkercontrol, 0));
    const double faker = Num(Var(h, controller, "rand"));
    Val pick = -1;
    for (const Val& id : Instances(h, obj::o_checkergridsquare))
        if (Num(Var(h, id, "iid")) == faker) pick = id;
    ASSERT_NE(Num(pick), -1);
    levels_test::UserEvent(pick, 0);
    ASSERT_EQ(Num(h.Global(v::won)), 1);
    h.Step(2);
    h.Click(mb::Left);  // the next click leaves the won puzzle
    for (int i = 0; i < 200 && h.Room() != rm::LevelSelect; ++i) h.Step(1);
    EXPECT_EQ(h.Room(), rm::LevelSelect);
    h.Step(1);
    EXPECT_EQ(Num(h.Global(v::level)), 1);
    EXPECT_NE(Num(At(h, v::completed, rm::CheckerShadow)), -2);
    EXPECT_THAT(h.Log(), HasSubstr("Total difficulties beaten: 17"));
    const harness::SavedFile save = h.SaveFile("user-default/save.ini");
    EXPECT_TRUE(save.Contains("[CheckerShadow]")) << save.text;
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_play_through_test
