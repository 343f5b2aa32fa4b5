// The focus manager's collection and the focus scripts: which instances are
// collected and which takes the first focus, what a move changes (previnst,
// startinstance, the jump counter, the marks), the answers of in_focus and
// menustate, and the manager's room lifecycle.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/game/focus/focus_support.h"

namespace game_manager_test {

using focustest::Get;
using focustest::kNoone;
using focustest::Num;
using focustest::Placed;
using focustest::Scene;
using focustest::Set;
using focustest::SetB;
using focustest::Val;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace {

// The collected instances as local names, in order.
std::vector<int32_t> Collected(Scene& s) {
    std::vector<int32_t> out;
    const Val list = Get(s.manager, v::interactables);
    const int32_t n = static_cast<int32_t>(Num(s.h.Call("array_length_1d", {list})));
    for (int32_t i = 0; i < n; ++i) {
        int32_t local = -1;
        for (int32_t l = 1; l <= s.count; ++l)
            if (Num(list[i]) == s.Id(l)) local = l;
        out.push_back(local);
    }
    return out;
}

// Both families are collected in instance order: children of
// o_interactableparent (not that object itself), o_levelsparent itself and
// its children; nothing else. The first visible one takes the focus
// silently and becomes the start instance.
TEST(FocusManager, CollectsBothFamiliesAndFocusesTheFirstVisible) {
    Scene s({{obj::o_loading, 100, 100},
             {obj::o_interactableparent, 200, 100},
             {obj::o_shape, 300, 100},
             {obj::o_levelsparent, 400, 100},
             {obj::o_audiotoggle, 500, 100},
             {obj::o_musicslider, 600, 100},
             {obj::o_ripple, 700, 100}},
            rm::EndScreen, true);
    EXPECT_EQ(Collected(s), (std::vector<int32_t>{3, 4, 5, 6}));
    EXPECT_EQ(s.Focus(), 3);
    EXPECT_EQ(Num(Get(s.manager, v::startinstance)), s.Id(3));
    EXPECT_EQ(Num(Get(s.manager, v::timesincelastjump)), 100 + 2) << "silent, then two drawings";
    EXPECT_EQ(Num(Get(s.Id(3), v::i_keyover)), 1);
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

void Recollect(Scene& s) {
    DVObjectBase* self = focustest::Inst(s.manager);
    DVObjectBase* other = self;
    gs::Frame F("focus_test", 0, self, other);
    F.me(bv::alarm, 0) = 1;
}

// Invisible widgets met while nothing is focused are refused one by one
// (one log line each) and the next is tried; with none visible there is no
// focus.
TEST(FocusManager, InvisibleWidgetsAreCollectedButNotFocused) {
    for (const bool lastVisible : {true, false}) {
        Scene s({{obj::o_shape, 100, 100}, {obj::o_shape, 200, 100}, {obj::o_shape, 300, 100}});
        libtest::Script(krl_Script_move_focus, kNoone);
        for (int32_t l = 1; l <= 3; ++l) SetB(s.Id(l), bv::visible, l == 3 && lastVisible ? 1 : 0);
        Recollect(s);
        s.h.Step(2);
        EXPECT_EQ(s.Focus(), lastVisible ? 3 : 0) << lastVisible;
        EXPECT_EQ(Collected(s).size(), 3u);
        const std::string log = s.h.Log();
        for (int32_t l = 1; l <= 3; ++l)
            EXPECT_EQ(log.find("Move target " + std::to_string(s.Id(l)) + " (o_shape) not visible.") !=
                          std::string::npos,
                      l < 3 || !lastVisible)
                << lastVisible << " " << l;
        EXPECT_THAT(s.h.Errors(), IsEmpty());
    }
}

// A new collection (alarm 0 set to 1, as the level select asks) keeps the
// focus and makes no sound; Room End drops the focus.
TEST(FocusManager, RecollectionKeepsTheFocusAndRoomEndDropsIt) {
    Scene s(focustest::Grid());
    s.FocusOn(7);
    s.h.Step(1);
    s.h.Calls().Clear();
    Recollect(s);
    s.h.Step(2);
    EXPECT_EQ(s.Focus(), 7);
    EXPECT_EQ(s.h.Calls().Count("audio_play_sound_on"), 0);
    EXPECT_EQ(Collected(s).size(), 9u);
    s.h.Goto(rm::Startup);
    EXPECT_EQ(Num(Get(s.manager, v::focusedinstance)), kNoone);
    EXPECT_EQ(Num(Get(s.manager, v::animated)), 1);
}

// move_focus: what each kind of move changes.
TEST(FocusScripts, MoveFocusChangesThePreviousStartCounterAndMarks) {
    struct Case {
        const char* name;
        std::vector<double> args;  // after the target (local 2)
        double disabled;
        bool invisibleTarget;
        int32_t focus;             // local name after the move
        int32_t previnst;          // local name or 0 for noone
        int32_t start;             // local name
        double counter;            // -1: unchanged
        double keyoverTarget, keyoverOld;
        int sounds;
    };
    const Case cases[] = {
        {"audible", {}, 0, false, 2, 1, 1, 0, 1, 0, 1},
        {"silent", {0}, 0, false, 2, 1, 1, 100, 1, 0, 0},
        {"silent, made the start", {0, 1}, 0, false, 2, 1, 2, 100, 1, 0, 0},
        {"mouse mode: moved, not marked", {0}, 1, false, 2, 1, 1, 100, 0, 0, 0},
        {"invisible: refused", {0}, 0, true, 1, 0, 1, -1, 0, 1, 0},
        {"invisible, forced", {0, 0, 1}, 0, true, 2, 1, 1, 100, 1, 0, 0},
    };
    for (const Case& c : cases) {
        Scene s(focustest::Grid());
        s.FocusOn(1);
        Set(s.manager, v::previnst, kNoone);
        Set(s.manager, v::timesincelastjump, 55);
        Set(s.manager, v::disabled, c.disabled);
        if (c.invisibleTarget) SetB(s.Id(2), bv::visible, 0);
        s.h.Calls().Clear();
        std::vector<Val> args{s.Id(2)};
        for (double a : c.args) args.push_back(a);
        libtest::ScriptWith(krl_Script_move_focus, args);
        EXPECT_EQ(s.Focus(), c.focus) << c.name;
        EXPECT_EQ(Num(Get(s.manager, v::previnst)), c.previnst ? s.Id(c.previnst) : kNoone) << c.name;
        EXPECT_EQ(Num(Get(s.manager, v::startinstance)), s.Id(c.start)) << c.name;
        EXPECT_EQ(Num(Get(s.manager, v::timesincelastjump)), c.counter < 0 ? 55 : c.counter) << c.name;
        EXPECT_EQ(Num(Get(s.Id(2), v::i_keyover)), c.keyoverTarget) << c.name;
        EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), c.keyoverOld) << c.name;
        EXPECT_EQ(s.h.Calls().Count("audio_play_sound_on"), c.sounds) << c.name;
        EXPECT_THAT(s.h.Errors(), IsEmpty()) << c.name;
    }
}

// Moving onto the focused instance changes only previnst (to noone); an
// object target marks every instance of the object; without a manager
// nothing moves and the log says so.
TEST(FocusScripts, MoveFocusEdgeCases) {
    Scene s(focustest::Grid());
    s.FocusOn(4);
    s.FocusOn(5);
    EXPECT_EQ(Num(Get(s.manager, v::previnst)), s.Id(4));
    Set(s.manager, v::timesincelastjump, 55);
    s.h.Calls().Clear();
    libtest::Script(krl_Script_move_focus, s.Id(5));
    EXPECT_EQ(Num(Get(s.manager, v::previnst)), kNoone);
    EXPECT_EQ(Num(Get(s.manager, v::timesincelastjump)), 55);
    EXPECT_EQ(s.h.Calls().Count("audio_play_sound_on"), 0);

    libtest::Script(krl_Script_move_focus, obj::o_shape, 0);
    EXPECT_EQ(Num(Get(s.manager, v::focusedinstance)), obj::o_shape);
    for (int32_t l = 1; l <= 9; ++l) EXPECT_EQ(Num(Get(s.Id(l), v::i_keyover)), 1) << l;
    s.h.Step(2);
    EXPECT_THAT(s.h.Errors(), IsEmpty()) << "an object as the focus steps and draws";

    s.h.Call("instance_destroy", {s.manager});
    s.h.Call("instance_destroy", {obj::o_KESTRAVO});
    libtest::Script(krl_Script_move_focus, s.Id(1));
    EXPECT_THAT(s.h.Log(), HasSubstr("Attempted to move focus, but no focus manager was found."));
}

// in_focus follows the input method: the mouse hover under the mouse, the
// key mark under keys; menustate reads and sets the level select's panel and
// is 0 without one.
TEST(FocusScripts, InFocusAndMenuState) {
    struct Case {
        double inputMethod, mouseover, keyover, expected;
    };
    const Case cases[] = {
        {0, 1, 0, 1}, {0, 0, 1, 0}, {1, 0, 1, 1}, {1, 1, 0, 0}, {1, 1, 1, 1}, {2, 1, 1, 0},
    };
    Scene s({{obj::o_shape, 100, 100}, {obj::o_shape, 300, 100}, {obj::o_levelselect, 0, 0}});
    for (const Case& c : cases) {
        s.h.SetGlobal(v::inputmethod, c.inputMethod);
        Set(s.Id(1), v::i_mouseover, c.mouseover);
        Set(s.Id(1), v::i_keyover, c.keyover);
        EXPECT_EQ(Num(libtest::Script(krl_Script_in_focus, s.Id(1))), c.expected)
            << c.inputMethod << " " << c.mouseover << " " << c.keyover;
        EXPECT_EQ(Num(libtest::ScriptOn(focustest::Inst(s.Id(1)), krl_Script_in_focus)), c.expected)
            << "the caller by default";
    }
    Set(s.Id(3), v::menu_state, 0);
    EXPECT_EQ(Num(libtest::Script(krl_Script_menustate, 2)), 0);
    EXPECT_EQ(Num(Get(s.Id(3), v::menu_state)), 2);
    EXPECT_EQ(Num(libtest::Script(krl_Script_menustate)), 2);
    s.h.Call("instance_destroy", {s.Id(3)});
    EXPECT_EQ(Num(libtest::Script(krl_Script_menustate)), 0);
    EXPECT_EQ(Num(libtest::Script(krl_Script_menustate, 1)), 0);
}

// focus(on) shows or hides the mark of a focused interactable only; a
// focused level-family widget keeps its mark.
TEST(FocusScripts, FocusSwitchesTheMarkOfInteractablesOnly) {
    Scene s({{obj::o_shape, 100, 100}, {obj::o_audiotoggle, 300, 100}});
    s.FocusOn(1);
    libtest::Script(krl_Script_focus, 0);
    EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), 0);
    libtest::Script(krl_Script_focus, 1);
    EXPECT_EQ(Num(Get(s.Id(1), v::i_keyover)), 1);
    s.FocusOn(2);
    libtest::Script(krl_Script_focus, 0);
    EXPECT_EQ(Num(Get(s.Id(2), v::i_keyover)), 1);
    EXPECT_THAT(s.h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_manager_test
