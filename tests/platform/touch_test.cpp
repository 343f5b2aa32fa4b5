/*
 * Tests the touch and mouse input builtins and the touch tracker. Input is injected by reading a
 * copy of the step state with IO_StepState, editing it and writing it back with IO_SetStepState.
 * Builtins are then called with real arguments through calltest::CallWithReals. TouchTest clears
 * the trackers and saves and restores g_WindowToGuiMatrix around each test.
 * TouchTracker_UpdateAll(time) looks at button 1 on each device and starts, extends, marks as
 * released or drops trackers, which form a linked list in creation order. Each tracker holds a
 * ring of timed samples.
 */
#include "engine/platform/touch.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "engine/platform/io_input.h"
#include "engine/builtins/touch_builtins.h"
#include "engine/room/view.h"
#include "engine/script/builtin_registry.h"
#include "engine/script/script_value.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"

namespace platform_touch_test {

namespace {

using Builtin = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Wraps each double as a real argument.
ScriptValue Call(Builtin fn, std::initializer_list<double> args = {}) { return calltest::CallWithReals(fn, args); }

class TouchTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Drops trackers left by an earlier test. The matrix is saved because some tests overwrite
        // the global.
        TouchTracker_Clear();
        std::memcpy(savedMatrix_, g_WindowToGuiMatrix, sizeof(savedMatrix_));
    }
    void TearDown() override {
        TouchTracker_Clear();
        EngineTest::TearDown();
        std::memcpy(g_WindowToGuiMatrix, savedMatrix_, sizeof(savedMatrix_));
    }
    // Buttons are 1-based here and stored 0-based. Only one flag changes, so other state set
    // earlier in the step stays.
    static void Hold(int device, int button, bool held) {
        InputStepState step = IO_StepState();
        step.buttonHeld[device][button - 1] = held;
        IO_SetStepState(step);
    }

    float savedMatrix_[16];
};

// Button 0 means none held, -1 means any held, and a positive number is that button. With button 1
// held, 0 gives 0, -1 gives 1, 1 gives 1 and 2 gives 0. A negative button other than -1 (-2) gives
// 0, as do devices 10 and -1.
TEST_F(TouchTest, ButtonTestsForAnyNoneAndEachButton) {
    struct Case {
        int heldButton;  // 0 for none
        int device;
        int button;
        double expected;
    } cases[] = {
        {0, 0, 0, 1},  {0, 0, -1, 0}, {0, 0, 1, 0},  {1, 0, 0, 0},  {1, 0, -1, 1},
        {1, 0, 1, 1},  {1, 0, 2, 0},  {3, 0, 3, 1},  {3, 0, -1, 1}, {2, 0, 4, 0},
        {2, 0, -2, 0}, {1, 5, 1, 1},  {1, 5, -1, 1}, {1, 10, 1, 0}, {1, -1, -1, 0},
    };
    for (const Case& c : cases) {
        IO_ResetState();
        // For an out-of-range device the button is held on device 0 instead, so an answer of 0
        // shows the index was rejected rather than read from another slot.
        if (c.heldButton) Hold(c.device >= 0 && c.device < IO_MOUSE_DEVICES ? c.device : 0, c.heldButton, true);
        ScriptValue r = Call(F_DeviceMouseCheckButton, {double(c.device), double(c.button)});
        ASSERT_TRUE(r.is(ValueKind::Real));
        EXPECT_EQ(r.real, c.expected) << "held " << c.heldButton << " device " << c.device << " button " << c.button;
        // mouse_check_button is the device-0 form and must agree.
        if (c.device == 0) {
            EXPECT_EQ(Call(F_MouseCheckButton, {double(c.button)}).real, c.expected);
        }
    }
}

