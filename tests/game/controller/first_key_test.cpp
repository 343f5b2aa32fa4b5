// The first key of a player who used the mouse only switches to focus
// controls: neither its press nor its release acts as well. The key held
// through the switch is let go, and the next press and release of it act.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/library/input_codes.h"
#include "tests/game/controller/first_input_support.h"
#include "tests/game/levels/levels_support.h"

namespace game_first_key_test {

using gs::Val;
using harness::GameHarness;
using first_input_test::Modes;
using first_input_test::Occurrences;
using levels_test::Num;
using ::testing::IsEmpty;
namespace vk = harness::vk;

namespace {

// A won puzzle as a mouse player leaves it.
void WonPuzzle(GameHarness& h) { first_input_test::WonPuzzle(h, -1); }

// The level select of a player who has unlocked endless play.
void LevelSelectWithEndless(GameHarness& h) {
    levels_test::NewGame(h);
    levels_test::Beat(h, 10);
    h.Goto(rm::LevelSelect);
    h.Step(2);
    ASSERT_EQ(Num(h.Global(v::endlessmode)), 0);
}

}  // namespace

TEST(FirstKeyAfterTheMouse, OnlySwitchesToFocusControls) {
    struct Case {
        const char* name;
        int key;
        std::function<void(GameHarness&)> setUp;
        // What the key does once focus controls are on (false before).
        std::function<bool(GameHarness&)> acted;
    };
    const Case cases[] = {
        {"Tab on a won puzzle: the GIF replay", vk::Tab, WonPuzzle,
         [](GameHarness& h) { return h.Count(obj::o_autoQA) == 1; }},
        {"Left on a won puzzle: leaving it", vk::Left, WonPuzzle,
         [](GameHarness& h) { return h.Count(obj::o_transition) == 1; }},
        {"Tab in the level select: endless play", vk::Tab, LevelSelectWithEndless,
         [](GameHarness& h) { return Num(h.Global(v::endlessmode)) == 1; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Step(2);
        c.setUp(h);
        ASSERT_EQ(Num(h.Global(v::inputmethod)), 0) << "the mouse is in use";
        ASSERT_FALSE(c.acted(h));
        const std::string before = h.Log();

        // Pressed, held a while, let go: the switch and nothing more.
        h.Press(c.key);
        h.Step(1);
        EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);
        if (h.Count(obj::o_gifrecord) == 1) {
            const Val button = gs::Val(h.Find(obj::o_gifrecord, 0));
            EXPECT_EQ(Num(levels_test::Var(h, button, "i_held")), 0) << "the press did not hold the button";
        }
        h.Step(3);
        h.Release(c.key);
        h.Step(3);
        const std::string first = h.Log().substr(before.size());
        EXPECT_EQ(Occurrences(first, "Switched to focus controls\n"), 1u);
        EXPECT_EQ(Occurrences(first, "Record i_held"), 0u);
        EXPECT_EQ(Occurrences(first, "Record released!"), 0u);
        EXPECT_FALSE(c.acted(h)) << "the switching key acted too";
        EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);

        // The next press and release of the same key act.
        h.Tap(c.key);
        h.Step(1);
        EXPECT_TRUE(c.acted(h)) << "the key no longer acts under focus controls";
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// A key held through a clear of the input reads as neither held, pressed
// nor released until it is let go, its release included; then it is free.
// A press that comes without its release (the release went to another
// window) is a new press at once.
TEST(FirstKeyAfterTheMouse, AKeyHeldThroughAClearIsFreeOnceLetGo) {
    auto check = [] {
        return Modes{Num(levels_test::Script(krl_Script_key_check, action::Up, 0)),
                     Num(levels_test::Script(krl_Script_key_check, action::Up, 1)),
                     Num(levels_test::Script(krl_Script_key_check, action::Up, 2))};
    };
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    h.Goto(rm::Ponzo);
    h.Step(2);
    h.SetGlobal(v::inputmethod, 1);  // no switch in between

    h.Press(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{1, 1, 0}));
    levels_test::Script(krl_Script_input_clear);
    EXPECT_EQ(check(), (Modes{0, 0, 0})) << "cleared";
    h.Step(2);
    EXPECT_EQ(check(), (Modes{0, 0, 0})) << "still held";
    h.Release(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{0, 0, 0})) << "let go: not a release";
    h.Step(1);
    h.Press(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{1, 1, 0})) << "pressed again";
    h.Release(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{0, 0, 1})) << "released";

    // The release lost: the next press counts.
    h.Press(vk::Up);
    h.Step(1);
    levels_test::Script(krl_Script_input_clear);
    h.Step(1);
    h.Press(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{1, 1, 0})) << "a press without a release seen";
    h.Release(vk::Up);
    h.Step(1);
    EXPECT_EQ(check(), (Modes{0, 0, 1}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_first_key_test
