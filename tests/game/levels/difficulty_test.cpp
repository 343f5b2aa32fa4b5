// The difficulty controls: the slider of the settings panel (its range, the
// multiplier it sets and saves, its preview on the sample figures, the long
// hold that widens its range), the slider between puzzles (its place, the
// switch action taking the focus from the prompt buttons and giving it
// back), and the drawer of difficulty toggles of endless play (opening and
// closing, what the toggles draw, what activating one changes).
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/game/levels/levels_support.h"

namespace game_difficulty_test {

using gs::Val;
using harness::GameHarness;
using levels_test::Num;
using levels_test::Occurrences;
using levels_test::SetVar;
using levels_test::Text;
using levels_test::UserEvent;
using levels_test::Var;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
namespace vk = harness::vk;

namespace {

double Hsv(GameHarness& h, double hue, double sat, double val) {
    return Num(h.Call("make_colour_hsv", {hue, sat, val}));
}

// The focus manager's focused instance.
double Focused(GameHarness& h) {
    return Num(Var(h, gs::Val(h.Find(obj::o_focus, 0)), "focusedinstance"));
}

// ---- the slider of the settings panel ----

class SettingsSlider : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(7);
        h.Goto(rm::LevelSelect);
        h.Step(2);
        ASSERT_EQ(h.Count(obj::o_difficultyslider), 1);
        levels_test::Script(krl_Script_settingsmenu, 1);  // the settings panel shown
    }
    Val Slider() { return gs::Val(h.Find(obj::o_difficultyslider, 0)); }
    Val Make() { return h.Call("instance_create_depth", {0, 0, 0, obj::o_difficultyslider}); }

    GameHarness h;
};

// The range a slider opens in follows the multiplier it finds; the ends of
// the normal range stay in it.
TEST_F(SettingsSlider, OpensInTheRangeOfTheMultiplier) {
    struct Case {
        double m;
        int larger;
        double percent;
    };
    const Case cases[] = {
        {1, 0, 1.0 / 3}, {0.5, 0, 0}, {2, 0, 1}, {0.500001, 0, 0}, {0.49, 1, 0.24 / 2.75},
        {2.01, 1, 1.76 / 2.75}, {0.25, 1, 0}, {3, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.m);
        h.SetGlobal(v::diffmultiplier, c.m);
        const Val s = Make();
        EXPECT_EQ(Num(Var(h, s, "largerrange")), c.larger);
        EXPECT_NEAR(Num(Var(h, s, "percent")), c.percent, 1e-5);
        EXPECT_EQ(Num(Var(h, s, "heldtimer")), 0);
        EXPECT_EQ(Num(Var(h, s, "slidersprite")), spr::spr_difficultyknob);
        EXPECT_EQ(Num(Var(h, s, "presprite")), 1);
        EXPECT_TRUE(Num(Var(h, s, "visible"))) << "shown from the start in the level select";
        EXPECT_EQ(Num(Var(h, s, "i_drawgui")), 0);
        EXPECT_EQ(Num(Var(h, s, "unfocusable")), 0);
        h.Call("instance_destroy", {s});
    }
}

