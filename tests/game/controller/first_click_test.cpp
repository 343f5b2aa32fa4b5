// The first click of a player on focus controls only switches to the mouse:
// neither its press nor its release acts as well (on a won puzzle it does
// not leave the puzzle). The button held through the switch is let go, and
// the next click acts.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>

#include "game/library/blocked_keys.h"
#include "tests/game/controller/first_input_support.h"
#include "tests/game/levels/levels_support.h"

namespace game_first_click_test {

using gs::Val;
using harness::GameHarness;
using first_input_test::Modes;
using first_input_test::Occurrences;
using levels_test::Num;
using ::testing::IsEmpty;

namespace {

// A won puzzle as a player on focus controls leaves it.
void WonPuzzle(GameHarness& h) { first_input_test::WonPuzzle(h, 1); }

// The game's reads of a mouse button in the three modes.
Modes Read(int button) {
    DVObjectBase* self = nullptr;
    gs::Frame F("first_click_test", __LINE__, self, self);
    return Modes{Num(gk::MouseButton(F, button, 0)), Num(gk::MouseButton(F, button, 1)),
                 Num(gk::MouseButton(F, button, 2))};
}

}  // namespace

TEST(FirstClickAfterTheKeys, OnlySwitchesToTheMouse) {
    struct Case {
        const char* name;
        int x, y;  // window pixels
    };
    const Case cases[] = {
        {"on the puzzle", 640, 360},
        {"on the record button", 30, 30},
    };
    const auto left = [](GameHarness& h) { return h.Count(obj::o_transition) == 1; };
    const auto replayed = [](GameHarness& h) { return h.Count(obj::o_autoQA) == 1; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameHarness h;
        ASSERT_TRUE(h.Started());
        h.Step(2);
        WonPuzzle(h);
        h.MouseTo(c.x, c.y);
        h.Step(1);
        ASSERT_EQ(Num(h.Global(v::inputmethod)), 1) << "focus controls are in use";
        ASSERT_FALSE(left(h));
        const std::string before = h.Log();

        // Pressed, held a while, let go: the switch and nothing more.
        h.MouseDown(harness::mb::Left);
        h.Step(1);
        EXPECT_EQ(Num(h.Global(v::inputmethod)), 0);
        h.Step(3);
        h.MouseUp(harness::mb::Left);
        h.Step(3);
        const std::string first = h.Log().substr(before.size());
        EXPECT_EQ(Occurrences(first, "Switched to mouse controls\n"), 1u);
        EXPECT_FALSE(left(h)) << "the switching click left the puzzle too";
        EXPECT_FALSE(replayed(h)) << "the switching click started a replay too";
        EXPECT_EQ(Num(h.Global(v::inputmethod)), 0);

        // The next click acts: it leaves the puzzle, or on the record button
        // starts the replay.
        h.Click(harness::mb::Left);
        h.Step(1);
        EXPECT_TRUE(left(h) || replayed(h)) << "the mouse no longer acts";
        if (c.x < 100) {
            EXPECT_TRUE(replayed(h)) << "the record button's click";
        }
        EXPECT_THAT(h.Errors(), IsEmpty());
    }
}

// A mouse button held through a clear of the input reads as neither held,
// pressed nor released until it is let go, its release included; then it
// is free. A press that comes without its release (the release went to
// another window) is a new press at once. The other buttons are untouched,
// and "any button" passes over the blocked one.
TEST(FirstClickAfterTheKeys, AButtonHeldThroughAClearIsFreeOnceLetGo) {
    constexpr int kMouseLeft = harness::mb::Left;
    constexpr int kMouseRight = harness::mb::Right;
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.Step(2);
    h.Goto(rm::Ponzo);
    h.Step(2);
    h.SetGlobal(v::inputmethod, 0);  // no switch in between

    h.MouseDown(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{1, 1, 0}));
    levels_test::Script(krl_Script_input_clear);
    EXPECT_EQ(Read(kMouseLeft), (Modes{0, 0, 0})) << "cleared";
    h.Step(2);
    EXPECT_EQ(Read(kMouseLeft), (Modes{0, 0, 0})) << "still held";
    h.MouseDown(kMouseRight);
    h.Step(1);
    EXPECT_EQ(Read(kMouseRight), (Modes{1, 1, 0})) << "another button";
    EXPECT_EQ(Read(k::mb_any), (Modes{1, 1, 0}));
    h.MouseUp(kMouseRight);
    h.MouseUp(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{0, 0, 0})) << "let go: not a release";
    EXPECT_EQ(Read(kMouseRight), (Modes{0, 0, 1}));
    EXPECT_EQ(Read(k::mb_any), (Modes{0, 0, 1})) << "only the free button's release";
    h.Step(1);
    h.MouseDown(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{1, 1, 0})) << "pressed again";
    h.MouseUp(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{0, 0, 1})) << "released";

    // The release lost: the next press counts.
    h.MouseDown(kMouseLeft);
    h.Step(1);
    levels_test::Script(krl_Script_input_clear);
    h.Step(1);
    h.MouseDown(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{1, 1, 0})) << "a press without a release seen";
    h.MouseUp(kMouseLeft);
    h.Step(1);
    EXPECT_EQ(Read(kMouseLeft), (Modes{0, 0, 1}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_first_click_test
