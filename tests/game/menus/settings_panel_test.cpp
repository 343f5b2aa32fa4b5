// The settings panel of the level select with its toggles and buttons:
// opening and closing it (what shows, what leaves the focus navigation,
// what is saved), each toggle's flip with its press effect and its saving,
// the guard every press passes, and the close, credits and delete-save
// buttons.
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "tests/game/menus/menus_support.h"

namespace game_settings_panel_test {

using gs::Val;
using harness::GameHarness;
using menustest::First;
using menustest::N;
using menustest::Num;
using menustest::Press;
using menustest::SetVar;
using menustest::Var;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

constexpr const char* kSave = "user-default/save.ini";
constexpr const char* kSettings = "user-default/settings.ini";

// A game script run by code on the global object, without arguments.
Val OnGlobal(CompiledScriptFunction fn) {
    DVObjectBase* self = GC_GetGlobalObject();
    DVObjectBase* other = self;
    gs::Frame F("panel_test", 0, self, other);
    return F.CallScript(fn, 0, nullptr);
}

Val OnGlobal1(CompiledScriptFunction fn, const Val& arg) {
    DVObjectBase* self = GC_GetGlobalObject();
    DVObjectBase* other = self;
    gs::Frame F("panel_test", 0, self, other);
    const ScriptValue* raw[] = {arg.raw()};
    return F.CallScript(fn, 1, raw);
}

class Panel : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        menustest::EnterLevelSelect(h);
    }
    double State() { return N(h, First(h, obj::o_levelselect), "menu_state"); }
    double Visible(int32_t object) { return N(h, First(h, object), "visible"); }
    void Open() {
        Press(h, First(h, obj::o_settingstoggle));
        ASSERT_EQ(State(), 1);
    }

    GameHarness h;
};

TEST_F(Panel, AClickOnTheSettingsButtonOpensThePanelAndASecondClosesAndSaves) {
    const int32_t items[] = {obj::o_musicslider,   obj::o_sfxslider,       obj::o_brightnessslider,
                             obj::o_cursortoggle,  obj::o_numbertoggle,    obj::o_deletebutton,
                             obj::o_darkmodetoggle, obj::o_unlockalltoggle, obj::o_audiotoggle,
                             obj::o_brightnessguide, obj::o_hermannbrighttest};
    for (int32_t item : items) EXPECT_EQ(Visible(item), 0) << item;
    EXPECT_EQ(Num(h.Global(v::visitedsettings)), 0);
    EXPECT_FALSE(h.SaveFile(kSettings).exists);

    h.MouseTo(70, 70);
    h.Click(1);
    EXPECT_EQ(State(), 1);
    for (int32_t item : items) EXPECT_EQ(Visible(item), 1) << item;
    EXPECT_EQ(Visible(obj::o_backbutton), 1);
    EXPECT_EQ(Visible(obj::o_fullscreentoggle), 1) << "not a panel item";
    EXPECT_EQ(N(h, First(h, obj::o_levelselect), "camtarget"), -1280);
    EXPECT_EQ(N(h, First(h, obj::o_settingsbackground), "show"), 1);
    EXPECT_EQ(Num(h.Global(v::visitedsettings)), 1);
    for (int32_t out : {obj::o_creditstoggle, obj::o_close, obj::o_normalmode, obj::o_endlessmode})
        EXPECT_EQ(N(h, First(h, out), "unfocusable"), 1) << out;
    EXPECT_EQ(N(h, First(h, obj::o_settingstoggle), "unfocusable"), 0);
    EXPECT_FALSE(h.SaveFile(kSettings).exists) << "opening saves nothing";

    // The camera slides over; the backdrop fades in.
    h.Step(30);
    EXPECT_EQ(Num(h.Global(v::camx)), -1280);
    EXPECT_NEAR(N(h, First(h, obj::o_settingsbackground), "image_alpha"), 1, 1e-6);

    h.SetGlobal(v::showids, 0);  // a setting that only the closing saves
    Press(h, First(h, obj::o_settingstoggle));
    EXPECT_EQ(State(), 0);
    for (int32_t item : items) EXPECT_EQ(Visible(item), 0) << item;
    EXPECT_EQ(Visible(obj::o_backbutton), 0);
    EXPECT_EQ(N(h, First(h, obj::o_levelselect), "camtarget"), 0);
    EXPECT_EQ(N(h, First(h, obj::o_creditstoggle), "unfocusable"), 0);
    EXPECT_THAT(h.SaveFile(kSettings).text, HasSubstr("DisplayNumbers=\"0.000000\""));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Panel, TheSettingsButtonIgnoresPressesItShouldNot) {
    struct Case {
        const char* what;
        double state;
        bool sliding, transition, held;
    };
    const Case cases[] = {
        {"credits shown", 2, false, false, true},
        {"still sliding in", 0, true, false, true},
        {"a transition runs", 0, false, true, true},
        {"the press began elsewhere", 0, false, false, false},
    };
    const Val button = First(h, obj::o_settingstoggle);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetVar(h, First(h, obj::o_levelselect), "menu_state", c.state);
        if (c.sliding) SetVar(h, button, "y", N(h, button, "ystart") + 5);
        Val t = -4;
        if (c.transition) t = h.Call("instance_create_depth", {0, 0, 0, obj::o_softtransition});
        SetVar(h, button, "i_held", c.held ? 1 : 0);
        menustest::Perform(button, 6, 7);
        EXPECT_EQ(State(), c.state);
        EXPECT_EQ(Visible(obj::o_musicslider), 0);
        SetVar(h, button, "y", N(h, button, "ystart"));
        if (c.transition) h.Call("instance_destroy", {t});
        SetVar(h, First(h, obj::o_levelselect), "menu_state", 0);
    }
}