// Moving the slider sets the multiplier by range, the label follows, and the
// sample figures show the faker's difference at once: the second colour
// figure and the second Ebbinghaus figure are the fakers.
TEST_F(SettingsSlider, SetsTheMultiplierAndPreviewsIt) {
    struct Case {
        int larger;
        double percent, m;
        const char* label;
    };
    const Case cases[] = {
        {0, 0, 0.5, "50%"}, {0, 1, 2, "200%"}, {0, 0.5, 1.25, "125%"}, {1, 0, 0.25, "25%"}, {1, 1, 3, "300%"},
    };
    const Val s = Slider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        SetVar(h, s, "largerrange", c.larger);
        SetVar(h, s, "percent", c.percent);
        UserEvent(s, 0);
        EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), c.m, 1e-9);
        h.Step(1);
        EXPECT_EQ(Text(Var(h, s, "text")), c.label);

        const double real = Hsv(h, 128, 0, 128), fake = Hsv(h, 128, 0, 128 + 45 * c.m);
        ASSERT_EQ(h.Count(obj::o_colorparent), 3);
        for (int i = 0; i < 3; ++i) {
            const Val f = gs::Val(h.Find(obj::o_colorparent, i));
            EXPECT_EQ(Num(Var(h, f, "innercolor")), i == 1 ? fake : real) << "colour figure " << i;
            EXPECT_EQ(Num(Var(h, f, "outercolor")), Hsv(h, 128, 0, i % 2 == 0 ? 198 : 58)) << "colour figure " << i;
        }
        ASSERT_EQ(h.Count(obj::o_ebbinghaus), 3);
        for (int i = 0; i < 3; ++i) {
            const Val f = gs::Val(h.Find(obj::o_ebbinghaus, i));
            const bool circled = i == 2;  // the room code sets the third one's surround mode
            EXPECT_EQ(Num(Var(h, f, "wontargety")), Num(Var(h, f, "y")));
            EXPECT_EQ(Num(Var(h, f, "outerr")), circled ? 35 : 10);
            EXPECT_EQ(Num(Var(h, f, "dist")), circled ? 80 : 48);
            if (i == 1) {
                EXPECT_NEAR(Num(Var(h, f, "r")), circled ? 30 + 3.5 * c.m : 30 - 3.5 * c.m, 1e-9);
            }
        }
    }
    // At 300 % the faker's value 128 + 135 is clamped to 255.
    EXPECT_EQ(Hsv(h, 128, 0, 263), Hsv(h, 128, 0, 255));

    // The multiplier is what the save keeps and the load brings back.
    SetVar(h, s, "largerrange", 0);
    SetVar(h, s, "percent", 0.5);
    UserEvent(s, 0);
    levels_test::Script(krl_Script_save);
    EXPECT_TRUE(h.SaveFile("user-default/save.ini").Contains("Difficulty"));
    h.SetGlobal(v::diffmultiplier, 1);
    levels_test::Script(krl_Script_load);
    EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 1.25, 1e-6);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// With no sample figures the preview has nothing to change and no faker.
TEST_F(SettingsSlider, PreviewWithoutFiguresChangesNothing) {
    h.Call("instance_destroy", {obj::o_colorparent});
    h.Call("instance_destroy", {obj::o_ebbinghaus});
    h.Step(1);
    SetVar(h, Slider(), "percent", 1);
    UserEvent(Slider(), 0);
    EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 2, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Held at an end for 301 steps nothing changes; on the 302nd the wide range
// opens and the multiplier jumps to its end while the handle stays. Letting
// go resets the count; the slider between puzzles never widens.
TEST_F(SettingsSlider, ALongHoldAtAnEndOpensTheWideRange) {
    struct Case {
        double percent, wideEnd;
    };
    for (const Case& c : {Case{0, 0.25}, Case{1, 3}}) {
        SCOPED_TRACE(c.percent);
        h.SetGlobal(v::diffmultiplier, 0.5 + 1.5 * c.percent);
        const Val s = Make();
        EXPECT_EQ(Num(Var(h, s, "percent")), c.percent);
        // Held with the keys (focused and held), no direction pressed.
        SetVar(h, s, "i_keyover", 1);
        SetVar(h, s, "i_held", 1);
        h.Step(150);
        SetVar(h, s, "i_held", 0);
        h.Step(1);
        EXPECT_EQ(Num(Var(h, s, "heldtimer")), 0) << "letting go resets the count";
        SetVar(h, s, "i_held", 1);
        h.Step(301);
        EXPECT_EQ(Num(Var(h, s, "largerrange")), 0);
        EXPECT_EQ(Num(Var(h, s, "heldtimer")), 301);
        h.Calls().Clear();
        h.Step(1);
        EXPECT_EQ(Num(Var(h, s, "largerrange")), 1);
        EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), c.wideEnd, 1e-9);
        EXPECT_EQ(Num(Var(h, s, "percent")), c.percent);
        bool rangeSound = false;
        for (const harness::BuiltinCall& call : h.Calls().Named("audio_play_sound_on"))
            rangeSound = rangeSound || call.Num(1) == snd::snd_miss;
        EXPECT_TRUE(rangeSound);
        h.Step(1);
        EXPECT_EQ(Num(Var(h, s, "heldtimer")), 302) << "the count goes on";
        h.Call("instance_destroy", {s});
        h.Call("instance_destroy", {obj::o_difficultyslider});
    }
}

