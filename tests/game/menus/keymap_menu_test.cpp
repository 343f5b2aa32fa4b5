// The key-map screen: its rows and their focus links, capturing keys and
// gamepad buttons for an action (added, removed, refused, ignored, the
// capture's end), the hold-to-reset button, and the way in and out of the
// room with the key maps saved to "keymap.ini".
#include <gmock/gmock.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/library/input_codes.h"
#include "tests/game/library/library_support.h"
#include "tests/game/menus/menus_support.h"

namespace game_keymap_menu_test {

using gs::Val;
using harness::GameHarness;
using menustest::First;
using menustest::N;
using menustest::Num;
using menustest::SetVar;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;
namespace vk = harness::vk;

namespace {

constexpr const char* kKeymap = "user-default/keymap.ini";
constexpr int kCapsLock = 20;
constexpr double kNoone = -4;

// The sounds a step of game code started, by sound index.
std::vector<double> Sounds(GameHarness& h) {
    std::vector<double> out;
    for (const harness::BuiltinCall& c : h.Calls().Named("audio_play_sound_on")) out.push_back(c.Num(1));
    return out;
}
int CountOf(const std::vector<double>& values, double value) {
    return static_cast<int>(std::count(values.begin(), values.end(), value));
}
// The texts drawn with draw_text or draw_text_ext.
std::vector<std::string> Texts(GameHarness& h) {
    std::vector<std::string> out;
    for (const char* name : {"draw_text", "draw_text_ext"})
        for (const harness::BuiltinCall& c : h.Calls().Named(name))
            if (c.args.size() > 2) out.push_back(c.args[2].text);
    return out;
}

class KeyMapScreen : public ::testing::Test {
protected:
    explicit KeyMapScreen(harness::HarnessOptions options = {}) : h(options) {}
    void SetUp() override {
        ASSERT_TRUE(h.Started());
        h.Step(2);
        h.SetGlobal(v::fartmode, 0);
        h.Goto(rm::KeyMap);
        h.Step(2);
        ASSERT_EQ(h.Count(obj::o_keymapbutton), 7);
        menu = First(h, obj::o_keymapmenu);
    }
    Val Row(int i) { return gs::Val(h.Find(obj::o_keymapbutton, i)); }
    Val Reset() { return First(h, obj::o_keymapreset); }
    double Menu(const char* name) { return N(h, menu, name); }
    double Focused() { return N(h, First(h, obj::o_focus), "focusedinstance"); }
    std::vector<double> Keys(int action) { return libtest::Row(h, h.Global(v::key), action); }
    std::vector<double> Buttons(int action) { return libtest::Row(h, h.Global(v::ctr), action); }
    // A key held for a few frames, then let go for a few.
    void Tap(int key, int frames = 2) {
        h.Press(key);
        h.Step(frames);
        h.Release(key);
        h.Step(frames);
    }
    // The focus moves down to the row of the action (the first key only
    // switches to focus controls), then select starts its capture.
    void CaptureWithKeys(int action) {
        Tap(vk::Down);
        for (int i = 0; i < action; ++i) Tap(vk::Down);
        ASSERT_EQ(Focused(), Num(Row(action)));
        Tap(vk::Space);
        ASSERT_EQ(Menu("recording"), 1);
        ASSERT_EQ(Menu("btn"), action);
    }

