/*
 * Checks the interaction builtin registrar. It must register a fixed family of 112 builtins, with
 * their names and argument counts in a fixed order. The gesture builtins are added after that
 * family only when the header's format2 flag is set. A few builtins are also called through the
 * registry to check how they behave. Tests change format2 through Header_StateForLoad, so the
 * fixture saves the flag in SetUp and restores it in TearDown; SetUp also begins and latches one
 * input step, so key reads start from a latched step.
 */
#include "engine/builtins/interaction_registrar.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>

#include "engine/platform/io_input.h"
#include "engine/foundation/game_header.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "tests/engine_fixture.h"

namespace builtins_interaction_registrar_test {

namespace {

// One expected registry row: the name the registrar must record and the argument count stored with
// it.
struct Expected {
    const char* name;
    int32_t argc;
};

// The whole family, in registration order.
const Expected kFamily[] = {
    {"splash_set_caption", 1}, {"splash_set_fullscreen", 1}, {"splash_set_border", 1}, {"splash_set_size", 2},
    {"splash_set_adapt", 1}, {"splash_set_top", 1}, {"splash_set_color", 1}, {"splash_set_main", 1},
    {"splash_set_scale", 1}, {"splash_set_cursor", 1}, {"splash_set_interrupt", 1}, {"splash_set_stop_key", 1},
    {"splash_set_stop_mouse", 1}, {"splash_show_video", 2}, {"splash_show_image", 2}, {"splash_show_text", 2},
    {"show_image", 3}, {"show_video", 3}, {"show_text", 4},
    {"show_message", 1}, {"show_question", 1}, {"show_error", 2}, {"show_info", 0}, {"load_info", 1},
    {"show_message_ext", 4}, {"message_background", 1}, {"message_button", 1}, {"message_alpha", 1},
    {"message_text_font", 4}, {"message_button_font", 4}, {"message_input_font", 4}, {"message_mouse_color", 1},
    {"message_input_color", 1}, {"message_position", 2}, {"message_size", 2}, {"message_caption", 2},
    {"show_menu", 2}, {"show_menu_pos", 4}, {"get_integer", 2}, {"get_string", 2}, {"get_color", 1},
    {"get_open_filename", 2}, {"get_save_filename", 2}, {"get_open_filename_ext", 4},
    {"get_save_filename_ext", 4}, {"get_directory", 1}, {"get_directory_alt", 2},
    {"show_message_async", 1}, {"show_question_async", 1}, {"get_integer_async", 2}, {"get_string_async", 2},
    {"get_login_async", 2},
    {"highscore_show", 1}, {"highscore_set_background", 1}, {"highscore_set_border", 1},
    {"highscore_set_font", 3}, {"highscore_set_strings", 3}, {"highscore_set_colors", 3},
    {"highscore_show_ext", 7}, {"highscore_clear", 0}, {"highscore_add", 2}, {"highscore_add_current", 0},
    {"highscore_value", 1}, {"highscore_name", 1}, {"draw_highscore", 4},
    {"keyboard_get_numlock", 0}, {"keyboard_set_numlock", 1}, {"keyboard_key_press", 1},
    {"keyboard_key_release", 1},
    {"keyboard_set_map", 2}, {"keyboard_get_map", 1}, {"keyboard_unset_map", 0}, {"keyboard_check", 1},
    {"keyboard_check_pressed", 1}, {"keyboard_check_released", 1},
    {"keyboard_check_direct", 1},
    {"mouse_check_button", 1}, {"mouse_check_button_pressed", 1}, {"mouse_check_button_released", 1},
    {"mouse_wheel_up", 0}, {"mouse_wheel_down", 0},
    {"keyboard_virtual_show", 4}, {"keyboard_virtual_hide", 0}, {"keyboard_virtual_status", 0},
    {"keyboard_virtual_height", 0}, {"joystick_exists", 1}, {"joystick_direction", 1}, {"joystick_name", 1},
    {"joystick_axes", 1}, {"joystick_buttons", 1}, {"joystick_has_pov", 1}, {"joystick_check_button", 2},
    {"joystick_xpos", 1}, {"joystick_ypos", 1}, {"joystick_zpos", 1}, {"joystick_rpos", 1}, {"joystick_upos", 1},
    {"joystick_vpos", 1}, {"joystick_pov", 1},
    {"keyboard_clear", 1}, {"mouse_clear", 1}, {"io_clear", 0}, {"io_handle", 0},
    {"device_mouse_dbclick_enable", 0},
    {"keyboard_wait", 0}, {"mouse_wait", 0},
    {"browser_input_capture", 1}, {"gpio_set", 2}, {"gpio_clear", 1}, {"gpio_get", 1}, {"gpio_set_mode", 2},
    {"F_GPIO_Set_Function", 2},
};

class InteractionRegistrarTest : public EngineTest {
protected:
    // The base fixture is set up before the header is read, so savedClock_ captures the flag as
    // the engine fixture left it.
    void SetUp() override {
        EngineTest::SetUp();
        savedClock_ = Header_State().format2;
        // Begin-then-latch is the same order Step uses, so every test starts on a latched, empty
        // input step.
        IO_BeginStep();
        IO_Latch();
    }
    // The flag is restored before the base teardown runs, so the header is back to its saved value
    // when the base fixture is torn down.
    void TearDown() override {
        Header_StateForLoad().format2 = savedClock_;
        EngineTest::TearDown();
    }