// ---- the slider between puzzles ----

class IntermissionSlider : public ::testing::Test {
protected:
    // The first difficulty of a three-difficulty puzzle won and clicked on:
    // the held cover with the offer and the slider.
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(7);
        Val table = h.Global(v::difficulties);
        table.at(rm::Ponzo) = 3;
        h.SetGlobal(v::difficulties, table);
        h.SetGlobal(v::diffmultiplier, 1);
        h.Goto(rm::Ponzo);
        h.Step(1);
        h.SetGlobal(v::level, 1);
        h.SetGlobal(v::points, 25);
        h.SetGlobal(v::won, 1);
        h.MouseTo(20, 700);
        h.Click(harness::mb::Left);
        ASSERT_EQ(h.Count(obj::o_difficultyslider), 1);
        ASSERT_EQ(h.Count(obj::o_promptcontinue), 1);
    }
    Val Slider() { return gs::Val(h.Find(obj::o_difficultyslider, 0)); }
    Val Continue() { return gs::Val(h.Find(obj::o_promptcontinue, 0)); }
    // The focus is on the continue button (the instance, or its object).
    bool OnContinue() { return Focused(h) == Num(Continue()) || Focused(h) == obj::o_promptcontinue; }
    void Keys() {
        levels_test::Script(krl_Script_input_keys);
        h.Step(1);  // the cleared buttons come free
    }
    void Mouse() { levels_test::Script(krl_Script_input_mouse); }
    // The prompt drawn centred under the slider's left end in the last
    // frame: a half-size key cap (its sprite and frame, and the label of a
    // blank cap) or gamepad button; sprite -1 for none.
    struct Prompt {
        double sprite = -1, frame = -1;
        std::string label;
    };
    Prompt PromptUnderSlider() {
        const double cx = 420 - 15, cy = 80 + 40;
        Prompt p;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_sprite_ext")) {
            const bool cap = c.Num(2) == cx - 25 && c.Num(3) == cy - 22;
            const bool button =
                c.Num(0) == static_cast<double>(spr::spr_padbuttons) && c.Num(2) == cx && c.Num(3) == cy - 22;
            if ((cap || button) && c.Num(4) == 0.5 && c.Num(5) == 0.5) {
                p.sprite = c.Num(0);
                p.frame = c.Num(1);
            }
        }
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_text_ext"))
            if (c.Num(0) == cx && c.Num(1) == cy && c.args.size() > 2) p.label = c.args[2].text;
        return p;
    }
    bool KeyIconUnderSlider() { return PromptUnderSlider().sprite >= 0; }

    GameHarness h{{.gamepad = true}};
};

// Made hidden, shown one step on at the top centre of the window, drawn in
// the GUI, usable while the puzzle is won, out of the arrow navigation and
// without the preview of the settings panel.
TEST_F(IntermissionSlider, ShowsAtTheTopCentreOverTheHeldCover) {
    const Val s = Slider();
    EXPECT_EQ(Num(Var(h, s, "i_drawgui")), 2);
    EXPECT_EQ(Num(Var(h, s, "i_transitionactive")), 1);
    EXPECT_EQ(Num(Var(h, s, "unfocusable")), 1);
    EXPECT_NEAR(Num(Var(h, s, "percent")), 1.0 / 3, 1e-9);
    h.Step(2);
    EXPECT_TRUE(Num(Var(h, s, "visible")));
    EXPECT_EQ(Num(Var(h, s, "x")), 1280 / 2 - 220);
    EXPECT_EQ(Num(Var(h, s, "y")), 80);
    EXPECT_EQ(Text(Var(h, s, "text")), "100%");
    SetVar(h, s, "percent", 1);
    UserEvent(s, 0);
    EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 2, 1e-9);

    // Held at an end for long, it keeps its normal range.
    SetVar(h, s, "i_keyover", 1);
    SetVar(h, s, "i_held", 1);
    SetVar(h, s, "tabfocus", 0);
    h.Step(310);
    EXPECT_EQ(Num(Var(h, s, "largerrange")), 0);
    EXPECT_EQ(Num(Var(h, s, "heldtimer")), 0);
    EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 2, 1e-9);
}