TEST_F(Panel, EachToggleFlipsItsSettingWithItsEffectAndSavesAsItShould) {
    struct Case {
        int32_t object;
        gs::GameVar setting;
        const char* line;  // in settings.ini after switching off
        bool savesAtOnce;
    };
    const Case cases[] = {
        {obj::o_audiotoggle, v::set_audio, "Mute=\"0.000000\"", true},
        {obj::o_darkmodetoggle, v::darkmode, "DarkMode=\"0.000000\"", true},
        {obj::o_cursortoggle, v::set_cursor, "Cursor=\"0.000000\"", false},
        {obj::o_numbertoggle, v::showids, "DisplayNumbers=\"0.000000\"", false},
    };
    Open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        h.SetGlobal(c.setting, 1);
        const Val toggle = First(h, c.object);
        Press(h, toggle);
        EXPECT_EQ(Num(h.Global(c.setting)), 0);
        ASSERT_EQ(h.Count(obj::o_settingdisable), 1);
        EXPECT_EQ(h.Count(obj::o_settingenable), 0);
        const Val effect = First(h, obj::o_settingdisable);
        EXPECT_EQ(N(h, effect, "x"), N(h, toggle, "x"));
        EXPECT_EQ(N(h, effect, "depth"), -100);
        EXPECT_EQ(h.SaveFile(kSettings).Contains(c.line), c.savesAtOnce);
        h.Step(10);
        EXPECT_EQ(h.Count(obj::o_settingdisable), 0) << "an off effect lives 10 steps";
        Press(h, toggle);
        EXPECT_EQ(Num(h.Global(c.setting)), 1);
        EXPECT_EQ(h.Count(obj::o_settingenable), 1);
        h.Step(19);
        EXPECT_EQ(h.Count(obj::o_settingenable), 1);
        h.Step(1);
        EXPECT_EQ(h.Count(obj::o_settingenable), 0) << "an on effect lives 20 steps";
    }
}