TEST_F(TouchTest, PressedAndReleasedUseTheirOwnMarks) {
    {
        InputStepState step = IO_StepState();
        // 0-based index 1 is button 2.
        step.buttonPressed[0][1] = 1;   // right pressed this step
        step.buttonReleased[2][0] = 1;  // left released on device 2
        IO_SetStepState(step);
    }
    // Pressed and released marks are separate from held: button 2, pressed but not held, reads 0
    // through the plain check. Button 0 (none) reads 0 while something is pressed, and the release
    // on device 2 does not show on device 0.
    struct Case {
        Builtin fn;
        double device, button, expected;
    } cases[] = {
        {F_DeviceMouseCheckButtonPressed, 0, 2, 1},  {F_DeviceMouseCheckButtonPressed, 0, 1, 0},
        {F_DeviceMouseCheckButtonPressed, 0, -1, 1}, {F_DeviceMouseCheckButtonPressed, 0, 0, 0},
        {F_DeviceMouseCheckButton, 0, 2, 0},         {F_DeviceMouseCheckButtonReleased, 2, 1, 1},
        {F_DeviceMouseCheckButtonReleased, 0, 1, 0}, {F_DeviceMouseCheckButtonReleased, 2, 0, 0},
        {F_MouseCheckButtonPressed, 2, 0, 1},        {F_MouseCheckButtonReleased, -1, 0, 0},
    };
    for (const Case& c : cases) {
        ScriptValue r = (c.fn == F_MouseCheckButtonPressed || c.fn == F_MouseCheckButtonReleased)
                            ? Call(c.fn, {c.device})  // the device-0 form takes the button only
                            : Call(c.fn, {c.device, c.button});
        EXPECT_EQ(r.real, c.expected) << c.device << "," << c.button;
    }
}

TEST_F(TouchTest, RawPositionsOfDevicesZeroToTen) {
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 17;
        step.deviceY[0] = 29;
        step.deviceX[9] = 5;
        IO_SetStepState(step);
    }
    struct Case {
        double device, x, y;
    } cases[] = {{0, 17, 29}, {9, 5, 0}, {10, 0, 0}, {11, 0, 0}, {-1, 0, 0}, {1e12, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(Call(F_DeviceMouseRawX, {c.device}).real, c.x) << c.device;
        EXPECT_EQ(Call(F_DeviceMouseRawY, {c.device}).real, c.y) << c.device;
    }
}

TEST_F(TouchTest, GuiConversionUsesTheMatrixAndFloors) {
    // Column-major: gui x = m[0]*x + m[4]*y + m[12] and gui y = m[1]*x + m[5]*y + m[13], then
    // rounded down.
    float m[16] = {0.5f, 0, 0, 0, 0, 2.0f, 0, 0, 0, 0, 1, 0, 10.25f, -3.5f, 0, 1};
    std::memcpy(g_WindowToGuiMatrix, m, sizeof(m));
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 7;
        step.deviceY[0] = 3;
        IO_SetStepState(step);
    }
    EXPECT_EQ(Call(F_DeviceMouseXToGui, {0}).real, 13.0);  // 3.5 + 10.25 = 13.75
    EXPECT_EQ(Call(F_DeviceMouseYToGui, {0}).real, 2.0);   // 6 - 3.5 = 2.5
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = -7;
        IO_SetStepState(step);
    }
    EXPECT_EQ(Call(F_DeviceMouseXToGui, {0}).real, 6.0);  // -3.5 + 10.25 = 6.75
    // A rotated matrix mixes both axes.
    float r[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    std::memcpy(g_WindowToGuiMatrix, r, sizeof(r));
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 4;
        step.deviceY[0] = 9;
        IO_SetStepState(step);
    }
    // Rotated: x = -1*9 = -9 and y = 1*4 = 4.
    EXPECT_EQ(Call(F_DeviceMouseXToGui, {0}).real, -9.0);
    EXPECT_EQ(Call(F_DeviceMouseYToGui, {0}).real, 4.0);
    // Out-of-range devices give undefined here, not the 0 the raw position builtins answer.
    for (double device : {10.0, -1.0}) {
        EXPECT_TRUE(Call(F_DeviceMouseXToGui, {device}).is(ValueKind::Undefined));
        EXPECT_TRUE(Call(F_DeviceMouseYToGui, {device}).is(ValueKind::Undefined));
    }
}

