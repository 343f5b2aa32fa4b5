// Gamepad state from a real (stand-in) pad: stick directions by sector and
// threshold, every button at its index, blocking after a clear, the
// any-button flag, and no reading without the gamepad.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/library/input_codes.h"
#include "tests/game/library/library_support.h"

namespace game_gamepad_test {

using harness::GameHarness;
using libtest::Filled;
using libtest::Num;
using libtest::Script;
using libtest::Val;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

class GamepadState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.SetGlobal(v::gamepad, 1);
        h.SetGlobal(v::buttoncount, pad::Count);
        h.SetGlobal(v::anybuttonpressed, 0);
        h.SetGlobal(v::buttonspressed, Filled(pad::Count, -1));
        h.SetGlobal(v::prevbuttonspressed, Filled(pad::Count, -1));
        h.Step(1);
        Update();  // every button was blocked at start-up and is up: free
    }
    // One frame of the pad, then the controller's update.
    void Update() {
        h.Step(1);
        Script(krl_Script_update_controller_state);
    }
    double State(int32_t index) { return Num(h.Global(v::buttonspressed)[index]); }
    // The indices that read 1.
    std::set<int32_t> Down() {
        std::set<int32_t> out;
        for (int32_t i = 0; i < pad::Count; ++i)
            if (State(i) == 1) out.insert(i);
        return out;
    }

    GameHarness h{harness::WithoutController({.gamepad = true})};
};

TEST_F(GamepadState, SticksGiveOneDirectionByTheirSectorAndThreshold) {
    struct Case {
        double x, y;
        std::set<int32_t> left, right;  // indices of the left stick, of the right stick
    };
    const Case cases[] = {
        {-0.5, -0.9, {pad::LStickUp}, {pad::RStickUp}},  // about 119 degrees: up, not left
        {-0.6, -0.3, {pad::LStickLeft}, {pad::RStickLeft}},  // about 153 degrees
        {-0.44, 0, {}, {}},                                  // short of the threshold
        {-0.46, 0, {pad::LStickLeft}, {pad::RStickLeft}},
        {0.46, 0, {pad::LStickRight}, {pad::RStickRight}},
        {0, 0.46, {pad::LStickDown}, {pad::RStickDown}},
        {0, -0.46, {pad::LStickUp}, {pad::RStickUp}},
        {0.3, 0.3, {}, {}},  // diagonal, neither axis past the threshold
        {0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        h.PadAxis(static_cast<int>(k::gp_axislh), c.x);
        h.PadAxis(static_cast<int>(k::gp_axislv), c.y);
        h.PadAxis(static_cast<int>(k::gp_axisrh), 0);
        h.PadAxis(static_cast<int>(k::gp_axisrv), 0);
        Update();
        EXPECT_EQ(Down(), c.left);
        EXPECT_EQ(Num(h.Global(v::anybuttonpressed)), c.left.empty() ? 0 : 1);
        h.PadAxis(static_cast<int>(k::gp_axislh), 0);
        h.PadAxis(static_cast<int>(k::gp_axislv), 0);
        h.PadAxis(static_cast<int>(k::gp_axisrh), c.x);
        h.PadAxis(static_cast<int>(k::gp_axisrv), c.y);
        Update();
        EXPECT_EQ(Down(), c.right);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(GamepadState, EveryButtonHasItsIndex) {
    const struct {
        double button;
        int32_t index;
    } buttons[] = {
        {k::gp_face3, 4},       {k::gp_face1, 5},       {k::gp_face2, 6},       {k::gp_face4, 7},
        {k::gp_shoulderl, 8},   {k::gp_shoulderr, 9},   {k::gp_select, 10},     {k::gp_start, 11},
        {k::gp_padl, 12},       {k::gp_padd, 13},       {k::gp_padr, 14},       {k::gp_padu, 15},
        {k::gp_shoulderlb, 16}, {k::gp_shoulderrb, 17}, {k::gp_stickl, 22},     {k::gp_stickr, 23},
    };
    for (const auto& b : buttons) {
        SCOPED_TRACE(b.index);
        h.PadDown(static_cast<int>(b.button));
        Update();
        EXPECT_EQ(Down(), std::set<int32_t>{b.index});
        EXPECT_EQ(Num(h.Global(v::prevbuttonspressed)[b.index]), 0) << "the step before";
        EXPECT_EQ(Num(h.Global(v::anybuttonpressed)), 1);
        h.PadUp(static_cast<int>(b.button));
        Update();
        EXPECT_EQ(State(b.index), 0);
        EXPECT_EQ(Num(h.Global(v::prevbuttonspressed)[b.index]), 1);
        EXPECT_EQ(Num(Script(krl_Script_btn_released, pad::Code(b.index))), 1);
    }
}

// A button held through input_clear reads -1 until it is let go, 0 the
// step after, and 1 only on a new press.
TEST_F(GamepadState, AButtonHeldThroughAClearStaysBlockedUntilLetGo) {
    h.PadDown(static_cast<int>(k::gp_face1));
    Update();
    ASSERT_EQ(State(pad::Face1), 1);
    Script(krl_Script_input_clear);
    const double expected[] = {-1, -1, 0, 1};
    std::vector<double> seen;
    std::vector<double> any;
    for (int step = 0; step < 4; ++step) {
        if (step == 2) h.PadUp(static_cast<int>(k::gp_face1));
        if (step == 3) h.PadDown(static_cast<int>(k::gp_face1));
        Update();
        seen.push_back(State(pad::Face1));
        any.push_back(Num(h.Global(v::anybuttonpressed)));
        if (step < 2) {
            EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select, 0)), 0);
        }
    }
    EXPECT_THAT(seen, ElementsAreArray(expected));
    EXPECT_THAT(any, ElementsAreArray({0.0, 0.0, 0.0, 1.0})) << "a blocked button is not a pressed one";
    // The same for a stick direction.
    h.PadAxis(static_cast<int>(k::gp_axislh), -1);
    Update();
    Script(krl_Script_input_clear);
    Update();
    EXPECT_EQ(State(pad::LStickLeft), -1);
    h.PadAxis(static_cast<int>(k::gp_axislh), 0);
    Update();
    EXPECT_EQ(State(pad::LStickLeft), 0);
}