// With the camera slid over to the panel, a click reaches the widget that is
// drawn under the pointer: the mouse events of instances take the pointer
// through the view, as mouse_x and mouse_y do.
TEST_F(Panel, AMouseClickReachesAToggleThroughTheSlidCamera) {
    h.MouseTo(70, 70);
    h.Click(1);
    ASSERT_EQ(State(), 1);
    h.Step(30);
    ASSERT_EQ(Num(h.Global(v::camx)), -1280);
    const Val toggle = First(h, obj::o_darkmodetoggle);
    h.SetGlobal(v::darkmode, 1);
    const double roomX = N(h, toggle, "x"), roomY = N(h, toggle, "y");
    ASSERT_LT(roomX, 0) << "the panel lies left of the level grid";
    h.MouseTo(static_cast<int>(roomX + 1280), static_cast<int>(roomY));
    h.Step(1);
    EXPECT_NEAR(Num(h.Call("device_mouse_x", {0})), roomX, 1) << "the pointer in room coordinates";
    h.Click(1);
    EXPECT_EQ(Num(h.Global(v::darkmode)), 0) << "the click under the pointer flipped the toggle";
    EXPECT_THAT(h.Errors(), IsEmpty());
}

TEST_F(Panel, AToggleIgnoresAPressWhileSlidingDuringCreditsOrWithoutItsOwnPress) {
    Open();
    const Val toggle = First(h, obj::o_darkmodetoggle);
    h.SetGlobal(v::darkmode, 1);
    SetVar(h, toggle, "y", N(h, toggle, "ystart") + 3);
    Press(h, toggle);
    SetVar(h, toggle, "y", N(h, toggle, "ystart"));
    SetVar(h, First(h, obj::o_levelselect), "menu_state", 2);
    Press(h, toggle);
    SetVar(h, First(h, obj::o_levelselect), "menu_state", 1);
    menustest::Perform(toggle, 6, 7);  // i_held 0
    EXPECT_EQ(Num(h.Global(v::darkmode)), 1);
    EXPECT_EQ(h.Count(obj::o_settingenable) + h.Count(obj::o_settingdisable), 0);
}

// Two quick clicks on the settings button: the second comes while the
// camera still slides the panel in, with the music slider passing under the
// resting pointer. It closes the panel again and saves, but no slider takes
// it, so the stored music volume stays as it was.
TEST(SettingsButton, TwoQuickClicksLeaveTheMusicVolumeAlone) {
    // Steps between the first click's release and the second press (about
    // 0.25 to 0.55 s apart), and how long the second press is held.
    struct Case {
        int gap, held;
    };
    const Case cases[] = {{10, 1}, {12, 4}, {14, 2}, {16, 6}, {20, 3}, {28, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "gap " << c.gap << ", held " << c.held);
        GameHarness g;
        ASSERT_TRUE(g.Started());
        menustest::EnterLevelSelect(g);
        g.SetGlobal(v::set_musicvolume, 0.3);
        const Val slider = First(g, obj::o_musicslider);
        SetVar(g, slider, "percent", 0.3);
        g.MouseTo(70, 70);
        g.Click(1);
        ASSERT_EQ(N(g, First(g, obj::o_levelselect), "menu_state"), 1);
        g.Step(c.gap);
        g.MouseDown(1);
        g.Step(c.held);
        g.MouseUp(1);
        g.Step(30);
        EXPECT_EQ(N(g, slider, "i_held"), 0);
        EXPECT_NEAR(Num(g.Global(v::set_musicvolume)), 0.3, 1e-9);
        EXPECT_NEAR(N(g, slider, "percent"), 0.3, 1e-9);
        const auto settings = g.SaveFile(kSettings);
        if (settings.exists) {
            EXPECT_THAT(settings.text, HasSubstr("Music=\"0.300000\""));
        }
        EXPECT_THAT(g.Errors(), IsEmpty());
    }
}