TEST_F(TouchTest, DpiIsNinetySixUntilMeasuredAndTiltIsZero) {
    // 96 is the value before any measurement.
    EXPECT_EQ(Call(F_DisplayGetDpiX).real, 96.0);
    EXPECT_EQ(Call(F_DisplayGetDpiY).real, 96.0);
    for (Builtin fn : {F_DeviceGetTiltX, F_DeviceGetTiltY, F_DeviceGetTiltZ}) EXPECT_EQ(Call(fn).real, 0.0);
}

TEST_F(TouchTest, GuiSizeAndMaximise) {
    // Setting a size turns maximise off and returns 0.
    ScriptValue r = Call(F_DisplaySetGuiSize, {640, 360});
    EXPECT_EQ(r.real, 0.0);
    EXPECT_EQ(Call(F_DisplayGetGuiWidth).real, 640.0);
    EXPECT_EQ(Call(F_DisplayGetGuiHeight).real, 360.0);
    EXPECT_FALSE(Gui_Settings().maximise);

    struct Case {
        std::initializer_list<double> args;
        float xs, ys, xo, yo;
    } cases[] = {
        {{}, 1, 1, GUI_OFFSET_UNSET, GUI_OFFSET_UNSET},
        {{2}, 2, 1, GUI_OFFSET_UNSET, GUI_OFFSET_UNSET},
        {{2, 3}, 2, 3, GUI_OFFSET_UNSET, GUI_OFFSET_UNSET},
        {{2, 3, 4}, 2, 3, 4, GUI_OFFSET_UNSET},
        {{2, 3, 4, 5}, 2, 3, 4, 5},
    };
    for (const Case& c : cases) {
        // Non-default values before each call show the defaults come from the call itself.
        Gui_SetMaximised(9, 9, 9, 9);  // left over from an earlier call
        EXPECT_TRUE(Call(F_DisplaySetGuiMaximise, c.args).is(ValueKind::Undefined));
        EXPECT_TRUE(Gui_Settings().maximise);
        EXPECT_EQ(Gui_Settings().xScale, c.xs);
        EXPECT_EQ(Gui_Settings().yScale, c.ys);
        EXPECT_EQ(Gui_Settings().xOffset, c.xo);
        EXPECT_EQ(Gui_Settings().yOffset, c.yo);
        // The GUI size follows the screen again (no window here: 640 x 480).
        EXPECT_EQ(Call(F_DisplayGetGuiWidth).real, 640.0);
        EXPECT_EQ(Call(F_DisplayGetGuiHeight).real, 480.0);
        // Once maximised, the GUI size follows the screen and the stored height becomes -1.
        EXPECT_EQ(Gui_Settings().height, -1);
    }
    // Alternate spelling of the same call; it stores the scale the same way.
    Call(F_DisplaySetGuiMaximize, {1.5});
    EXPECT_EQ(Gui_Settings().xScale, 1.5f);
    // Setting a size clears maximise and puts scale and offset back to their defaults.
    Call(F_DisplaySetGuiSize, {100, 50});
    EXPECT_FALSE(Gui_Settings().maximise);
    EXPECT_EQ(Gui_Settings().xScale, 1.0f);
    EXPECT_EQ(Gui_Settings().xOffset, GUI_OFFSET_UNSET);
}

// The ring holds 63 samples, and tail indexes the oldest. The 64th sample drops rawX 0, and after
// 200 samples the oldest left is 200 - 63 = 137.
TEST_F(TouchTest, RingKeepsAtMostSixtyThreeSamples) {
    TouchTracker t{};
    for (int i = 0; i < 63; ++i) TouchTracker_AddSample(&t, i * 1000, i, 0);
    EXPECT_EQ(TouchTracker_SampleCount(&t), 63);
    EXPECT_EQ(t.ring[t.tail].rawX, 0);
    TouchTracker_AddSample(&t, 63000, 63, 0);
    EXPECT_EQ(TouchTracker_SampleCount(&t), 63);
    EXPECT_EQ(t.ring[t.tail].rawX, 1);  // the oldest was dropped
    EXPECT_EQ(TouchTracker_Newest(&t)->rawX, 63);
    for (int i = 64; i < 200; ++i) TouchTracker_AddSample(&t, i * 1000, i, 0);
    EXPECT_EQ(TouchTracker_SampleCount(&t), 63);
    EXPECT_EQ(t.ring[t.tail].rawX, 200 - 63);
    EXPECT_EQ(TouchTracker_Newest(&t)->rawX, 199);
}