// Dragged with the pointer (in the GUI), the slider follows at most 0.2 a
// step and the multiplier with it, while the puzzle waits, won.
TEST_F(IntermissionSlider, DraggingWithThePointerSetsTheMultiplier) {
    h.Step(2);
    const Val s = Slider();
    // The track runs from x + 50 to x + 470 (x = 420): 80 % at 806.
    h.MouseTo(806, 80);
    h.Step(1);
    h.MouseDown(harness::mb::Left);
    h.Step(6);
    EXPECT_NEAR(Num(Var(h, s, "percent")), 0.8, 1e-6);
    EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 1.7, 1e-6);
    h.MouseUp(harness::mb::Left);
    h.Step(1);
    EXPECT_EQ(Text(Var(h, s, "text")), "170%");
    EXPECT_EQ(h.Count(obj::o_promptcontinue), 1) << "the drag answers no prompt";
}

// The prompt under the slider names the switch action's input as the live
// key map holds it: Tab or the gamepad's select button by default, and a
// key or button the player bound to the action once bound (its cap picture,
// or a blank cap with its name).
TEST_F(IntermissionSlider, ThePromptShowsTheSwitchActionsInputFromTheLiveKeyMap) {
    struct Case {
        const char* what;
        bool pad;
        int bound;  // added to the switch action's row; 0: the default map
        double sprite, frame;
        const char* label;
    };
    const Case cases[] = {
        {"Tab", false, 0, spr::spr_key_tab, 0, ""},
        {"rebound to T", false, 'T', spr::spr_keycap_letters, 'T' - 64, ""},
        {"rebound to numpad 5", false, 101, spr::spr_keycap_blank, 0, "Num- pad 5"},
        {"rebound to a key the menu already gives another action", false, static_cast<int>(k::vk_enter),
         spr::spr_key_enter, 0, ""},
        {"gamepad select", true, 0, spr::spr_padbuttons, 10, ""},
        {"gamepad rebound to B", true, -6, spr::spr_padbuttons, 6, ""},
    };
    h.Step(2);
    const Val defaultKeys = h.Global(v::key);
    const Val defaultPads = h.Global(v::ctr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Val keys = defaultKeys;
        Val pads = defaultPads;
        if (c.bound != 0 && !c.pad) keys.at(6, 1) = c.bound;
        if (c.bound != 0 && c.pad) pads.at(6, 2) = c.bound;
        h.SetGlobal(v::key, keys);
        h.SetGlobal(v::ctr, pads);
        Keys();
        h.SetGlobal(v::promptstodisplay, c.pad ? 1 : 0);
        h.Calls().Clear();
        h.Step(1);
        const Prompt p = PromptUnderSlider();
        EXPECT_EQ(p.sprite, c.sprite);
        EXPECT_EQ(p.frame, c.frame);
        EXPECT_EQ(p.label, c.label);
    }
    // The key shown is the key that works: the bound T takes the focus.
    Val keys = defaultKeys;
    keys.at(6, 1) = 'T';
    h.SetGlobal(v::key, keys);
    h.SetGlobal(v::promptstodisplay, 0);
    Keys();
    h.Tap('T');
    EXPECT_EQ(Num(Var(h, Slider(), "tabfocus")), 1);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// The switch action (Tab, or the gamepad's select) puts the focus on the
// slider and holds it, and the prompt buttons stand back; the switch or back
// action, or the mouse, hands it back to the continue button.
TEST_F(IntermissionSlider, TheSwitchActionTakesTheFocusAndEachWayBackReturnsIt) {
    struct Case {
        const char* what;
        int key;  // -1 the gamepad's select button, 0 the mouse in use again
    };
    const Case cases[] = {{"Tab", vk::Tab}, {"Escape", vk::Escape}, {"Backspace", vk::Backspace},
                          {"gamepad select", -1}, {"mouse", 0}};
    h.Step(2);
    const Val s = Slider();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Keys();
        if (c.key == -1) {
            h.PadDown(static_cast<int>(k::gp_select));
            h.Step(1);
            h.PadUp(static_cast<int>(k::gp_select));
            h.Step(1);
        } else {
            h.Tap(vk::Tab);
        }
        EXPECT_EQ(Num(Var(h, s, "tabfocus")), 1);
        EXPECT_EQ(Num(Var(h, s, "i_held")), 1);
        EXPECT_EQ(Focused(h), Num(s));
        h.Calls().Clear();
        h.Step(1);
        EXPECT_TRUE(KeyIconUnderSlider());
        EXPECT_EQ(Num(Var(h, Continue(), "i_held")), 0) << "the buttons stand back";
        EXPECT_EQ(h.Count(obj::o_promptcontinue), 1);
        if (c.key == vk::Tab) {
            // Right held for ten steps moves the slider ten key steps.
            const double before = Num(Var(h, s, "percent"));
            h.Press(vk::Right);
            h.Step(10);
            h.Release(vk::Right);
            h.Step(1);
            const double after = Num(Var(h, s, "percent"));
            EXPECT_NEAR(after - before, 10 * 0.006, 0.0061);
            EXPECT_GT(after, before + 0.05);
            EXPECT_NEAR(Num(h.Global(v::diffmultiplier)), 0.5 + 1.5 * after, 1e-9);
            EXPECT_EQ(h.Count(obj::o_promptcontinue), 1);
        }

        if (c.key == -1) {
            h.PadDown(static_cast<int>(k::gp_select));
            h.Step(1);
            h.PadUp(static_cast<int>(k::gp_select));
            h.Step(1);
        } else if (c.key == 0) {
            Mouse();
            h.Step(1);
        } else {
            h.Tap(c.key);
        }
        EXPECT_EQ(Num(Var(h, s, "tabfocus")), 0);
        EXPECT_TRUE(OnContinue()) << Focused(h);
        EXPECT_EQ(h.Count(obj::o_promptcontinue), 1) << "the key that handed the focus back does not answer";
        EXPECT_EQ(h.Count(obj::o_transition), 1);
    }
    const std::string log = h.Log();
    EXPECT_EQ(Occurrences(log, "[Intermission] Put focus on difficulty slider"), 5);
    EXPECT_EQ(Occurrences(log, "[Intermission] Put focus on prompt button"), 5);
    Mouse();
    h.Step(1);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_FALSE(KeyIconUnderSlider()) << "no key icon while the mouse is in use";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// ---- the drawer of difficulty toggles ----

class Drawer : public ::testing::Test {
protected:
    // Endless play in a puzzle of four difficulties: three toggles.
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(7);
        Val table = h.Global(v::difficulties);
        table.at(rm::Ponzo) = 4;
        h.SetGlobal(v::difficulties, table);
        h.SetGlobal(v::endlessmode, 1);
        h.MouseTo(640, 360);
        Enter();
    }
    void Enter() {
        h.Goto(rm::Ponzo);
        h.Step(1);
        ASSERT_EQ(h.Count(obj::o_difficultytoggle), 3);
    }
    Val Toggle(int diff) {
        for (const Val& t : levels_test::Instances(h, obj::o_difficultytoggle))
            if (Num(Var(h, t, "diff")) == diff) return t;
        return Val(-4);
    }
    // Under key control, the room's back button shown and given the focus.
    Val FocusTheBackButton() {
        levels_test::Script(krl_Script_input_keys);
        h.Step(2);
        const Val back = gs::Val(h.Find(obj::o_backbutton, 0));
        SetVar(h, back, "visible", 1);
        levels_test::Script(krl_Script_move_focus, back, 0, 1);
        h.Step(1);
        return back;
    }
    int DrawerSounds() {
        int n = 0;
        for (const harness::BuiltinCall& c : h.Calls().Named("audio_play_sound_on"))
            if (c.Num(1) == snd::snd_drawer) ++n;
        return n;
    }

    GameHarness h;
};