    GameHarness h;
    Val menu;
};

class KeyMapScreenWithPad : public KeyMapScreen {
protected:
    KeyMapScreenWithPad() : KeyMapScreen({.gamepad = true}) {}
};

// One row per action, 85 apart, linked up and down in action order with
// the reset button above the first and nothing below the last; left and
// right stay on the row; the first row has the focus.
TEST_F(KeyMapScreen, TheRowsStandInActionOrderWithTheirFocusLinks) {
    const double x = N(h, menu, "x"), y = N(h, menu, "y");
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        const Val row = Row(i);
        EXPECT_EQ(N(h, row, "btn"), i);
        EXPECT_EQ(N(h, row, "x"), x);
        EXPECT_EQ(N(h, row, "y"), y + 85 * i);
        EXPECT_EQ(N(h, row, "upoverwrite"), i == 0 ? Num(Reset()) : Num(Row(i - 1)));
        EXPECT_EQ(N(h, row, "downoverwrite"), i == 6 ? kNoone : Num(Row(i + 1)));
        EXPECT_EQ(N(h, row, "leftoverwrite"), Num(row));
        EXPECT_EQ(N(h, row, "rightoverwrite"), Num(row));
    }
    EXPECT_EQ(N(h, Reset(), "downoverwrite"), Num(Row(0)));
    EXPECT_EQ(Focused(), Num(Row(0)));
    EXPECT_EQ(Menu("recording"), 0);
    EXPECT_EQ(Menu("btn"), kNoone);

    Tap(vk::Right);  // switches to focus controls
    Tap(vk::Right);
    EXPECT_EQ(Focused(), Num(Row(0)));
    Tap(vk::Left);
    EXPECT_EQ(Focused(), Num(Row(0)));
    Tap(vk::Up);
    EXPECT_EQ(Focused(), Num(Reset()));
    Tap(vk::Down);
    EXPECT_EQ(Focused(), Num(Row(0)));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A capture on the select row from the keys: each key that goes down is
// added, removed or refused and the capture goes on; Caps Lock is ignored;
// the other rows step out of the focus and ignore activation, the reset
// button neither draws nor takes the tab action; Escape maps nothing and
// its release ends the capture without leaving the room.
TEST_F(KeyMapScreen, CapturingKeysChangesTheActionUntilEscapeIsLetGo) {
    h.Calls().Clear();
    CaptureWithKeys(action::Select);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);
    EXPECT_EQ(h.Calls().Named("layer_background_blend").back().Num(1), 4473924);
    EXPECT_EQ(CountOf(Sounds(h), snd::snd_press), 1);
    for (int i = 0; i < 7; ++i) EXPECT_EQ(N(h, Row(i), "unfocusable"), i == action::Select ? 0 : 1) << i;
    EXPECT_THAT(Keys(action::Select), ElementsAre(vk::Space, vk::Enter));