// Without the gamepad the arrays only roll over: nothing is read and no
// edge appears.
TEST_F(GamepadState, WithoutTheGamepadNothingIsRead) {
    h.PadDown(static_cast<int>(k::gp_face1));
    Update();
    ASSERT_EQ(State(pad::Face1), 1);
    h.SetGlobal(v::gamepad, 0);
    h.PadUp(static_cast<int>(k::gp_face1));
    h.PadDown(static_cast<int>(k::gp_face2));
    Update();
    EXPECT_EQ(State(pad::Face1), 1) << "the last value is kept";
    EXPECT_EQ(State(pad::Face2), 0);
    EXPECT_EQ(Num(h.Global(v::anybuttonpressed)), 0);
    Update();
    EXPECT_EQ(Num(h.Global(v::prevbuttonspressed)[pad::Face1]), 1);
    EXPECT_EQ(Num(Script(krl_Script_btn_released, pad::Code(pad::Face1))), 0);
    h.Calls().Clear();
    Update();
    EXPECT_EQ(h.Calls().Count("gamepad_button_check"), 0);
    EXPECT_EQ(h.Calls().Count("gamepad_axis_value"), 0);
}

}  // namespace

// No pad at all: every index reads 0, a blocked one turns 0.
TEST(GamepadStateNoPad, EveryIndexReadsUp) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    h.SetGlobal(v::gamepad, 1);
    h.SetGlobal(v::buttoncount, pad::Count);
    h.SetGlobal(v::buttonspressed, Filled(pad::Count, -1));
    h.SetGlobal(v::prevbuttonspressed, Filled(pad::Count, -1));
    h.Step(1);
    Script(krl_Script_update_controller_state);
    for (int32_t i = 0; i < pad::Count; ++i) EXPECT_EQ(Num(h.Global(v::buttonspressed)[i]), 0) << i;
    EXPECT_EQ(Num(h.Global(v::anybuttonpressed)), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace game_gamepad_test