// The pointer in the corner opens the drawer in five steps with one sound,
// away from it closes it in five with one more; the toggles stack up from
// the bottom left. A won puzzle ignores the corner.
TEST_F(Drawer, ThePointerInTheCornerOpensItAndAwayClosesIt) {
    h.Step(1);
    for (int d = 0; d < 3; ++d) {
        EXPECT_EQ(Num(Var(h, Toggle(d), "vis")), 0);
        EXPECT_EQ(Num(Var(h, Toggle(d), "x")), 35 - 30);
        EXPECT_EQ(Num(Var(h, Toggle(d), "y")), 720 - 30 - 55 * d);
    }
    h.Calls().Clear();
    h.MouseTo(20, 700);
    h.Step(4);
    EXPECT_NEAR(Num(Var(h, Toggle(0), "vis")), 0.8, 1e-6);
    h.Step(1);
    for (int d = 0; d < 3; ++d) EXPECT_EQ(Num(Var(h, Toggle(d), "x")), 35);
    EXPECT_EQ(DrawerSounds(), 1);
    h.Step(3);
    EXPECT_EQ(DrawerSounds(), 1);

    h.MouseTo(200, 700);
    h.Step(5);
    EXPECT_NEAR(Num(Var(h, Toggle(2), "vis")), 0, 1e-9);
    EXPECT_EQ(DrawerSounds(), 2);

    // The corner's edges: 60 from the left, 275 above the bottom.
    const int corners[][3] = {{59, 446, 1}, {60, 700, 0}, {20, 445, 0}};
    for (const auto& c : corners) {
        h.MouseTo(c[0], c[1]);
        h.Step(5);
        EXPECT_NEAR(Num(Var(h, Toggle(1), "vis")), c[2], 1e-9) << c[0] << "," << c[1];
        h.MouseTo(300, 300);
        h.Step(5);
    }

    h.SetGlobal(v::won, 1);
    h.MouseTo(20, 700);
    h.Step(5);
    EXPECT_NEAR(Num(Var(h, Toggle(0), "vis")), 0, 1e-9) << "no pointer opening once won";
}