    struct Case {
        const char* what;
        int key;
        double change, lastkey;
        std::vector<double> keys;
    };
    const Case cases[] = {
        {"a free key is added", 'K', 1, 'K', {32, 13, 75}},
        {"a second press removes it", 'K', 2, 'K', {32, 13}},
        {"another action's key is refused", 'W', 3, 'W', {32, 13}},
        {"a locked first slot is refused", vk::Up, 4, vk::Up, {32, 13}},
        {"the action's own locked key too", vk::Space, 4, vk::Space, {32, 13}},
        {"the tab key is refused and keeps the focus here", vk::Tab, 4, vk::Tab, {32, 13}},
        {"Caps Lock is ignored", kCapsLock, 4, vk::Tab, {32, 13}},
        {"a key added again", 'J', 1, 'J', {32, 13, 74}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Tap(c.key);
        EXPECT_EQ(Menu("recording"), 1);
        EXPECT_EQ(Menu("lastchange"), c.change);
        EXPECT_EQ(Menu("lastkey"), c.lastkey);
        EXPECT_EQ(Keys(action::Select), c.keys);
        EXPECT_EQ(Focused(), Num(Row(action::Select)));
    }

    // Escape going down maps nothing (the back button takes it as held);
    // the reset button draws nothing; another row's activation is ignored.
    h.Press(vk::Escape);
    h.Calls().Clear();
    h.Step(2);
    EXPECT_EQ(Menu("recording"), 1);
    EXPECT_EQ(Menu("lastkey"), 'J');
    EXPECT_THAT(Keys(action::Select), ElementsAre(32, 13, 74));
    EXPECT_EQ(N(h, First(h, obj::o_backbutton), "i_held"), 1);
    EXPECT_THAT(Texts(h), Not(testing::Contains("Reset to default")));
    menustest::UserEvent(Row(1), 0);
    EXPECT_EQ(Menu("btn"), action::Select);

    // Escape let go: the capture ends, the back key's press is forgotten.
    h.Release(vk::Escape);
    h.Calls().Clear();
    h.Step(1);
    EXPECT_EQ(Menu("recording"), 0);
    EXPECT_EQ(Menu("btn"), kNoone);
    EXPECT_EQ(Menu("lastchange"), 0);
    EXPECT_EQ(Menu("lastkey"), kNoone);
    EXPECT_EQ(N(h, First(h, obj::o_backbutton), "i_held"), 0);
    EXPECT_EQ(h.Calls().Named("layer_background_blend").back().Num(1), 16777215);
    EXPECT_EQ(CountOf(Sounds(h), snd::snd_hit1), 1);
    EXPECT_THAT(Texts(h), testing::Contains("Reset to default"));
    for (int i = 0; i < 7; ++i) EXPECT_EQ(N(h, Row(i), "unfocusable"), 0) << i;
    EXPECT_THAT(h.Log(), HasSubstr("Cleared input."));
    h.Step(15);
    EXPECT_EQ(h.Room(), rm::KeyMap);
    EXPECT_EQ(h.Count(obj::o_transition), 0);
    EXPECT_THAT(Keys(action::Select), ElementsAre(32, 13, 74));

    // A mouse press ends a capture too.
    Tap(vk::Space);
    ASSERT_EQ(Menu("recording"), 1);
    h.MouseTo(1250, 710);
    h.Click(harness::mb::Left);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 0);
    EXPECT_EQ(Menu("recording"), 0);
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// A capture begun with a click (which switches to focus controls, so the
// click does not end it) takes gamepad buttons: the lowest new one of a
// step, never the Start button, whose release ends the capture; a key and a
// button in the same step hand over only the key. The pad's name is drawn.
TEST_F(KeyMapScreenWithPad, CapturingGamepadButtonsAfterAClick) {
    h.Calls().Clear();
    h.Step(1);
    const std::string name = h.Call("gamepad_get_description", {0}).text();
    ASSERT_FALSE(name.empty());
    EXPECT_THAT(Texts(h), testing::Contains(name));

    const Val row = Row(action::Select);
    h.MouseTo(static_cast<int>(N(h, row, "x")) + 300, static_cast<int>(N(h, row, "y")) + 40);
    h.Step(1);
    h.Click(harness::mb::Left);
    ASSERT_EQ(Menu("recording"), 1);
    EXPECT_EQ(Menu("btn"), action::Select);
    EXPECT_EQ(Num(h.Global(v::inputmethod)), 1);
    h.Step(2);
    ASSERT_EQ(Menu("recording"), 1) << "the click does not end it";

    const std::vector<double> defaults = {-5, -4, -6, -8, -9, -16, -17, -22, -23};
    ASSERT_EQ(Buttons(action::Select), defaults);
    struct Case {
        const char* what;
        std::vector<int> buttons;  // gp_ buttons going down together
        double axis;               // or the left stick pushed left
        double change, lastkey;
        std::vector<double> ctr;
    };
    const Case cases[] = {
        {"X is the action's own: removed", {static_cast<int>(k::gp_face3)}, 0, 2, -4,
         {-5, -6, -8, -9, -16, -17, -22, -23}},
        {"X again: added at the end", {static_cast<int>(k::gp_face3)}, 0, 1, -4,
         {-5, -6, -8, -9, -16, -17, -22, -23, -4}},
        {"Y belongs to tab", {static_cast<int>(k::gp_face4)}, 0, 3, -7, {-5, -6, -8, -9, -16, -17, -22, -23, -4}},
        {"the stick's locked direction", {}, -1, 4, 0, {-5, -6, -8, -9, -16, -17, -22, -23, -4}},
        {"two at once: the lowest index (B, 6) before LB (8)",
         {static_cast<int>(k::gp_shoulderl), static_cast<int>(k::gp_face2)}, 0, 2, -6,
         {-5, -8, -9, -16, -17, -22, -23, -4}},
        {"Start going down is ignored", {static_cast<int>(k::gp_start)}, 0, 2, -6,
         {-5, -8, -9, -16, -17, -22, -23, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (int b : c.buttons) h.PadDown(b);
        if (c.axis != 0) h.PadAxis(static_cast<int>(k::gp_axislh), c.axis);
        h.Step(2);
        EXPECT_EQ(Menu("recording"), 1);
        EXPECT_EQ(Menu("lastchange"), c.change);
        EXPECT_EQ(Menu("lastkey"), c.lastkey);
        EXPECT_EQ(Buttons(action::Select), c.ctr);
        if (c.buttons.size() == 1 && c.buttons[0] == static_cast<int>(k::gp_start)) break;  // held on below
        for (int b : c.buttons) h.PadUp(b);
        if (c.axis != 0) h.PadAxis(static_cast<int>(k::gp_axislh), 0);
        h.Step(2);
    }

    // Start let go: the capture ends and the back action does nothing.
    h.PadUp(static_cast<int>(k::gp_start));
    h.Step(2);
    EXPECT_EQ(Menu("recording"), 0);
    h.Step(15);
    EXPECT_EQ(h.Room(), rm::KeyMap);
    EXPECT_EQ(h.Count(obj::o_transition), 0);

    // A key and a button in the same step: only the key.
    Tap(vk::Space);
    ASSERT_EQ(Menu("recording"), 1);
    h.Press('J');
    h.PadDown(static_cast<int>(k::gp_shoulderr));
    h.Step(2);
    EXPECT_THAT(Keys(action::Select), ElementsAre(32, 13, 74));
    EXPECT_EQ(Buttons(action::Select), (std::vector<double>{-5, -8, -9, -16, -17, -22, -23, -4}));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// Holding the reset button: a hold broken at 179 steps resets nothing; a
// full hold ticks before each second and at the end, counts 3, 2, 1,
// starts one transition however long it goes on, and the restarted room
// has the default maps, in memory and in the file.
TEST_F(KeyMapScreen, HoldingResetRestoresTheDefaultMaps) {
    Val keys = h.Global(v::key);
    keys.at(action::Select, 2) = 'K';
    h.SetGlobal(v::key, keys);
    Tap(vk::Tab);  // switches to focus controls
    Tap(vk::Tab);
    ASSERT_EQ(Focused(), Num(Reset()));

    h.Calls().Clear();
    h.Press(vk::Space);
    std::vector<std::string> countdown;
    for (int step = 1; step <= 179; ++step) {
        h.Calls().Clear();
        h.Step(1);
        ASSERT_EQ(N(h, Reset(), "timeheld"), step);
        const int tick = CountOf(Sounds(h), snd::snd_miss);
        EXPECT_EQ(tick, step % 60 == 55 ? 1 : 0) << step;
        if (step % 60 == 30) {
            for (const std::string& t : Texts(h))
                if (t == "1" || t == "2" || t == "3") countdown.push_back(t);
        }
    }
    EXPECT_THAT(countdown, ElementsAre("3", "2", "1"));
    h.Release(vk::Space);
    h.Step(2);
    EXPECT_EQ(N(h, Reset(), "timeheld"), 0);
    EXPECT_EQ(N(h, Reset(), "reset"), 0);
    EXPECT_EQ(h.Count(obj::o_transition), 0);

    h.Press(vk::Space);
    h.Step(180);
    EXPECT_EQ(N(h, Reset(), "timeheld"), -1);
    EXPECT_EQ(N(h, Reset(), "reset"), 1);
    EXPECT_EQ(h.Count(obj::o_transition), 1);
    // Held on until the transition restarts the room (a new reset button).
    int steps = 0;
    for (; steps < 120 && N(h, Reset(), "reset") == 1; ++steps) {
        EXPECT_EQ(N(h, Reset(), "timeheld"), -1);
        EXPECT_EQ(h.Count(obj::o_transition), 1) << "one transition only";
        h.Step(1);
    }
    EXPECT_GT(steps, 1);
    h.Release(vk::Space);
    h.Step(2);
    ASSERT_EQ(h.Room(), rm::KeyMap);
    ASSERT_EQ(N(h, Reset(), "reset"), 0) << "the room restarted";
    EXPECT_EQ(N(h, Reset(), "timeheld"), 0);
    EXPECT_THAT(Keys(action::Select), ElementsAre(32, 13));
    EXPECT_THAT(Keys(action::Up), ElementsAre(38, 87, 90, 188));
    const harness::SavedFile file = h.SaveFile(kKeymap);
    EXPECT_THAT(file.text, HasSubstr("[Key4]\r\n1=\"13.000000\"\r\n["));
    EXPECT_THAT(file.text, Not(HasSubstr("75.000000")));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

// In from the level select's key-map button (which, while the credits
// show, only closes them), a key captured, and out with the back key: the
// map is in "keymap.ini" and the focus is back on the key-map button.
TEST(KeyMapRoom, InThroughTheButtonAndOutWithTheKeyMapSaved) {
    GameHarness h;
    ASSERT_TRUE(h.Started());
    menustest::EnterLevelSelect(h);
    const Val button = First(h, obj::o_keymapredirect);
    const Val select = First(h, obj::o_levelselect);
    EXPECT_EQ(N(h, button, "leftoverwrite"), obj::o_settingstoggle);
    EXPECT_EQ(N(h, button, "rightoverwrite"), obj::o_creditstoggle);

    SetVar(h, select, "menu_state", 2);
    h.Step(1);
    EXPECT_EQ(N(h, button, "rightoverwrite"), obj::o_backbutton);
    menustest::Press(h, button);
    EXPECT_EQ(N(h, select, "menu_state"), 0) << "the credits close";
    EXPECT_EQ(h.Count(obj::o_transition), 0);

    menustest::Press(h, button);
    ASSERT_EQ(h.Count(obj::o_transition), 1);
    EXPECT_EQ(N(h, First(h, obj::o_transition), "target"), rm::KeyMap);
    for (int i = 0; i < 200 && h.Room() != rm::KeyMap; ++i) h.Step(1);
    ASSERT_EQ(h.Room(), rm::KeyMap);
    h.Step(30);

    // Click the select row and press J.
    const Val row = gs::Val(h.Find(obj::o_keymapbutton, action::Select));
    h.MouseTo(static_cast<int>(N(h, row, "x")) + 300, static_cast<int>(N(h, row, "y")) + 40);
    h.Step(1);
    h.Click(harness::mb::Left);
    ASSERT_EQ(N(h, First(h, obj::o_keymapmenu), "recording"), 1);
    h.Press('J');
    h.Step(2);
    h.Release('J');
    h.Press(vk::Escape);
    h.Step(2);
    h.Release(vk::Escape);
    h.Step(2);
    ASSERT_EQ(N(h, First(h, obj::o_keymapmenu), "recording"), 0);
    h.Step(6);  // the guard after a capture runs out

    h.Press(vk::Escape);
    h.Step(2);
    h.Release(vk::Escape);
    for (int i = 0; i < 200 && h.Room() != rm::LevelSelect; ++i) h.Step(1);
    ASSERT_EQ(h.Room(), rm::LevelSelect);
    EXPECT_THAT(h.Log(), HasSubstr("Keymaps saved"));
    EXPECT_THAT(h.SaveFile(kKeymap).text, HasSubstr("[Key4]\r\n2=\"74.000000\"\r\n1=\"13.000000\"\r\n"));
    h.Step(2);
    EXPECT_EQ(N(h, First(h, obj::o_focus), "focusedinstance"), Num(First(h, obj::o_keymapredirect)));
    EXPECT_THAT(h.Errors(), IsEmpty());
}

}  // namespace

}  // namespace game_keymap_menu_test
