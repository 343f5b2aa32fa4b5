// The action key maps and key_check: what the basic and default maps hold,
// held / pressed / released over keyboard and gamepad with and without the
// gamepad (the "-nogamepad" flag clears global.gamepad), clearing input and
// the switches between mouse and focus controls.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/library/input_codes.h"
#include "tests/game/library/library_support.h"

namespace game_key_check_test {

using harness::GameHarness;
using libtest::Filled;
using libtest::Num;
using libtest::Row;
using libtest::Script;
using libtest::Val;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace vk = harness::vk;

namespace {

// An action's answers in the three modes.
struct Modes {
    double held, pressed, released;
    bool operator==(const Modes&) const = default;
};

class KeyCheck : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(1);
        // What the controller's start-up sets up, with every button up.
        h.SetGlobal(v::gamepad, 1);
        h.SetGlobal(v::buttoncount, pad::Count);
        h.SetGlobal(v::buttonspressed, Filled(pad::Count, 0));
        h.SetGlobal(v::prevbuttonspressed, Filled(pad::Count, 0));
        Script(krl_Script_key_basicmap);
        Script(krl_Script_key_defaultmap);
    }

    Modes Check(int32_t act) {
        return {Num(Script(krl_Script_key_check, act)), Num(Script(krl_Script_key_check, act, 1)),
                Num(Script(krl_Script_key_check, act, 2))};
    }
    // The button state of a gamepad index now and in the step before.
    void Button(int32_t index, double now, double before) {
        Val a = h.Global(v::buttonspressed);
        Val b = h.Global(v::prevbuttonspressed);
        a.at(index) = now;
        b.at(index) = before;
        h.SetGlobal(v::buttonspressed, a);
        h.SetGlobal(v::prevbuttonspressed, b);
    }

    GameHarness h{harness::WithoutController()};
};

void PrintTo(const Modes& m, std::ostream* os) {
    *os << "{held " << m.held << ", pressed " << m.pressed << ", released " << m.released << "}";
}

TEST_F(KeyCheck, TheFillScriptsGiveTheLockedAndDefaultRows) {
    Script(krl_Script_key_basicmap);
    const Val key = h.Global(v::key), ctr = h.Global(v::ctr);
    EXPECT_EQ(Num(h.Call("array_height_2d", {key})), 7);
    const double lockedKeys[] = {38, 37, 40, 39, 32, 27, 9};
    const double lockedPads[] = {-3, 0, -1, -2, -5, -11, -10};
    for (int r = 0; r < 7; ++r) {
        EXPECT_THAT(Row(h, key, r), ElementsAre(lockedKeys[r])) << r;
        EXPECT_THAT(Row(h, ctr, r), ElementsAre(lockedPads[r])) << r;
    }
    Script(krl_Script_key_defaultmap);
    const Val k2 = h.Global(v::key), c2 = h.Global(v::ctr);
    EXPECT_THAT(Row(h, k2, 0), ElementsAre(38, 87, 90, 188));
    EXPECT_THAT(Row(h, k2, 1), ElementsAre(37, 65, 81));
    EXPECT_THAT(Row(h, k2, 2), ElementsAre(40, 83, 79));
    EXPECT_THAT(Row(h, k2, 3), ElementsAre(39, 68, 69));
    EXPECT_THAT(Row(h, k2, 4), ElementsAre(32, 13));
    EXPECT_THAT(Row(h, k2, 5), ElementsAre(27, 8));
    EXPECT_THAT(Row(h, k2, 6), ElementsAre(9));
    EXPECT_THAT(Row(h, c2, 0), ElementsAre(-3, -21, -15));
    EXPECT_THAT(Row(h, c2, 1), ElementsAre(0, -18, -12));
    EXPECT_THAT(Row(h, c2, 2), ElementsAre(-1, -19, -13));
    EXPECT_THAT(Row(h, c2, 3), ElementsAre(-2, -20, -14));
    EXPECT_THAT(Row(h, c2, 4), ElementsAre(-5, -4, -6, -8, -9, -16, -17, -22, -23));
    EXPECT_THAT(Row(h, c2, 5), ElementsAre(-11));
    EXPECT_THAT(Row(h, c2, 6), ElementsAre(-10, -7));
}