    // Returns null for an unknown name instead of failing, so a test can assert that a builtin is
    // absent, as with gesture_drag_time.
    static BuiltinFunction Find(const char* name) {
        int32_t id = -1;
        if (!Function_Find(name, &id)) return nullptr;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        return fn;
    }
    // Holds at most four arguments, which covers every call in this file. The result is seeded
    // with -12345, so a builtin that writes nothing returns that seed unchanged. An unknown name
    // records a test failure and also returns the seed.
    static ScriptValue Call(const char* name, std::initializer_list<double> args) {
        BuiltinFunction fn = Find(name);
        EXPECT_NE(fn, nullptr) << name;
        ScriptValue values[4];
        int n = 0;
        for (double a : args) values[n++] = ScriptValue::Real(a);
        ScriptValue result = ScriptValue::Real(-12345);
        // The builtin is called with no instance pointers and with the number of arguments
        // actually supplied.
        if (fn != nullptr) fn(result, nullptr, nullptr, n, values);
        return result;
    }
    // A key pressed since the last step shows up in IO_KeyPressed, IO_KeyHeld and the keyboard
    // string only after this begin-and-latch pair.
    static void Step() {
        IO_BeginStep();
        IO_Latch();
    }

    // Holds format2 as it was at SetUp, so TearDown can put it back.
    bool savedClock_ = false;
};

// With format2 off the registry must hold exactly the family, so any extra, missing or reordered
// builtin fails.
TEST_F(InteractionRegistrarTest, RegistersTheFamilyInOrderWithArgumentCounts) {
    Header_StateForLoad().format2 = false;
    InitInteractionFunctions();
    constexpr int32_t kCount = static_cast<int32_t>(sizeof(kFamily) / sizeof(kFamily[0]));
    // Guards the table itself, so an edit that drops or adds a row cannot make the count checks
    // below agree by accident.
    ASSERT_EQ(kCount, 112);
    ASSERT_EQ(Function_Count(), kCount);
    for (int32_t i = 0; i < kCount; ++i) {
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        // Seeded with -2 so that an entry which never writes its count shows as a mismatch.
        int32_t argc = -2;
        Function_GetEntry(i, &entry, &fn, &argc);
        ASSERT_NE(entry, nullptr);
        EXPECT_STREQ(entry->name, kFamily[i].name) << "entry " << i;
        EXPECT_EQ(argc, kFamily[i].argc) << kFamily[i].name;
        EXPECT_NE(fn, nullptr) << kFamily[i].name;
    }
}

// Registers twice, with the flag off and then on, and compares the presence of gesture_drag_time
// and the registry size.
TEST_F(InteractionRegistrarTest, GestureBuiltinsFollowOnlyWithTheGameClock) {
    Header_StateForLoad().format2 = false;
    InitInteractionFunctions();
    EXPECT_EQ(Find("gesture_drag_time"), nullptr);
    EXPECT_EQ(Function_Count(), 112);

    // Empties the registry, so the second registration does not stack on top of the first 112
    // entries.
    Function_FreeAll();
    Header_StateForLoad().format2 = true;
    InitInteractionFunctions();
    EXPECT_NE(Find("gesture_drag_time"), nullptr);
    EXPECT_GT(Function_Count(), 112);
    // The family itself keeps its place ahead of the gesture builtins.
    BuiltinEntry* entry = nullptr;
    BuiltinFunction fn = nullptr;
    int32_t argc = 0;
    // Index 111 is the last family row, so the gesture builtins can only have been appended after
    // it.
    Function_GetEntry(111, &entry, &fn, &argc);
    EXPECT_STREQ(entry->name, "F_GPIO_Set_Function");
}

// Key code 65 both marks key 65 as pressed and held and types 'A' into the keyboard string.
TEST_F(InteractionRegistrarTest, KeyPressMarksTheKeyAndTypesItsLowByte) {
    InitInteractionFunctions();
    Call("keyboard_key_press", {65});
    Step();
    EXPECT_TRUE(IO_KeyPressed(65));
    EXPECT_TRUE(IO_KeyHeld(65));
    EXPECT_STREQ(IO_GetKeyboardString(), "A");

    // 256 + 66: the character typed is the low byte, 'B'.
    Call("keyboard_key_press", {322});
    Step();
    EXPECT_STREQ(IO_GetKeyboardString(), "AB");

    // A release takes effect after the next step: the key is no longer held and reads as released
    // in that step.
    Call("keyboard_key_release", {65});
    Step();
    EXPECT_FALSE(IO_KeyHeld(65));
    EXPECT_TRUE(IO_KeyReleased(65));
}

// Each case holds the expected result with no key down and with key 70 down.
TEST_F(InteractionRegistrarTest, KeyboardCheckDirectReadsTheStepState) {
    InitInteractionFunctions();
    struct Case {
        double key;
        double idle;
        double held;
    };
    // With key 70 held: 0 = no key, 1 = any key, the key itself, another key,
    // and keys outside 0-255.
    const Case cases[] = {{0, 1, 0}, {1, 0, 1}, {70, 0, 1}, {71, 0, 0}, {256, 0, 0}, {-1, 0, 0}};
    // With no key held, only key 0 (no key) reads 1.
    for (const Case& c : cases) {
        ScriptValue r = Call("keyboard_check_direct", {c.key});
        ASSERT_TRUE(r.is(ValueKind::Real));
        EXPECT_EQ(r.real, c.idle) << "idle, key " << c.key;
    }
    // The key is pressed directly through the input layer rather than through a builtin, so only
    // keyboard_check_direct is being tested here.
    IO_KeyPress(70);
    Step();
    // With key 70 held, key 0 reads 0, key 1 (any key) and key 70 read 1, and key 71 and the
    // out-of-range keys read 0.
    for (const Case& c : cases) EXPECT_EQ(Call("keyboard_check_direct", {c.key}).real, c.held) << "key " << c.key;
    // No argument reads as key 0 rather than past the arguments.
    EXPECT_EQ(Call("keyboard_check_direct", {}).real, 0.0);
}

// These builtins write no result, so the -12345 seed from Call must come back unchanged. Two
// arguments are passed to each, even to those registered with none or one.
TEST_F(InteractionRegistrarTest, BuiltinsWithNoWorkLeaveTheResultAlone) {
    InitInteractionFunctions();
    for (const char* name : {"keyboard_get_numlock", "keyboard_virtual_status", "joystick_exists", "joystick_pov",
                             "joystick_check_button", "keyboard_wait", "mouse_wait"}) {
        ScriptValue r = Call(name, {0, 1});
        EXPECT_TRUE(r.is(ValueKind::Real) && r.real == -12345) << name;
    }
}

}  // namespace

}  // namespace builtins_interaction_registrar_test