// Focus navigation: the switch action jumps into the drawer, which opens;
// down on the bottom toggle wraps to the top one; the switch action again
// hands the focus to the room's start instance and the drawer closes.
TEST_F(Drawer, TheSwitchActionMovesTheFocusInAndOut) {
    // Another widget holds the focus and is the room's start instance.
    const Val back = FocusTheBackButton();
    EXPECT_EQ(Num(Var(h, Toggle(0), "unfocusable")), 1);
    h.Tap(vk::Tab);
    EXPECT_EQ(Focused(h), Num(Toggle(0)));
    h.Step(5);
    EXPECT_EQ(Num(Var(h, Toggle(2), "vis")), 1);
    EXPECT_EQ(Num(Var(h, Toggle(2), "unfocusable")), 0);
    h.Tap(vk::Down);
    EXPECT_EQ(Focused(h), Num(Toggle(2)));
    h.Tap(vk::Up);
    EXPECT_EQ(Focused(h), Num(Toggle(0)));

    const double start = Num(Var(h, gs::Val(h.Find(obj::o_focus, 0)), "startinstance"));
    h.Tap(vk::Tab);
    EXPECT_EQ(Focused(h), start);
    EXPECT_EQ(start, Num(back));
    h.Step(5);
    EXPECT_NEAR(Num(Var(h, Toggle(0), "vis")), 0, 1e-9);
    EXPECT_EQ(Num(Var(h, Toggle(0), "unfocusable")), 1);
}

