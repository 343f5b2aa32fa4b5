// The input queries: any action but back, and a gamepad button's release.
#include <gmock/gmock.h>

#include "tests/game/library_a/library_a_support.h"

namespace game_input_query_test {

using harness::GameHarness;
using library_a_test::Arr;
using library_a_test::Arr2;
using library_a_test::Caller;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The locked first slot of every action (up, left, down, right, select,
// back, tab), keyboard and gamepad, as the game's basic key map has them.
void BasicKeyMap(GameHarness& h) {
    h.SetGlobal(
        v::key,
        Arr2(h, {{k::vk_up}, {k::vk_left}, {k::vk_down}, {k::vk_right}, {k::vk_space}, {k::vk_escape}, {k::vk_tab}}));
    h.SetGlobal(v::ctr, Arr2(h, {{-3}, {0}, {-1}, {-2}, {-5}, {-11}, {-10}}));
    h.SetGlobal(v::gamepad, 1);
    gs::Val none = h.Call("array_create", {24, 0});
    h.SetGlobal(v::buttonspressed, none);
    h.SetGlobal(v::prevbuttonspressed, none);
}

}  // namespace

TEST(LibraryInput, AnyKeyCheckIgnoresBack) {
    GameHarness h{harness::WithoutController()};
    ASSERT_TRUE(h.Started());
    BasicKeyMap(h);
    Caller c(library_a_test::Global());
    const auto any = [&](std::initializer_list<int> mode) {
        if (mode.size() == 0) return c.F.script(krl_Script_anykey_check);
        return c.F.script(krl_Script_anykey_check, *mode.begin());
    };

    // Nothing held: every action asked, in the order 1, 3, 0, 2, 4, 6.
    h.Calls().Clear();
    EXPECT_EQ(any({}), 0);
    std::vector<double> asked;
    for (const auto& call : h.Calls().Named("keyboard_check")) asked.push_back(call.Num(0));
    EXPECT_THAT(asked, ElementsAre(k::vk_left, k::vk_right, k::vk_up, k::vk_down, k::vk_space, k::vk_tab));

    // Back (Escape) never counts, in any mode.
    h.Press(harness::vk::Escape);
    h.Step(1);
    EXPECT_EQ(any({}), 0);
    EXPECT_EQ(any({0}), 0);
    EXPECT_EQ(any({1}), 0);
    h.Release(harness::vk::Escape);
    h.Step(1);
    EXPECT_EQ(any({2}), 0);

    // Select (Space): held and pressed, then released; no argument is mode 0.
    h.Press(harness::vk::Space);
    h.Step(1);
    EXPECT_EQ(any({}), 1);
    EXPECT_EQ(any({0}), 1);
    EXPECT_EQ(any({1}), 1);
    EXPECT_EQ(any({2}), 0);
    h.Step(1);
    EXPECT_EQ(any({1}), 0);  // held since the step before
    h.Release(harness::vk::Space);
    h.Step(1);
    EXPECT_EQ(any({2}), 1);
    EXPECT_EQ(any({}), 0);

    // The stop at the first action that passes: Left held ends the check.
    h.Press(harness::vk::Left);
    h.Step(1);
    h.Calls().Clear();
    EXPECT_EQ(any({0}), 1);
    EXPECT_EQ(h.Calls().Count("keyboard_check"), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST(LibraryInput, ButtonReleasedOnlyOnTheStepAfterTheLastDown) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    Caller c(library_a_test::Global());
    // Button 11 (code -11) over five steps: held, held, let go, up, up; and
    // a blocked button (-1) let go.
    struct Step {
        double prev, now;
        int released;
    } const steps[] = {{0, 1, 0}, {1, 1, 0}, {1, 0, 1}, {0, 0, 0}, {0, 0, 0}, {1, -1, 1}, {-1, 0, 0}};
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << s.prev << " -> " << s.now);
        gs::Val prev = h.Call("array_create", {24, 0});
        gs::Val now = h.Call("array_create", {24, 0});
        prev.at(11) = s.prev;
        now.at(11) = s.now;
        h.SetGlobal(v::prevbuttonspressed, prev);
        h.SetGlobal(v::buttonspressed, now);
        EXPECT_EQ(c.F.script(krl_Script_btn_released, -11), s.released);
        EXPECT_EQ(c.F.script(krl_Script_btn_released, -12), 0);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());

    // A code whose button lies outside the arrays: the array index error.
    c.F.script(krl_Script_btn_released, -40);
    ASSERT_FALSE(h.Errors().empty());
    EXPECT_THAT(h.Errors()[0], HasSubstr("out of"));
}

}  // namespace game_input_query_test