// Once the panel rests, a press belongs to the widget it began on: with the
// music slider lying under the settings button, a click closes the panel
// and leaves the slider and its stored volume alone.
TEST_F(Panel, APressTakenByOneWidgetIsNotTakenByAnotherUnderIt) {
    Open();
    h.Step(30);
    ASSERT_EQ(Num(h.Global(v::camx)), -1280);
    h.SetGlobal(v::set_musicvolume, 0.3);
    const Val slider = First(h, obj::o_musicslider);
    SetVar(h, slider, "percent", 0.3);
    // The slider's box laid over the button (room x of screen 70 is -1210).
    SetVar(h, slider, "x", -1280 + 20);
    SetVar(h, slider, "y", 70);
    h.MouseTo(70, 70);
    h.Step(2);
    ASSERT_EQ(N(h, slider, "i_mouseover"), 1) << "the pointer lies over both";
    h.MouseDown(1);
    h.Step(3);
    EXPECT_EQ(N(h, slider, "i_held"), 0);
    h.MouseUp(1);
    h.Step(1);
    EXPECT_EQ(State(), 0) << "the settings button took the click";
    EXPECT_NEAR(Num(h.Global(v::set_musicvolume)), 0.3, 1e-9);
    EXPECT_THAT(h.SaveFile(kSettings).text, HasSubstr("Music=\"0.300000\""));
}

