// Key repeat of the direction actions, seen in the manager's `pressed` after
// each step: a press fires at once, a held key again after the delay and
// then at the rate (18 / 8 outside the level select, 24 / 12 in it), only
// the last pressed direction repeats, and letting it go hands the repeat to
// another held direction.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "tests/game/focus/focus_support.h"

namespace game_key_repeat_test {

using focustest::Get;
using focustest::Num;
using focustest::Scene;
using focustest::Set;

namespace vk = harness::vk;

namespace {

struct KeyEvent {
    int32_t step;
    int key;
    bool down;
};
using Fires = std::vector<std::pair<int32_t, int32_t>>;  // (step, action)

struct Case {
    const char* name;
    int32_t room;
    std::vector<KeyEvent> events;
    int32_t steps;
    Fires fires;
    double lastkeyAfter, timerAfter;  // -1 timer: not checked
    bool pressedWhileIdle = false;    // the keys of step 0 go down while the manager is idle
};

Fires RunKeys(Scene& s, const Case& c) {
    Fires fires;
    for (int32_t i = 0; i < c.steps; ++i) {
        for (const KeyEvent& e : c.events) {
            if (e.step != i) continue;
            if (e.down) s.h.Press(e.key); else s.h.Release(e.key);
        }
        if (c.pressedWhileIdle && i == 0) {
            Set(s.manager, v::disabled, 1);
            s.h.Step(2);
            Set(s.manager, v::disabled, 0);
        }
        s.h.Step(1);
        const double p = Num(Get(s.manager, v::pressed));
        if (p != -4) fires.push_back({i, static_cast<int32_t>(p)});
    }
    return fires;
}

TEST(FocusKeyRepeat, DirectionsFireOnThePressAndRepeatWhileHeld) {
    const int32_t U = action::Up, L = action::Left, D = action::Down, R = action::Right;
    const Case cases[] = {
        {"hold right", rm::EndScreen, {{0, vk::Right, true}}, 45, {{0, R}, {19, R}, {30, R}, {41, R}}, R, -1},
        {"hold right in the level select", rm::LevelSelect, {{0, vk::Right, true}}, 55,
         {{0, R}, {25, R}, {38, R}, {51, R}}, R, -1},
        {"tap", rm::EndScreen, {{0, vk::Right, true}, {1, vk::Right, false}}, 25, {{0, R}}, -4, 0},
        {"up pressed while right is held takes over", rm::EndScreen, {{0, vk::Right, true}, {5, vk::Up, true}}, 35,
         {{0, R}, {5, U}, {19, U}, {30, U}}, U, -1},
        {"releasing up hands the repeat back to right", rm::EndScreen,
         {{0, vk::Right, true}, {5, vk::Up, true}, {10, vk::Up, false}}, 35, {{0, R}, {5, U}, {21, R}, {32, R}}, R,
         -1},
        {"releasing a direction that is not the last changes nothing", rm::EndScreen,
         {{0, vk::Right, true}, {0, vk::Up, true}, {3, vk::Right, false}}, 22, {{0, U}, {19, U}}, U, -1},
        {"down wins over up over right over left in one step", rm::EndScreen,
         {{0, vk::Left, true}, {0, vk::Right, true}, {0, vk::Up, true}, {0, vk::Down, true}}, 2, {{0, D}}, D, -1},
        {"left and right in one step: right", rm::EndScreen, {{0, vk::Left, true}, {0, vk::Right, true}}, 2,
         {{0, R}}, R, -1},
        {"release of the last with nothing held resets", rm::EndScreen,
         {{0, vk::Left, true}, {4, vk::Left, false}}, 6, {{0, L}}, -4, 0},
        {"held without a seen press: every held direction advances the timer", rm::EndScreen,
         {{0, vk::Right, true}, {0, vk::Up, true}}, 21, {{9, R}, {14, U}, {20, R}}, -4, -1, true},
    };
    for (const Case& c : cases) {
        Scene s(focustest::Grid(), c.room);
        s.FocusOn(5);
        EXPECT_EQ(RunKeys(s, c), c.fires) << c.name;
        EXPECT_EQ(Num(Get(s.manager, v::lastkey)), c.lastkeyAfter) << c.name;
        if (c.timerAfter >= 0) {
            EXPECT_EQ(Num(Get(s.manager, v::timer)), c.timerAfter) << c.name;
        }
    }
}

}  // namespace

}  // namespace game_key_repeat_test
