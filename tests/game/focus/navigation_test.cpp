// The focus manager's step on a 3 x 3 grid of widgets: the arrow keys and
// the gamepad move the focus to the neighbour on the pressed side, explicit
// links win over the best candidate, select's press and release runs the
// focused widget's action (User event 0 of an interactable, the left-release
// event of a level button), and nothing moves in mouse mode, during a
// transition or with fewer than two widgets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/focus/focus_support.h"

namespace game_navigation_test {

using focustest::Get;
using focustest::kNoone;
using focustest::Num;
using focustest::Scene;
using focustest::Set;
using focustest::Val;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace vk = harness::vk;

namespace {

// The focus after one tap of a key from a start widget (local names 1 to 9
// row by row, 5 the centre). A side with no widget keeps the focus.
TEST(FocusNavigation, ArrowKeysMoveToTheNeighbourOnThePressedSide) {
    struct Case {
        int32_t from;
        int key;
        int32_t to;
    };
    const Case cases[] = {
        {5, vk::Right, 6}, {5, vk::Left, 4},  {5, vk::Up, 2},    {5, vk::Down, 8},
        {1, vk::Right, 2}, {1, vk::Down, 4},  {1, vk::Left, 1},  {1, vk::Up, 1},
        {9, vk::Left, 8},  {9, vk::Up, 6},    {9, vk::Right, 9}, {9, vk::Down, 9},
        {3, vk::Left, 2},  {7, vk::Up, 4},    {2, vk::Down, 5},  {6, vk::Left, 5},
        // The default map's further keys.
        {5, vk::Key('D'), 6}, {5, vk::Key('A'), 4}, {5, vk::Key('W'), 2}, {5, vk::Key('S'), 8},
    };
    Scene s(focustest::Grid());
    for (const Case& c : cases) {
        s.FocusOn(c.from);
        s.Tap(c.key);
        EXPECT_EQ(s.Focus(), c.to) << "from " << c.from << " key " << c.key;
    }
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

// The same moves from the gamepad: the D-pad and the left and right sticks
// (the stick pushed past its dead zone, then let go).
TEST(FocusNavigation, GamepadDirectionsMoveTheFocus) {
    struct Case {
        int32_t from;
        double button;  // a gp_ button, or 0 for a stick
        double axis;
        double value;
        int32_t to;
    };
    const Case cases[] = {
        {5, k::gp_padr, 0, 0, 6},        {5, k::gp_padl, 0, 0, 4},         {5, k::gp_padu, 0, 0, 2},
        {5, k::gp_padd, 0, 0, 8},        {1, k::gp_padl, 0, 0, 1},         {4, k::gp_padr, 0, 0, 5},
        {5, 0, k::gp_axislh, 1, 6},      {5, 0, k::gp_axislh, -1, 4},      {5, 0, k::gp_axislv, -1, 2},
        {5, 0, k::gp_axislv, 1, 8},      {5, 0, k::gp_axisrh, 1, 6},       {5, 0, k::gp_axisrv, -1, 2},
    };
    Scene s(focustest::Grid());
    for (const Case& c : cases) {
        s.FocusOn(c.from);
        if (c.button) {
            s.TapPad(static_cast<int>(c.button));
        } else {
            s.h.PadAxis(static_cast<int>(c.axis), c.value);
            s.h.Step(1);
            s.h.PadAxis(static_cast<int>(c.axis), 0);
            s.h.Step(1);
        }
        EXPECT_EQ(s.Focus(), c.to) << "from " << c.from << " button " << c.button << " axis " << c.axis;
    }
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

// A widget's link for the pressed direction is followed even against the
// geometry; a link only replaces the choice for its own direction, and
// "Used up via overwrite" is logged for up alone.
TEST(FocusNavigation, ExplicitLinksWinOverTheBestCandidate) {
    struct Case {
        const char* name;
        gs::GameVar link;
        int32_t linkTo;  // local name
        int key;
        int32_t to;
        bool upLog;
    };
    const Case cases[] = {
        {"right link to the far left", v::rightoverwrite, 4, vk::Right, 4, false},
        {"left link to a corner", v::leftoverwrite, 9, vk::Left, 9, false},
        {"down link upward", v::downoverwrite, 2, vk::Down, 2, false},
        {"up link downward", v::upoverwrite, 8, vk::Up, 8, true},
        {"a right link leaves left alone", v::rightoverwrite, 1, vk::Left, 4, false},
    };
    for (const Case& c : cases) {
        Scene s(focustest::Grid());
        Set(s.Id(5), c.link, s.Id(c.linkTo));
        s.FocusOn(5);
        s.Tap(c.key);
        EXPECT_EQ(s.Focus(), c.to) << c.name;
        EXPECT_EQ(s.h.Log().find("Used up via overwrite") != std::string::npos, c.upLog) << c.name;
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// A link to an invisible widget is refused with its log line and the focus
// stays; an invisible widget is no candidate of the directional choice.
TEST(FocusNavigation, InvisibleWidgetsAreNotFocused) {
    Scene s(focustest::Grid());
    for (int32_t l : {3, 6, 9}) focustest::SetB(s.Id(l), bv::visible, 0);
    s.FocusOn(5);
    s.Tap(vk::Right);
    EXPECT_EQ(s.Focus(), 5) << "every widget on the right is invisible";
    Set(s.Id(5), v::upoverwrite, s.Id(6));
    s.Tap(vk::Up);
    EXPECT_EQ(s.Focus(), 5);
    EXPECT_THAT(s.h.Log(), HasSubstr("Move target " + std::to_string(s.Id(6)) + " (o_shape) not visible."));
}

// Counts the activations one select press and release gives: User event 0
// runs (event_user(0) from the manager's step) or the left-release event is
// performed (event_perform(ev_mouse, ev_left_release)).
struct Activations {
    int user0 = 0, leftRelease = 0;
};
Activations CountActivations(harness::CallLog& calls) {
    Activations a;
    for (const harness::BuiltinCall& c : calls.Named("event_user"))
        if (c.Num(0) == 0) ++a.user0;
    for (const harness::BuiltinCall& c : calls.Named("event_perform"))
        if (c.Num(0) == 6 && c.Num(1) == 7) ++a.leftRelease;
    return a;
}

// The press sound of the level family: sound 25 through the interface sound
// script.
int PressSounds(harness::CallLog& calls) {
    int n = 0;
    for (const harness::BuiltinCall& c : calls.Named("audio_play_sound_on"))
        if (c.Num(1) == snd::snd_press) ++n;
    return n;
}

// Select (space, enter, gp_face1) pressed marks the focused widget held;
// released, it runs the widget's action once and clears the mark. An
// interactable runs User event 0 (unless accused or excluded from the faker
// choice) and gets no press sound; a level-family widget performs its
// left-release event and plays the press sound.
TEST(FocusNavigation, SelectPressAndReleaseRunTheFocusedWidgetsAction) {
    struct Case {
        const char* name;
        int32_t object;
        int key;             // or 0: gp_face1
        double accusedstate, cantbefaker, won;
        double heldAfterPress;
        int user0, leftRelease, pressSounds;
    };
    const Case cases[] = {
        {"interactable, space", obj::o_shape, vk::Space, 0, 0, 0, 1, 1, 0, 0},
        {"interactable, enter", obj::o_shape, vk::Enter, 0, 0, 0, 1, 1, 0, 0},
        {"interactable, gp_face1", obj::o_shape, 0, 0, 0, 0, 1, 1, 0, 0},
        {"interactable already accused", obj::o_shape, vk::Space, 1, 0, 0, 1, 0, 0, 0},
        {"interactable that cannot be the faker", obj::o_shape, vk::Space, 0, 1, 0, 1, 0, 0, 0},
        {"interactable after the win", obj::o_shape, vk::Space, 0, 0, 1, 0, 0, 0, 0},
        {"level parent, space", obj::o_levelsparent, vk::Space, 0, 0, 0, 1, 0, 1, 1},
        {"settings toggle, gp_face1", obj::o_audiotoggle, 0, 0, 0, 0, 1, 0, 1, 1},
        {"level button after the win", obj::o_tutorialselect, vk::Space, 0, 0, 1, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        std::vector<focustest::Placed> grid = focustest::Grid(c.object);
        Scene s(grid);
        Set(s.Id(5), v::accusedstate, c.accusedstate);
        Set(s.Id(5), v::i_cantbefaker, c.cantbefaker);
        s.FocusOn(5);
        s.h.SetGlobal(v::won, c.won);
        s.h.Step(1);
        s.h.Calls().Clear();
        if (c.key) s.h.Press(c.key); else s.h.PadDown(static_cast<int>(k::gp_face1));
        s.h.Step(1);
        EXPECT_EQ(Num(Get(s.Id(5), v::i_held)), c.heldAfterPress) << c.name;
        if (c.key) s.h.Release(c.key); else s.h.PadUp(static_cast<int>(k::gp_face1));
        s.h.Step(1);
        const Activations a = CountActivations(s.h.Calls());
        EXPECT_EQ(a.user0, c.user0) << c.name;
        EXPECT_EQ(a.leftRelease, c.leftRelease) << c.name;
        EXPECT_EQ(PressSounds(s.h.Calls()), c.pressSounds) << c.name;
        if (!c.won) {
            EXPECT_EQ(Num(Get(s.Id(5), v::i_held)), 0) << c.name << ": the release clears the mark";
        }
        EXPECT_EQ(s.Focus(), 5) << c.name;
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// A press on one widget and a release after the focus moved on activates
// nothing (the move cleared the mark); a release without a press neither.
TEST(FocusNavigation, AReleaseWithoutItsPressActivatesNothing) {
    Scene s(focustest::Grid());
    s.FocusOn(5);
    s.h.Press(vk::Space);
    s.h.Step(1);
    EXPECT_EQ(Num(Get(s.Id(5), v::i_held)), 1);
    s.Tap(vk::Right);
    EXPECT_EQ(s.Focus(), 6);
    EXPECT_EQ(Num(Get(s.Id(5), v::i_held)), 0) << "the move clears the mark on the widget it leaves";
    s.h.Calls().Clear();
    s.h.Release(vk::Space);
    s.h.Step(1);
    EXPECT_EQ(CountActivations(s.h.Calls()).user0, 0);
}

// Whatever keeps the manager idle keeps both moves and select from working:
// a room transition, and a room with one widget.
TEST(FocusNavigation, TheManagerIsIdleDuringATransitionAndWithOneWidget) {
    struct Case {
        const char* name;
        int32_t widgets;
        bool transition;
    };
    const Case cases[] = {
        {"transition", 9, true},
        {"one widget", 1, false},
    };
    for (const Case& c : cases) {
        std::vector<focustest::Placed> grid = focustest::Grid();
        grid.resize(c.widgets);
        Scene s(grid);
        s.FocusOn(1);
        if (c.transition) s.h.Call("instance_create_depth", {0, 0, 0, obj::o_transition});
        s.h.Step(1);
        s.Tap(vk::Right);
        s.Tap(vk::Down);
        EXPECT_EQ(s.Focus(), 1) << c.name;
        s.h.Calls().Clear();
        s.Tap(vk::Space);
        EXPECT_EQ(CountActivations(s.h.Calls()).user0, 0) << c.name;
        EXPECT_EQ(Num(Get(s.Id(1), v::i_held)), 0) << c.name;
        EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), 1) << c.name;
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// In mouse mode the manager is idle: the focus is kept but unmarked and
// nothing moves. The first key press (or gamepad button) only switches to
// focus controls and marks the focused interactable; the next one moves. A
// mouse press switches back.
TEST(FocusNavigation, MouseModeIsIdleAndTheFirstKeyPressSwitchesToFocusControls) {
    for (const bool pad : {false, true}) {
        Scene s(focustest::Grid(), rm::EndScreen, false);
        const char* name = pad ? "gamepad" : "keyboard";
        EXPECT_EQ(Num(s.h.Global(v::inputmethod)), 0) << name;
        EXPECT_EQ(Num(Get(s.manager, v::disabled)), 1) << name;
        EXPECT_EQ(s.Focus(), 1) << name << ": the collection focuses the first widget, unmarked";
        EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), 0) << name;

        if (pad) s.TapPad(static_cast<int>(k::gp_padr)); else s.Tap(vk::Right);
        EXPECT_EQ(Num(s.h.Global(v::inputmethod)), 1) << name;
        EXPECT_EQ(Num(Get(s.manager, v::disabled)), 0) << name;
        EXPECT_EQ(s.Focus(), 1) << name << ": the switching press moves nothing";
        EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), 1) << name;
        EXPECT_THAT(s.h.Log(), HasSubstr("Switched to focus controls")) << name;

        if (pad) s.TapPad(static_cast<int>(k::gp_padr)); else s.Tap(vk::Right);
        EXPECT_EQ(s.Focus(), 2) << name;

        s.h.MouseTo(5, 5);
        s.h.Click(harness::mb::Left);
        EXPECT_EQ(Num(s.h.Global(v::inputmethod)), 0) << name;
        EXPECT_EQ(Num(Get(s.manager, v::disabled)), 1) << name;
        EXPECT_EQ(Num(Get(s.Id(2), v::i_keyover)), 0) << name;
        Set(s.manager, v::pressed, 99);
        s.h.Step(1);
        EXPECT_EQ(Num(Get(s.manager, v::pressed)), 99) << name << ": in mouse mode the step does nothing";
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << name;
    }
}

// With select held on a slider or on a level button that leads to a room,
// the direction keys belong to the widget; a level button without a room
// does not hold them.
TEST(FocusNavigation, SelectHeldOnASliderOrLevelButtonKeepsTheFocus) {
    struct Case {
        const char* name;
        int32_t object;
        double target;
        int32_t to;
    };
    const Case cases[] = {
        {"slider", obj::o_musicslider, 0, 5},
        {"level button with a room", obj::o_tutorialselect, 4, 5},
        {"level button without a room", obj::o_tutorialselect, 0, 6},
        {"plain interactable", obj::o_shape, 0, 6},
    };
    for (const Case& c : cases) {
        Scene s(focustest::Grid(c.object));
        Set(s.Id(5), v::target, c.target);
        s.FocusOn(5);
        s.h.Press(vk::Space);
        s.h.Step(1);
        s.Tap(vk::Right);
        EXPECT_EQ(s.Focus(), c.to) << c.name;
    }
}

// A focused widget destroyed, a link to an object without instances, and a
// move to noone leave the focus on noone without reading anything dead; the
// next move starts again from where the manager stands.
TEST(FocusNavigation, DeadTargetsLeaveTheFocusOnNoone) {
    {
        Scene s(focustest::Grid());
        s.FocusOn(5);
        s.h.Step(1);
        s.h.Call("instance_destroy", {s.Id(5)});
        s.h.Step(2);
        EXPECT_EQ(s.Focus(), 0) << "destroyed focus";
        s.Tap(vk::Right);
        EXPECT_EQ(s.Focus(), 6) << "the next move starts at the manager's place";
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
    {
        Scene s(focustest::Grid());
        Set(s.Id(5), v::rightoverwrite, obj::o_ripple);
        s.FocusOn(5);
        s.Tap(vk::Right);
        EXPECT_EQ(s.Focus(), 0) << "link to an object without instances";
        EXPECT_EQ(Num(Get(s.Id(5), v::i_keyover)), 0);
        EXPECT_EQ(Num(Get(s.manager, v::previnst)), s.Id(5));
        EXPECT_THAT(s.h.Log(), HasSubstr("Move target " + std::to_string(obj::o_ripple) + " has no instance."));
        s.Tap(vk::Left);
        EXPECT_EQ(s.Focus(), 4);
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
    {
        Scene s(focustest::Grid());
        s.FocusOn(5);
        libtest::Script(krl_Script_move_focus, kNoone);
        EXPECT_EQ(s.Focus(), 0) << "noone";
        s.h.Step(2);
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
    {
        // The widget the mark glides from destroyed: the mark rests on the
        // new widget's corner at once.
        Scene s(focustest::Grid());
        s.FocusOn(4);
        s.Tap(vk::Right);
        s.h.Call("instance_destroy", {s.Id(4)});
        s.h.Calls().Clear();
        s.h.Step(1);
        EXPECT_EQ(s.Focus(), 5);
        const std::vector<harness::BuiltinCall> marks = s.h.Calls().Named("draw_sprite");
        ASSERT_FALSE(marks.empty());
        EXPECT_EQ(marks.back().Num(2), 640 + 24);
        EXPECT_EQ(marks.back().Num(3), 360 + 24);
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
    {
        // A widget destroyed in the step of a collection still counts in
        // instance_count, so the search meets noone; it is passed over and
        // nothing (not noone) gets the focus.
        Scene s(focustest::Grid());
        libtest::Script(krl_Script_move_focus, kNoone);
        for (int32_t l = 1; l <= 9; ++l) focustest::SetB(s.Id(l), bv::visible, 0);
        s.h.Call("instance_destroy", {s.Id(5)});
        DVObjectBase* self = focustest::Inst(s.manager);
        DVObjectBase* other = self;
        gs::Frame F("focus_test", 0, self, other);
        EXPECT_EQ(s.h.Find(gs::all.id, static_cast<int>(Num(F.me(bv::instance_count).get())) - 1), kNoone)
            << "the case this checks";
        F.call(bi::event_perform, k::ev_alarm, 0);
        EXPECT_EQ(Num(Get(s.manager, v::focusedinstance)), kNoone);
        EXPECT_EQ(Num(s.h.Call("array_length_1d", {Get(s.manager, v::interactables)})), 8);
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
}

}  // namespace

}  // namespace game_navigation_test
