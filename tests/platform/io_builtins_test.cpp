/*
 * Registers the interaction builtins and calls them through the function registry, as a script
 * would. The tests check each name's argument count and that the key, mouse, wheel and map queries
 * answer reals from the latched step state. Each Step runs IO_BeginStep then IO_Latch, so an input
 * event becomes visible to a builtin only after the next Step.
 */
#include "engine/platform/io_builtins.h"

#include <gtest/gtest.h>

#include "engine/builtins/interaction_registrar.h"

#include <initializer_list>

#include "engine/platform/io_input.h"
#include "engine/script/builtin_registry.h"
#include "tests/engine_fixture.h"

namespace platform_io_builtins_test {

namespace {

class IoBuiltinsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        InitInteractionFunctions();
        IO_ResetState();
        IO_BeginStep();
        IO_Latch();
    }

    // Looks the builtin up by name, fetches its function pointer and passes the arguments as
    // reals. A result the builtin leaves untouched reads as -12345, and a non-real result comes
    // back as -1. values has room for four arguments, the most any call here passes.
    double Call(const char* name, std::initializer_list<double> args = {}) {
        int32_t id = -1;
        EXPECT_TRUE(Function_Find(name, &id)) << name;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fn = nullptr;
        int32_t argc = 0;
        Function_GetEntry(id, &entry, &fn, &argc);
        ScriptValue values[4];
        int n = 0;
        for (double a : args) values[n++] = ScriptValue::Real(a);
        ScriptValue result = ScriptValue::Real(-12345);
        fn(result, nullptr, nullptr, n, values);
        return result.is(ValueKind::Real) ? result.real : -1.0;
    }
    void Step() {
        IO_BeginStep();
        IO_Latch();
    }
};

TEST_F(IoBuiltinsTest, RegisteredWithTheirArgumentCounts) {
    struct Case {
        const char* name;
        int32_t argc;
    } cases[] = {{"keyboard_set_map", 2}, {"keyboard_get_map", 1},  {"keyboard_unset_map", 0},
                 {"keyboard_check", 1},   {"keyboard_check_pressed", 1}, {"keyboard_check_released", 1},
                 {"keyboard_clear", 1},   {"mouse_clear", 1},        {"mouse_wheel_up", 0},
                 {"mouse_wheel_down", 0}, {"io_clear", 0},           {"io_handle", 0},
                 {"device_mouse_dbclick_enable", 0}};
    for (const Case& c : cases) {
        int32_t id = -1;
        ASSERT_TRUE(Function_Find(c.name, &id)) << c.name;
        EXPECT_EQ(Function_GetArgCount(id), c.argc) << c.name;
    }
}

TEST_F(IoBuiltinsTest, ChecksAnswerRealsFromTheStepState) {
    IO_KeyPress(65);
    IO_MouseDown(1);
    IO_MouseDown(4);
    Step();
    EXPECT_EQ(Call("keyboard_check", {65}), 1.0);
    // Code 1 asks whether any key was pressed and code 0 whether no key is held; 300 is outside
    // the key range and reads as 0.
    EXPECT_EQ(Call("keyboard_check_pressed", {1}), 1.0);
    EXPECT_EQ(Call("keyboard_check", {0}), 0.0);
    EXPECT_EQ(Call("keyboard_check_released", {65}), 0.0);
    EXPECT_EQ(Call("keyboard_check", {300}), 0.0);
    // Button 4, pressed before the Step, latches as a wheel-up for this step.
    EXPECT_EQ(Call("mouse_wheel_up"), 1.0);
    EXPECT_EQ(Call("mouse_wheel_down"), 0.0);

    Call("keyboard_clear", {65});
    EXPECT_EQ(Call("keyboard_check", {65}), 0.0);
    // The argument -1 clears every mouse button, so button 1 is no longer down.
    Call("mouse_clear", {-1});
    EXPECT_FALSE(IO_MouseButtonDown(1, 0));
    IO_KeyPress(66);
    Step();
    // Key 66 was pressed and latched, and io_clear drops it, so the any-key check answers 0.
    Call("io_clear");
    EXPECT_EQ(Call("keyboard_check", {1}), 0.0);
}

TEST_F(IoBuiltinsTest, KeyMapBuiltins) {
    Call("keyboard_set_map", {65, 66});
    Call("keyboard_set_map", {400, 1});  // out of range: ignored
    EXPECT_EQ(Call("keyboard_get_map", {65}), 66.0);
    // An out-of-range code maps to itself, so the ignored set above leaves 400 answering 400.
    EXPECT_EQ(Call("keyboard_get_map", {400}), 400.0);
    IO_KeyPressSym(0x61, 'a');
    Step();
    // Typing 'a' gives key 65, which the map sends to 66; keyboard_unset_map then restores the
    // identity mapping.
    EXPECT_EQ(Call("keyboard_check", {66}), 1.0);
    EXPECT_EQ(Call("keyboard_check", {65}), 0.0);
    Call("keyboard_unset_map");
    EXPECT_EQ(Call("keyboard_get_map", {65}), 65.0);
}

}  // namespace

}  // namespace platform_io_builtins_test