TEST_F(Panel, TheSelectKeyOpensThePanelAndTheFocusNeverReachesTheTitleButtons) {
    namespace vk = harness::vk;
    const Val button = First(h, obj::o_settingstoggle);
    h.Tap(vk::Down);  // the keys take over
    OnGlobal1(krl_Script_move_focus, button);
    h.Step(1);
    ASSERT_EQ(N(h, button, "i_keyover"), 1);
    h.Tap(vk::Space);
    ASSERT_EQ(State(), 1);
    EXPECT_EQ(N(h, button, "i_keyover"), 1) << "the focus stays on the button";
    h.Step(30);
    // Wander over the panel: never onto what the panel shuts out.
    const int32_t shutOut[] = {obj::o_creditstoggle, obj::o_close, obj::o_normalmode, obj::o_endlessmode};
    bool reachedPanel = false;
    for (int key : {vk::Down, vk::Down, vk::Left, vk::Up, vk::Left, vk::Up, vk::Right, vk::Down, vk::Down}) {
        h.Tap(key);
        h.Step(2);
        for (int32_t out : shutOut) EXPECT_EQ(N(h, First(h, out), "i_keyover"), 0) << out;
        for (int32_t item : {obj::o_musicslider, obj::o_sfxslider, obj::o_brightnessslider, obj::o_deletebutton,
                             obj::o_darkmodetoggle, obj::o_unlockalltoggle, obj::o_cursortoggle, obj::o_numbertoggle,
                             obj::o_audiotoggle})
            reachedPanel |= N(h, First(h, item), "i_keyover") == 1;
    }
    EXPECT_TRUE(reachedPanel);
    // With the panel open the sound toggle has no right link of its own.
    EXPECT_EQ(N(h, First(h, obj::o_audiotoggle), "rightoverwrite"), -4);
    // The back key closes it; the focus returns to the settings button.
    h.Tap(vk::Escape);
    h.Step(1);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(N(h, button, "i_keyover"), 1);
    EXPECT_EQ(N(h, First(h, obj::o_audiotoggle), "rightoverwrite"), obj::o_creditstoggle);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// On the open panel every move of the focus stays on what the view shows
// (or on the back button, drawn over the window): from the back button
// Down once led onto a locked cube of the hidden level grid.
TEST_F(Panel, TheFocusNeverLeavesTheViewOfTheOpenPanel) {
    namespace vk = harness::vk;
    h.MouseTo(70, 70);
    h.Click(1);
    ASSERT_EQ(State(), 1);
    h.Step(30);
    ASSERT_EQ(Num(h.Global(v::camx)), -1280);
    const Val back = First(h, obj::o_backbutton);
    struct Case {
        const char* what;
        int key;
    };
    const Case cases[] = {{"Down", vk::Down}, {"Up", vk::Up}, {"Left", vk::Left}, {"Right", vk::Right}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        h.Tap(vk::Down);  // the keys take over
        OnGlobal1(krl_Script_move_focus, back);
        h.Step(1);
        ASSERT_EQ(N(h, back, "i_keyover"), 1);
        for (int i = 0; i < 3; ++i) {
            h.Tap(c.key);
            h.Step(2);
            Val focused = Var(h, First(h, obj::o_focus), "focusedinstance");
            ASSERT_GE(Num(focused), 0);
            if (Num(focused) < 100000) focused = First(h, static_cast<int32_t>(Num(focused)));  // a link's object
            if (Num(focused) == Num(back)) continue;
            const double x = N(h, focused, "x");
            EXPECT_GE(x, -1280) << "focused " << Num(focused) << " at x " << x;
            EXPECT_LE(x, 0) << "focused " << Num(focused) << " at x " << x;
            EXPECT_EQ(N(h, focused, "visible"), 1) << "object " << N(h, focused, "object_index") << " after " << i;
        }
    }
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// (The harness's window stays a window, so leaving fullscreen cannot be
// played here.)
TEST_F(Panel, GoingFullscreenSavesNothing) {
    const Val toggle = First(h, obj::o_fullscreentoggle);
    ASSERT_EQ(Num(h.Call("window_get_fullscreen")), 0);
    Press(h, toggle);
    EXPECT_EQ(N(h, toggle, "fullscreen"), 1);
    EXPECT_EQ(h.Count(obj::o_settingenable), 1) << "the switching-on effect";
    EXPECT_FALSE(h.SaveFile(kSettings).exists);
}

TEST_F(Panel, APreviewCreatedWithItsSettingOnShowsOnlyTheOnPicture) {
    Open();
    const Val toggle = First(h, obj::o_darkmodetoggle);
    ASSERT_EQ(N(h, toggle, "togglealph"), Num(h.Global(v::darkmode)));
    h.SetGlobal(v::darkmode, 1);
    SetVar(h, toggle, "togglealph", 1);
    SetVar(h, toggle, "selectalph", 1);
    h.Calls().Clear();
    h.Step(1);
    std::vector<double> frames;
    for (const harness::BuiltinCall& d : h.Calls().Named("draw_sprite_ext"))
        if (d.Num(0) == spr::spr_preview_darkmode) frames.push_back(d.Num(1));
    EXPECT_EQ(frames, std::vector<double>{1});
    // Switched off, the off picture comes back under a fading on picture.
    Press(h, toggle);
    h.Calls().Clear();
    h.Step(1);
    frames.clear();
    for (const harness::BuiltinCall& d : h.Calls().Named("draw_sprite_ext"))
        if (d.Num(0) == spr::spr_preview_darkmode) frames.push_back(d.Num(1));
    EXPECT_EQ(frames, (std::vector<double>{0, 1}));
    EXPECT_NEAR(N(h, toggle, "togglealph"), 0.95, 1e-9);
}

TEST_F(Panel, UnlockAllLeavesEndlessModeOnlyWhenItIsNotEarned) {
    Open();
    for (bool earned : {false, true}) {
        SCOPED_TRACE(earned);
        h.SetGlobal(v::set_unlock_all, 1);
        h.SetGlobal(v::endlessmode, 1);
        const double done = Num(OnGlobal(krl_Script_countcompleteddifficulties));
        h.SetGlobal(v::endlessunlocked, earned ? done : done + 1);
        Press(h, First(h, obj::o_unlockalltoggle));
        EXPECT_EQ(Num(h.Global(v::set_unlock_all)), 0);
        EXPECT_EQ(Num(h.Global(v::endlessmode)), earned ? 1 : 0);
    }
}

TEST_F(Panel, TheCreditsButtonOpensTheCreditsAndShowsBackFiveStepsLater) {
    const Val credits = First(h, obj::o_credits);
    SetVar(h, credits, "y", 5000);
    Press(h, First(h, obj::o_creditstoggle));
    EXPECT_EQ(State(), 2);
    EXPECT_EQ(N(h, credits, "y"), N(h, credits, "ystart"));
    EXPECT_EQ(N(h, credits, "show"), 1);
    EXPECT_EQ(N(h, First(h, obj::o_levelselect), "camtarget"), 1280);
    h.Step(4);
    EXPECT_EQ(Visible(obj::o_backbutton), 0);
    h.Step(1);
    EXPECT_EQ(Visible(obj::o_backbutton), 1);

    // With the credits or the panel shown the button does nothing.
    SetVar(h, First(h, obj::o_levelselect), "menu_state", 1);
    SetVar(h, credits, "show", 0);
    Press(h, First(h, obj::o_creditstoggle));
    EXPECT_EQ(State(), 1);
    EXPECT_EQ(N(h, credits, "show"), 0);
}

TEST_F(Panel, TheCloseButtonQuitsThroughATransitionOrLeavesTheCredits) {
    const Val close = First(h, obj::o_close);
    // Refused with the panel open.
    SetVar(h, First(h, obj::o_levelselect), "menu_state", 1);
    Press(h, close);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    // With the credits shown it leaves them.
    SetVar(h, First(h, obj::o_levelselect), "menu_state", 2);
    Press(h, close);
    EXPECT_EQ(State(), 0);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    // Otherwise it quits, once.
    Press(h, close);
    ASSERT_EQ(h.Count(obj::o_transition), 1);
    const Val t = First(h, obj::o_transition);
    EXPECT_EQ(N(h, t, "target"), -3);
    EXPECT_EQ(N(h, t, "freeze"), 75);
    Press(h, close);
    EXPECT_EQ(h.Count(obj::o_transition), 1);
}

TEST_F(Panel, DeletingNeedsAnUnbrokenSixSecondHold) {
    Open();
    h.Call("variable_global_set", {"l_hold_button", "Hold"});
    OnGlobal(krl_Script_save);  // a save to erase
    ASSERT_TRUE(h.SaveFile(kSave).exists);
    const Val button = First(h, obj::o_deletebutton);
    auto countdown = [&] {
        std::string shown;
        for (const harness::BuiltinCall& c : h.Calls().Named("draw_text"))
            if (c.args.size() > 2 && c.args[2].isText && c.Num(1) == N(h, button, "y") - 79) shown = c.args[2].text;
        return shown;
    };
    // A click does nothing; a hold released at 359 erases nothing.
    Press(h, button);
    SetVar(h, button, "i_held", 1);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(countdown(), "6");
    h.Step(58);
    EXPECT_EQ(N(h, button, "timeheld"), 59);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(countdown(), "5");
    h.Step(299);
    EXPECT_EQ(N(h, button, "timeheld"), 359);
    SetVar(h, button, "i_held", 0);
    h.Step(1);
    EXPECT_EQ(N(h, button, "timeheld"), 0);
    EXPECT_TRUE(h.SaveFile(kSave).exists);
    // Hiding the button while held resets the count.
    SetVar(h, button, "i_held", 1);
    h.Step(10);
    SetVar(h, button, "visible", 0);
    h.Step(1);
    EXPECT_EQ(N(h, button, "timeheld"), 0);
    SetVar(h, button, "visible", 1);
    // The full hold: the save moves aside, the game restarts from room 0.
    h.Step(359);
    EXPECT_TRUE(h.SaveFile(kSave).exists);
    h.Step(1);
    EXPECT_FALSE(h.SaveFile(kSave).exists);
    EXPECT_THAT(h.SaveFile("user-default/deletedSave.ini").text, HasSubstr("[Tutorial]"));
    EXPECT_TRUE(h.SaveFile(kSettings).exists);
}

}  // namespace

}  // namespace game_settings_panel_test