// Action 4 (select) held, by input, after the basic map alone and after the
// default map.
TEST_F(KeyCheck, SelectIsHeldByItsMappedInputsOnly) {
    struct Case {
        const char* name;
        int key;         // a keyboard key held, or 0
        int32_t button;  // a gamepad index held, or -1
        double basic, full;
    };
    const Case cases[] = {
        {"Space", vk::Space, -1, 1, 1},
        {"Enter", vk::Enter, -1, 0, 1},
        {"A", vk::Key('A'), -1, 0, 0},
        {"gp_face1", 0, pad::Face1, 1, 1},
        {"gp_face3", 0, pad::Face3, 0, 1},
        {"gp_face2", 0, pad::Face2, 0, 1},
        {"gp_shoulderl", 0, pad::ShoulderL, 0, 1},
        {"gp_shoulderr", 0, pad::ShoulderR, 0, 1},
        {"gp_shoulderlb", 0, pad::ShoulderLB, 0, 1},
        {"gp_shoulderrb", 0, pad::ShoulderRB, 0, 1},
        {"gp_stickl", 0, pad::StickL, 0, 1},
        {"gp_stickr", 0, pad::StickR, 0, 1},
        {"gp_face4 (tab)", 0, pad::Face4, 0, 0},
        {"gp_start (back)", 0, pad::Start, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.key) h.Press(c.key);
        if (c.button >= 0) Button(c.button, 1, 1);
        h.Step(1);
        Script(krl_Script_key_basicmap);
        EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select)), c.basic);
        Script(krl_Script_key_defaultmap);
        EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select)), c.full);
        if (c.key) h.Release(c.key);
        if (c.button >= 0) Button(c.button, 0, 0);
        h.Step(2);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Keyboard, action 1 (left: Left arrow, A, Q): a press counts only when no
// other key of the action was held, a release only when none stays held.
TEST_F(KeyCheck, KeyboardHeldPressedReleased) {
    struct Step {
        const char* what;
        int press, release;
        Modes expected;
    };
    const Step steps[] = {
        {"Left goes down", vk::Left, 0, {1, 1, 0}},
        {"Left held", 0, 0, {1, 0, 0}},
        {"A goes down while Left is held", vk::Key('A'), 0, {1, 0, 0}},
        {"A let go while Left is held", 0, vk::Key('A'), {1, 0, 0}},
        {"Left let go", 0, vk::Left, {0, 0, 1}},
        {"nothing", 0, 0, {0, 0, 0}},
        {"Q goes down alone", vk::Key('Q'), 0, {1, 1, 0}},
        {"Q let go", 0, vk::Key('Q'), {0, 0, 1}},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.press) h.Press(s.press);
        if (s.release) h.Release(s.release);
        h.Step(1);
        EXPECT_EQ(Check(action::Left), s.expected);
        EXPECT_EQ(Check(action::Right), (Modes{0, 0, 0}));
    }
}