TEST_F(TouchTest, SamplesCarryInchesAndVelocity) {
    TouchTracker t{};
    // Raw pixels become inches at 96 dpi: 96 gives 1 and 192 gives 2.
    TouchTracker_AddSample(&t, 1000000, 96, 192);
    const TouchSample* s = TouchTracker_Newest(&t);
    EXPECT_FLOAT_EQ(s->x, 1.0f);
    EXPECT_FLOAT_EQ(s->y, 2.0f);
    EXPECT_EQ(s->vx, 0.0f);  // no previous sample
    TouchTracker_AddSample(&t, 1500000, 192, 96);
    s = TouchTracker_Newest(&t);
    // Times are in microseconds: 500000 apart is half a second, so +1 inch in x gives 2 and -1
    // inch in y gives -2.
    EXPECT_FLOAT_EQ(s->vx, 2.0f);   // one inch in half a second
    EXPECT_FLOAT_EQ(s->vy, -2.0f);
    TouchTracker_AddSample(&t, 1500000, 500, 500);  // same time: no division
    s = TouchTracker_Newest(&t);
    EXPECT_EQ(s->vx, 0.0f);
    EXPECT_EQ(s->vy, 0.0f);
    EXPECT_FALSE(std::isnan(s->vx));
}

// A tracker starts when button 1 is held, gains a sample each step it stays held, is kept for one
// step after release and marked released, then is dropped.
TEST_F(TouchTest, TrackerLifecycleFollowsTheButton) {
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 10;
        step.deviceY[0] = 20;
        IO_SetStepState(step);
    }
    TouchTracker_UpdateAll(100);
    EXPECT_EQ(TouchTracker_Count(), 0);  // nothing held

    Hold(0, 1, true);
    TouchTracker_UpdateAll(200);
    ASSERT_EQ(TouchTracker_Count(), 1);
    TouchTracker* t = TouchTracker_First();
    const int32_t firstId = t->touchId;
    EXPECT_EQ(t->device, 0);
    EXPECT_FALSE(t->released);
    EXPECT_EQ(t->releaseTime, -1);
    EXPECT_EQ(t->first.time, 200);
    EXPECT_EQ(t->first.rawX, 10);
    EXPECT_EQ(TouchTracker_SampleCount(t), 1);
    EXPECT_EQ(TouchTracker_FindById(firstId), t);
    // With -1 the tracker is found, while an id that differs from the tracker's own finds nothing.
    EXPECT_EQ(TouchTracker_FindByDevice(0, -1), t);
    EXPECT_EQ(TouchTracker_FindByDevice(0, firstId + 1), nullptr);
    EXPECT_EQ(TouchTracker_FindByDevice(1, -1), nullptr);

    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 30;
        IO_SetStepState(step);
    }
    TouchTracker_UpdateAll(300);
    ASSERT_EQ(TouchTracker_Count(), 1);
    EXPECT_EQ(TouchTracker_SampleCount(t), 2);
    EXPECT_EQ(TouchTracker_Newest(t)->rawX, 30);
    EXPECT_EQ(t->first.rawX, 10);

    Hold(0, 1, false);
    TouchTracker_UpdateAll(400);
    ASSERT_EQ(TouchTracker_Count(), 1);  // kept one step, marked released
    EXPECT_TRUE(t->released);
    EXPECT_EQ(t->releaseTime, 400);
    // A released tracker is no longer found by device but can still be found by id.
    EXPECT_EQ(TouchTracker_FindByDevice(0, -1), nullptr);
    EXPECT_EQ(TouchTracker_FindById(firstId), t);

    // Held again in the next step: the old tracker goes, a new one starts.
    Hold(0, 1, true);
    TouchTracker_UpdateAll(500);
    ASSERT_EQ(TouchTracker_Count(), 1);
    EXPECT_EQ(TouchTracker_FindById(firstId), nullptr);
    ASSERT_NE(TouchTracker_FindByDevice(0, -1), nullptr);
    // The new tracker gets a larger id and a fresh first sample.
    EXPECT_GT(TouchTracker_First()->touchId, firstId);
    EXPECT_EQ(TouchTracker_First()->first.time, 500);

    Hold(0, 1, false);
    TouchTracker_UpdateAll(600);
    // Released at 600 and dropped at 700, which leaves the list empty at both ends.
    TouchTracker_UpdateAll(700);
    EXPECT_EQ(TouchTracker_Count(), 0);
    EXPECT_EQ(TouchTracker_First(), nullptr);
    EXPECT_EQ(TouchTracker_Last(), nullptr);
}

