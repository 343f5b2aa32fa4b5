// The back button: the back key leaves a puzzle for the level select (the
// tutorial counts as beaten again), closes the panels of the level select,
// starts the tester's one-shot mode after a win, and waits while a key is
// being captured.
#include <gmock/gmock.h>

#include "tests/game/levels/levels_support.h"

namespace game_back_button_test {

using gs::Val;
using harness::GameHarness;
using levels_test::At;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::SetVar;
using levels_test::Var;
using ::testing::IsEmpty;
namespace vk = harness::vk;

namespace {

Val BackButton(GameHarness& h) {
    if (h.Count(obj::o_backbutton) == 0) h.Call("instance_create_depth", {0, 0, 0, obj::o_backbutton});
    return gs::Val(h.Find(obj::o_backbutton, 0));
}

}  // namespace

TEST(BackButton, TheBackKeyByRoomAndState) {
    struct Case {
        const char* what;
        int32_t room;
        bool transition;    // one already runs
        int32_t roomAfter;  // 15 steps after the key's release
    };
    const Case cases[] = {
        {"a puzzle: to the level select", rm::Ebbinghaus, false, rm::LevelSelect},
        {"the tutorial: to the level select", rm::Tutorial, false, rm::LevelSelect},
        {"the tutorial during a transition: beaten again, no second transition", rm::Tutorial, true, rm::Tutorial},
        {"the key-map room without its menu", rm::KeyMap, false, rm::LevelSelect},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A key-map room that holds no key-map menu.
        harness::HarnessOptions options;
        if (c.room == rm::KeyMap) options.room = harness::FixtureRoom{rm::KeyMap, harness::NewFixtureRoom()};
        GameHarness h(options);
        ASSERT_TRUE(h.Started());
        h.Step(2);
        levels_test::NewGame(h);
        levels_test::SetAt(h, v::completed, rm::Tutorial, 0);
        levels_test::SetAt(h, v::progress, rm::Tutorial, 20);
        h.Goto(c.room);
        h.Step(1);
        const Val back = BackButton(h);
        SetVar(h, back, "visible", 1);
        Val running = -1;
        if (c.transition) {
            running = h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
            SetVar(h, running, "promptcontinue", 1);
        }
        h.Press(vk::Escape);
        h.Step(1);
        h.Release(vk::Escape);
        h.Step(1);
        EXPECT_EQ(Occurrences(h.Log(), "Esc pressed"), 1);
        EXPECT_EQ(h.Count(obj::o_autoQA), 0);
        ASSERT_EQ(h.Count(obj::o_transition), 1);
        EXPECT_EQ(Num(Var(h, gs::Val(h.Find(obj::o_transition, 0)), "target")),
                  c.transition ? -1 : rm::LevelSelect);
        if (c.room == rm::Tutorial) {
            EXPECT_EQ(Num(At(h, v::completed, rm::Tutorial)), -1);
            EXPECT_EQ(Num(At(h, v::progress, rm::Tutorial)), 0);
        } else {
            EXPECT_EQ(Num(At(h, v::completed, rm::Tutorial)), 0);
        }
        h.Step(15);
        EXPECT_EQ(h.Room(), c.roomAfter);
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

TEST(BackButton, HiddenButtonsIgnoreTheKeyAndTheLevelSelectOnlyClosesItsPanels) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    levels_test::NewGame(h);
    h.Goto(rm::LevelSelect);
    h.Step(1);
    const Val back = BackButton(h);
    EXPECT_EQ(Num(Var(h, back, "visible")), 0);  // hidden on the level grid
    h.Tap(vk::Escape);
    EXPECT_EQ(Occurrences(h.Log(), "Esc pressed"), 0);

    // Shown (the credits open): back closes them and stays in the room.
    SetVar(h, back, "visible", 1);
    const Val manager = gs::Val(h.Find(obj::o_levelselect, 0));
    SetVar(h, manager, "menu_state", 2);
    SetVar(h, manager, "camtarget", 1280);
    h.Tap(vk::Escape);
    EXPECT_EQ(Occurrences(h.Log(), "Esc pressed"), 1);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    EXPECT_EQ(Num(Var(h, manager, "menu_state")), 0);
    EXPECT_EQ(Num(Var(h, manager, "camtarget")), 0);
    EXPECT_EQ(Num(Var(h, back, "visible")), 0);
    EXPECT_EQ(h.Room(), rm::LevelSelect);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_back_button_test