// Gamepad, action 4 (select): the button state arrays now and before, with
// global.gamepad 1 and 0 ("-nogamepad").
TEST_F(KeyCheck, GamepadHeldPressedReleasedWithAndWithoutTheGamepad) {
    struct Case {
        const char* name;
        double face1, face1Before, face3, face3Before;
        Modes withPad, withoutPad;
    };
    const Case cases[] = {
        {"gp_face1 goes down", 1, 0, 0, 0, {1, 1, 0}, {0, 0, 0}},
        {"gp_face1 held", 1, 1, 0, 0, {1, 0, 0}, {0, 0, 0}},
        {"gp_face1 let go", 0, 1, 0, 0, {0, 0, 1}, {0, 0, 0}},
        {"gp_face3 goes down while gp_face1 is held", 1, 1, 1, 0, {1, 0, 0}, {0, 0, 0}},
        {"gp_face3 let go while gp_face1 is held", 1, 1, 0, 1, {1, 0, 0}, {0, 0, 0}},
        {"blocked and still held", -1, -1, 0, 0, {0, 0, 0}, {0, 0, 0}},
        {"blocked, then let go", 0, -1, 0, 0, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button(pad::Face1, c.face1, c.face1Before);
        Button(pad::Face3, c.face3, c.face3Before);
        h.SetGlobal(v::gamepad, 1);
        EXPECT_EQ(Check(action::Select), c.withPad);
        h.SetGlobal(v::gamepad, 0);
        EXPECT_EQ(Check(action::Select), c.withoutPad);
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Keyboard and gamepad together, and the keyboard alone without the pad.
TEST_F(KeyCheck, KeyboardAndGamepadTogether) {
    // Escape goes down while gp_start was already held: no press.
    Button(pad::Start, 1, 1);
    h.Press(vk::Escape);
    h.Step(1);
    EXPECT_EQ(Check(action::Back), (Modes{1, 0, 0}));
    h.SetGlobal(v::gamepad, 0);
    EXPECT_EQ(Check(action::Back), (Modes{1, 1, 0})) << "-nogamepad: the pad is not asked";
    // Escape let go while gp_start stays held: no release with the pad.
    h.SetGlobal(v::gamepad, 1);
    h.Release(vk::Escape);
    h.Step(1);
    EXPECT_EQ(Check(action::Back), (Modes{1, 0, 0}));
    h.SetGlobal(v::gamepad, 0);
    EXPECT_EQ(Check(action::Back), (Modes{0, 0, 1})) << "-nogamepad: releasing Escape releases back";
    // gp_start let go after Escape: the pad's release.
    h.SetGlobal(v::gamepad, 1);
    Button(pad::Start, 0, 1);
    EXPECT_EQ(Check(action::Back), (Modes{0, 0, 1}));
}

TEST_F(KeyCheck, OtherModesActionsAndKeyMapValues) {
    h.Press(vk::Space);
    h.Step(1);
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select, 3)), 0) << "mode 3";
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select, -1)), 0) << "mode -1";
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Select, 0.000001)), 1) << "mode 0 within the epsilon";
    EXPECT_EQ(Num(Script(krl_Script_key_check, 4.7)), 1) << "the action is truncated";
    EXPECT_EQ(Num(Script(krl_Script_key_check, 9, 0)), 0) << "a row that does not exist";
    // A slot holding 1 reads held whenever any key is; one holding 0 when none is.
    Val key = h.Global(v::key);
    key.at(action::Tab, 1) = 1;
    h.SetGlobal(v::key, key);
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Tab)), 1);
    h.Release(vk::Space);
    h.Step(1);
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Tab)), 0);
    key.at(action::Tab, 1) = 0;
    h.SetGlobal(v::key, key);
    EXPECT_EQ(Num(Script(krl_Script_key_check, action::Tab)), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Right after input_clear every action reads 0 in every mode, and a
// button held through it stays blocked until let go.
TEST_F(KeyCheck, ClearingInputBlocksEverything) {
    h.Press(vk::Space);
    Button(pad::Face1, 1, 0);
    h.Step(1);
    ASSERT_EQ(Check(action::Select), (Modes{1, 1, 0}));
    Script(krl_Script_input_clear);
    for (int32_t a = 0; a < 7; ++a) EXPECT_EQ(Check(a), (Modes{0, 0, 0})) << a;
    const Val now = h.Global(v::buttonspressed), before = h.Global(v::prevbuttonspressed);
    for (int32_t i = 0; i < pad::Count; ++i) {
        EXPECT_EQ(Num(now[i]), -1) << i;
        EXPECT_EQ(Num(before[i]), -1) << i;
    }
    EXPECT_THAT(h.Log(), HasSubstr("Cleared input.\n"));
}

// The input-method switches: the flag, the focus managers, the log, the
// cursor, and a clear.
TEST_F(KeyCheck, SwitchingBetweenMouseAndFocusControls) {
    h.SetGlobal(v::set_cursor, 1);
    h.SetGlobal(v::cursorhover, 0);
    h.SetGlobal(v::inputmethod, 0);
    const Val focus = h.Call("instance_create_depth", {0, 0, 0, obj::o_focus});
    DVObjectBase* manager = libtest::Instance(focus);
    libtest::SetInstanceVar(manager, v::focusedinstance, -4);
    libtest::SetInstanceVar(manager, v::disabled, 1);

    h.Calls().Clear();
    Script(krl_Script_input_keys);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);
    EXPECT_EQ(Num(libtest::InstanceVar(manager, v::disabled)), 0);
    EXPECT_EQ(Num(h.Global(v::buttonspressed)[0]), -1) << "input cleared";
    const std::vector<harness::BuiltinCall> cursor = h.Calls().Named("window_set_cursor");
    ASSERT_EQ(cursor.size(), 1u);
    EXPECT_EQ(cursor[0].Num(0), -1) << "no pointer under focus controls";
    EXPECT_EQ(Num(libtest::GlobalBuiltin(bv::cursor_sprite)), -1);

    h.Calls().Clear();
    Script(krl_Script_input_mouse);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 0);
    EXPECT_EQ(Num(libtest::InstanceVar(manager, v::disabled)), 1);
    EXPECT_EQ(Num(libtest::GlobalBuiltin(bv::cursor_sprite)), spr::spr_cursor) << "the game's pointer";
    ASSERT_EQ(h.Calls().Named("window_set_cursor").size(), 1u);
    EXPECT_EQ(h.Calls().Named("window_set_cursor")[0].Num(0), -1) << "the system pointer hidden";
    const std::string log = h.Log();
    const size_t keys = log.find("Switched to focus controls\nCleared input.\n");
    const size_t mouse = log.find("Switched to mouse controls\nCleared input.\n");
    EXPECT_NE(keys, std::string::npos);
    EXPECT_NE(mouse, std::string::npos);
    EXPECT_LT(keys, mouse);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_key_check_test