TEST_F(TouchTest, OnlyOtherButtonsHeldStartsNoTracker) {
    // Only button 1 starts a tracker.
    Hold(0, 2, true);
    Hold(0, 3, true);
    TouchTracker_UpdateAll(100);
    EXPECT_EQ(TouchTracker_Count(), 0);
}

TEST_F(TouchTest, SeveralDevicesKeepCreationOrder) {
    Hold(3, 1, true);
    TouchTracker_UpdateAll(100);
    Hold(1, 1, true);
    TouchTracker_UpdateAll(200);
    ASSERT_EQ(TouchTracker_Count(), 2);
    EXPECT_EQ(TouchTracker_First()->device, 3);
    EXPECT_EQ(TouchTracker_Last()->device, 1);
    EXPECT_EQ(TouchTracker_First()->next, TouchTracker_Last());
    EXPECT_EQ(TouchTracker_Last()->prev, TouchTracker_First());
    Hold(3, 1, false);
    // Device 3 is released at 300 and dropped at 400. Unlinking it leaves device 1 at the head
    // with no prev.
    TouchTracker_UpdateAll(300);
    TouchTracker_UpdateAll(400);
    ASSERT_EQ(TouchTracker_Count(), 1);
    EXPECT_EQ(TouchTracker_First(), TouchTracker_Last());
    EXPECT_EQ(TouchTracker_First()->device, 1);
    EXPECT_EQ(TouchTracker_First()->prev, nullptr);
    // Device 1 gained samples at 200, 300 and 400.
    EXPECT_EQ(TouchTracker_SampleCount(TouchTracker_First()), 3);
}

}  // namespace

namespace {

class TouchBuiltinsRegistration : public EngineTest {};

TEST_F(TouchBuiltinsRegistration, SecondNamesShareTheFunction) {
    TouchBuiltins_Register();
    struct Case {
        const char* name;
        const char* second;
        int32_t argc;
    } cases[] = {
        {"device_mouse_check_button", "Drovan_MouseCheckButton", 2},
        {"device_mouse_check_button_released", "Drovan_MouseCheckButtonReleased", 2},
        {"device_mouse_raw_x", "Drovan_MouseXRaw", 1},
        {"device_get_tilt_z", "Drovan_GetTiltZ", 0},
        {"display_set_gui_maximize", "display_set_gui_maximise", 2},
    };
    for (const Case& c : cases) {
        int32_t a = -1, b = -1;
        ASSERT_TRUE(Function_Find(c.name, &a)) << c.name;
        ASSERT_TRUE(Function_Find(c.second, &b)) << c.second;
        BuiltinEntry* entry = nullptr;
        BuiltinFunction fa = nullptr, fb = nullptr;
        int32_t argc = -1;
        Function_GetEntry(a, &entry, &fa, &argc);
        EXPECT_EQ(argc, c.argc) << c.name;
        Function_GetEntry(b, &entry, &fb, &argc);
        // Only the Drovan_ names are checked to share the function pointer; the argument count is
        // checked through the first name only.
        if (std::string(c.second).rfind("Drovan_", 0) == 0) {
            EXPECT_EQ(fa, fb) << c.name;
        }
    }
}

}  // namespace

}  // namespace platform_touch_test