// The focused widget destroyed under the drawer: the drawer does not read
// its object through the gone instance (a fatal read), it only stays shut.
TEST_F(Drawer, AFocusOnAWidgetThatIsGoneLeavesTheDrawerShut) {
    const Val back = FocusTheBackButton();
    h.Call("instance_destroy", {back});
    h.Step(5);
    EXPECT_NEAR(Num(Var(h, Toggle(0), "vis")), 0, 1e-9);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Activating a toggle flips its flag and restarts the puzzle; under focus
// navigation the same toggle of the new room takes the focus back with the
// drawer open. A second activation during the restart changes nothing; in
// debug mode Control flips the flag without a restart.
TEST_F(Drawer, ActivatingFlipsTheFlagAndRestartsThePuzzle) {
    levels_test::Script(krl_Script_input_keys);
    h.Step(2);
    UserEvent(Toggle(1), 0);
    EXPECT_EQ(Num(levels_test::At(h, v::distractions, 1)), 1);
    EXPECT_EQ(Num(h.Global(v::diffjusttoggled)), 1);
    ASSERT_EQ(h.Count(obj::o_transition), 1);
    UserEvent(Toggle(1), 0);
    EXPECT_EQ(Num(levels_test::At(h, v::distractions, 1)), 1) << "ignored while the transition runs";
    EXPECT_EQ(h.Count(obj::o_transition), 1);

    for (int i = 0; i < 200 && h.Count(obj::o_transition) > 0; ++i) h.Step(1);
    EXPECT_THAT(h.Log(), HasSubstr("STARTING ROOM: Ponzo"));
    EXPECT_EQ(Num(h.Global(v::diffjusttoggled)), -1);
    EXPECT_EQ(Focused(h), Num(Toggle(1)));
    for (int d = 0; d < 3; ++d) EXPECT_EQ(Num(Var(h, Toggle(d), "vis")), 1);

    h.SetGlobal(v::debug, 1);
    const int leftControl = static_cast<int>(k::vk_lcontrol);  // the engine merges both sides into Control
    h.Press(leftControl);
    h.Step(1);
    ASSERT_EQ(Num(h.Call("keyboard_check", {vk::Control})), 1);
    UserEvent(Toggle(0), 0);
    h.Release(leftControl);
    EXPECT_EQ(Num(levels_test::At(h, v::distractions, 0)), 1);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A flag that is on draws a grey disc with a black rim and a black number, a
// flag that is off two rings and an outlined white number; the fifth toggle
// of the Ultimate Shuffle reads "?!".
TEST_F(Drawer, TogglesDrawTheirFlagAndNumber) {
    struct Case {
        const char* what;
        double shuffletype;
        bool on;
        std::vector<double> radii;  // black then grey
        double outline;
        const char* fifth;
    };
    const Case cases[] = {
        {"off, shuffle", 15, false, {21, 20}, 1, "5"},
        {"on, ultimate shuffle", 24, true, {23, 20}, 0, "?!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.SetGlobal(v::shufflemode, 1);
        h.SetGlobal(v::shuffletype, c.shuffletype);
        Val flags = h.Call("array_create", {5, c.on ? 1 : 0});
        h.SetGlobal(v::distractions, flags);
        h.Goto(rm::Ponzo);
        h.Step(1);
        ASSERT_EQ(h.Count(obj::o_difficultytoggle), 5);
        h.Calls().Clear();
        h.Step(1);
        std::vector<double> radii;
        for (const harness::BuiltinCall& call : h.Calls().Named("draw_circle"))
            if (call.Num(0) == std::round(Num(Var(h, Toggle(0), "x"))) &&
                call.Num(1) == std::round(Num(Var(h, Toggle(0), "y")))) {
                radii.push_back(call.Num(2));
                EXPECT_EQ(call.Num(3), c.outline);
            }
        EXPECT_EQ(radii, c.radii);
        std::vector<std::string> labels;
        for (const harness::BuiltinCall& call : h.Calls().Named("draw_text"))
            if (call.args.size() >= 3 && call.args[2].isText && call.args[2].text.size() <= 2) labels.push_back(call.args[2].text);
        EXPECT_THAT(labels, ::testing::IsSupersetOf({"1", "2", "3", "4", c.fifth}));
    }
    h.SetGlobal(v::shufflemode, 0);
}

// Outside endless play, under the automated tester, and in a puzzle of one
// difficulty there is no drawer.
TEST_F(Drawer, NoDrawerOutsideEndlessPlayOrWithOneDifficulty) {
    h.SetGlobal(v::endlessmode, 0);
    h.Goto(rm::Ponzo);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_difficultytoggle), 0);
    h.SetGlobal(v::endlessmode, 1);
    Val table = h.Global(v::difficulties);
    table.at(rm::Ponzo) = 1;
    h.SetGlobal(v::difficulties, table);
    h.Goto(rm::Ponzo);
    h.Step(1);
    EXPECT_EQ(h.Count(obj::o_difficultytoggle), 0);
}

}  // namespace
}  // namespace game_difficulty_test
