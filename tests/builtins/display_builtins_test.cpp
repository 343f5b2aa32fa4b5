/*
 * Tests the display builtins against a fake host window whose static functions answer fixed sizes
 * and pointer positions and record resets, reset requests, pointer warps and swap intervals. Each
 * test's SetUp registers the display builtins if they are missing, sends the main console to a
 * capture, starts the recording device at 320 x 240, clears the fake's records and installs kHost
 * before resetting the display builtins' and vector renderer's state. The tests call builtins by
 * name through `CallBuiltin` or `Real`, then check the returned real, the fake's records and
 * engine state read directly.
 */
#include "engine/builtins/display_builtins.h"

#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "engine/assets/vector_sprite_draw.h"
#include "engine/gfx/display.h"
#include "engine/gfx/graphics_core.h"
#include "engine/services/run_state.h"
#include "engine/runner/runner_flags.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/capture_console.h"
#include "tests/engine_fixture.h"
#include "tests/gfx_support/recording_device.h"

namespace builtins_display_builtins_test {

namespace {

using test_support::CallBuiltin;

// A window on an 800 x 600 monitor with the pointer at (12, -3) of the
// window and at (312, 197) of the screen.
struct FakeWindow {
    // Static inline, so the plain function pointers in kHost and the tests share one copy; SetUp
    // clears them, and the first test also zeroes `resets` before each case.
    static inline int resets = 0;
    static inline int resetRequests = 0;
    static inline std::vector<std::pair<int32_t, int32_t>> warps;
    static inline std::vector<int32_t> intervals;
    static void Monitor(int32_t* w, int32_t* h) { *w = 800, *h = 600; }
    static void Client(int32_t* w, int32_t* h) { *w = 320, *h = 240; }
    static bool Fullscreen() { return false; }
    static void Cursor() {}
    static bool Reset() {
        ++resets;
        return true;
    }
    static bool Pointer(int32_t* x, int32_t* y) {
        *x = 12, *y = -3;
        return true;
    }
    static bool ScreenPointer(int32_t* x, int32_t* y) {
        *x = 312, *y = 197;
        return true;
    }
    static void Warp(int32_t x, int32_t y) { warps.emplace_back(x, y); }
    static void Interval(int32_t i) { intervals.push_back(i); }
    static void RequestReset() { ++resetRequests; }
};
// Brace-initialised by position, so each function lands in the DisplayHost field at the same
// place; putting two of the same signature, such as Pointer and ScreenPointer, in swapped places
// would still compile but answer from the wrong one.
const DisplayHost kHost{FakeWindow::Monitor, FakeWindow::Client,  FakeWindow::Fullscreen, FakeWindow::Cursor,
                        FakeWindow::Reset,   FakeWindow::Pointer, FakeWindow::Warp,       FakeWindow::Interval,
                        FakeWindow::RequestReset, FakeWindow::ScreenPointer};

ScriptValue R(double d) { return ScriptValue::Real(d); }

// A result that is not a real becomes NaN, which equals no expected number, so such a builtin
// fails its EXPECT_EQ instead of passing as 0.
double Real(const char* name, std::vector<ScriptValue> args = {}) {
    ScriptValue r = CallBuiltin(name, std::move(args));
    const double d = r.is(ValueKind::Real) ? r.real : std::nan("");
    ScriptValue_Free(&r);
    return d;
}

class DisplayBuiltinsTest : public EngineTest {
protected:
    // Registered after the reset of every test.
    static void RegisterBuiltins() {
        int32_t id = -1;
        // Registers only when the lookup fails, so a registry that still holds the display
        // functions is not filled a second time.
        if (!Function_Find("draw_get_swf_aa_level", &id)) InitDisplayFunctions();
    }
    void SetUp() override {
        EngineTest::SetUp();
        RegisterBuiltins();
        saved_ = MainConsole;
        MainConsole = &console_;
        RecordingDevice_Start(320, 240);
        FakeWindow::resets = FakeWindow::resetRequests = 0;
        FakeWindow::warps.clear();
        FakeWindow::intervals.clear();
        Display_SetHost(&kHost);
        DisplayBuiltins_Reset();
        VectorDraw_Reset();
    }
    void TearDown() override {
        Display_SetHost(nullptr);
        RecordingDevice_Stop();
        EngineTest::TearDown();
        MainConsole = saved_;
    }
    test_support::CaptureConsole console_;
    tagIConsole* saved_ = nullptr;
};

TEST_F(DisplayBuiltinsTest, QueriesAndModeRequestsAnswerForThisPlatform) {
    struct Case {
        const char* builtin;
        std::vector<double> args;
        double result;
        int resets;  // display resets the call makes
    };
    const Case cases[] = {
        {"display_get_width", {}, 800, 0},
        {"display_get_height", {}, 600, 0},
        {"display_get_colordepth", {}, 32, 0},
        {"display_get_frequency", {}, 60, 0},
        {"display_get_orientation", {}, 0, 0},
        {"display_set_size", {800, 600}, 1, 1},
        {"display_set_colordepth", {16}, 1, 1},
        {"display_set_frequency", {30}, 1, 1},
        {"display_set_all", {1, 2, 3, 4}, 1, 1},
        {"display_test_all", {1, 2, 3, 4}, 1, 0},
        {"display_get_windows_vertex_buffer_method", {}, 0, 0},
        {"display_get_windows_alternate_sync", {}, 0, 0},
        {"display_set_windows_vertex_buffer_method", {2}, 0, 0},
        {"display_set_ui_visibility", {1}, 0, 0},
        {"display_set_windows_alternate_sync", {1}, 0, 0},
    };
    for (const Case& c : cases) {
        // Zeroed per case, so each count is that call's own; for example display_set_size must
        // reset once, display_test_all not at all.
        FakeWindow::resets = 0;
        std::vector<ScriptValue> args;
        for (double a : c.args) args.push_back(R(a));
        EXPECT_EQ(Real(c.builtin, std::move(args)), c.result) << c.builtin;
        EXPECT_EQ(FakeWindow::resets, c.resets) << c.builtin;
    }
    // The mode requests leave the window and the screen as they were.
    EXPECT_EQ(Display_WindowWidth(), 320);
    EXPECT_EQ(Graphics_ScreenWidth(), 320);
    EXPECT_EQ(Graphics_ScreenHeight(), 240);
    EXPECT_EQ(FakeWindow::resetRequests, 0);
}

TEST_F(DisplayBuiltinsTest, DisplayResetSetsVsyncAndAsksForAResetAtTheNextFrame) {
    CallBuiltin("display_reset", {R(4), R(1)});
    // The second argument, 1, is passed to the host as the swap interval; the reset is only
    // requested, and FakeWindow::Reset is left for the next frame.
    EXPECT_EQ(FakeWindow::intervals, std::vector<int32_t>{1});
    EXPECT_EQ(Display_GetVsync(), 1);
    EXPECT_EQ(FakeWindow::resetRequests, 1);
    EXPECT_EQ(FakeWindow::resets, 0) << "the frame performs the reset, not the builtin";
    // A vsync argument of 0.4 reaches the host as interval 0.
    CallBuiltin("display_reset", {R(0), R(0.4)});
    EXPECT_EQ(FakeWindow::intervals, (std::vector<int32_t>{1, 0}));
}

TEST_F(DisplayBuiltinsTest, ThePointerIsInScreenCoordinates) {
    EXPECT_EQ(Real("display_mouse_get_x"), 312);
    EXPECT_EQ(Real("display_mouse_get_y"), 197);
    CallBuiltin("display_mouse_set", {R(40), R(50)});
    EXPECT_EQ(FakeWindow::warps, (std::vector<std::pair<int32_t, int32_t>>{{40, 50}}));
    // With no host, the pointer queries fall back to 0 rather than the last screen position.
    Display_SetHost(nullptr);
    EXPECT_EQ(Real("display_mouse_get_x"), 0);
    EXPECT_EQ(Real("display_mouse_get_y"), 0);
}

TEST_F(DisplayBuiltinsTest, TimingMethodKeepsOnlyZeroAndOne) {
    EXPECT_EQ(Real("display_get_timing_method"), 1);
    // 5 is ignored and the method stays 1; later -1 is ignored and 0 is kept.
    CallBuiltin("display_set_timing_method", {R(5)});
    EXPECT_EQ(Real("display_get_timing_method"), 1);
    CallBuiltin("display_set_timing_method", {R(0)});
    EXPECT_EQ(Real("display_get_timing_method"), 0);
    CallBuiltin("display_set_timing_method", {R(-1)});
    EXPECT_EQ(Display_GetTimingMethod(), 0);
}

TEST_F(DisplayBuiltinsTest, VectorAntiAliasingSettingsReachTheVectorRenderer) {
    CallBuiltin("draw_enable_swf_aa", {R(1)});
    EXPECT_TRUE(VectorSprite_AntiAlias());
    // 0.5 counts as off, not as a true value.
    CallBuiltin("draw_enable_swf_aa", {R(0.5)});
    EXPECT_FALSE(VectorSprite_AntiAlias());
    EXPECT_EQ(Real("draw_get_swf_aa_level"), 1.0);
    // Levels are clamped to 0..1: 3 is stored as 1, -2 as 0, and 0.25 as given; the getter reads
    // back the stored value.
    const std::pair<double, float> levels[] = {{3, 1.0f}, {-2, 0.0f}, {0.25, 0.25f}, {1, 1.0f}};
    for (const auto& [given, stored] : levels) {
        CallBuiltin("draw_set_swf_aa_level", {R(given)});
        EXPECT_EQ(VectorSprite_AALevel(), stored) << given;
        EXPECT_EQ(Real("draw_get_swf_aa_level"), stored) << given;
    }
}

// The runner binds the draw-event flag and the sleep margin to its own state
// (the test executables install the providers as the runner does).
TEST_F(DisplayBuiltinsTest, DrawEventFlagAndSleepMarginAreTheRunnersOwn) {
    // Saved and restored at the end, since these globals outlive the test and other tests read
    // them.
    const bool drawing = g_RunState.drawingEnabled;
    const int32_t margin = g_RunnerFlags.sleepMargin;
    CallBuiltin("draw_enable_drawevent", {R(0)});
    EXPECT_FALSE(g_RunState.drawingEnabled);
    CallBuiltin("draw_enable_drawevent", {R(1)});
    EXPECT_TRUE(g_RunState.drawingEnabled);
    CallBuiltin("display_set_sleep_margin", {R(25)});
    EXPECT_EQ(g_RunnerFlags.sleepMargin, 25);
    // Writing the field directly shows that the getter reads g_RunnerFlags itself rather than a
    // copy kept by the builtin.
    g_RunnerFlags.sleepMargin = 7;
    EXPECT_EQ(Real("display_get_sleep_margin"), 7);
    g_RunState.drawingEnabled = drawing;
    g_RunnerFlags.sleepMargin = margin;
}

}  // namespace

}  // namespace builtins_display_builtins_test
