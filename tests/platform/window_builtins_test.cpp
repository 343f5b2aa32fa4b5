#include "engine/builtins/window_builtins.h"

// gtest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "engine/platform/clipboard.h"
#include "engine/platform/io_input.h"
#include "engine/builtins/touch_builtins.h"
#include "engine/platform/window.h"
#include "engine/room/view.h"
#include "engine/script/ref_array.h"
#include "engine/script/script_value.h"
#include "tests/builtin_call_support.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

namespace platform_window_builtins_test {

namespace {

using Builtin = void (*)(ScriptValue&, CInstance*, CInstance*, int, ScriptValue*);

// Calls a builtin with real arguments; the result starts undefined.
ScriptValue CallReal(Builtin fn, std::initializer_list<double> args = {}) { return calltest::CallWithReals(fn, args); }

std::string CallText(Builtin fn) {
    ScriptValue result = CallReal(fn);
    EXPECT_TRUE(result.is(ValueKind::String));
    std::string text = result.is(ValueKind::String) && result.str && result.str->text ? result.str->text : "";
    ScriptValue_Clear(&result);
    return text;
}

void CallWithText(Builtin fn, const char* text) {
    ScriptValue arg;
    arg.setUndefined();
    ScriptValue_MakeString(&arg, text);
    ScriptValue result;
    result.setUndefined();
    fn(result, nullptr, nullptr, 1, &arg);
    ScriptValue_Clear(&arg);
}

class WindowBuiltinsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        Window_SetColour(0);
    }
};

TEST_F(WindowBuiltinsTest, FixedAnswersWithoutAWindow) {
    struct Case {
        const char* name;
        Builtin fn;
        double expected;
    } cases[] = {
        {"window_get_visible", F_WindowGetVisible, 1},     {"window_get_fullscreen", F_WindowGetFullscreen, 0},
        {"window_get_showborder", F_WindowGetShowborder, 0}, {"window_get_showicons", F_WindowGetShowicons, 0},
        {"window_get_stayontop", F_WindowGetStayontop, 0}, {"window_get_sizeable", F_WindowGetSizeable, 0},
        {"window_get_x", F_WindowGetX, 0},                 {"window_get_y", F_WindowGetY, 0},
        {"window_get_width", F_WindowGetWidth, 640},       {"window_get_height", F_WindowGetHeight, 480},
        {"window_get_cursor", F_WindowGetCursor, 0},
    };
    CallReal(F_WindowSetVisible, {0});
    CallReal(F_WindowSetShowborder, {1});
    CallReal(F_WindowSetSizeable, {1});
    for (const Case& c : cases) {
        ScriptValue r = CallReal(c.fn);
        ASSERT_TRUE(r.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(r.real, c.expected) << c.name;
    }
}

TEST_F(WindowBuiltinsTest, BuiltinsWithNoEffectLeaveTheResultUndefined) {
    Builtin noEffect[] = {F_WindowSetVisible,  F_WindowSetShowborder,  F_WindowSetShowicons, F_WindowSetStayontop,
                          F_WindowSetSizeable, F_WindowDefault,        F_WindowViewMouseSet, F_WindowViewsMouseSet,
                          F_WindowDevice,      F_SetProgramPriority,   F_SetApplicationTitle};
    for (Builtin fn : noEffect) EXPECT_TRUE(CallReal(fn, {1, 2, 3}).is(ValueKind::Undefined));
}

TEST_F(WindowBuiltinsTest, ColourReadsBackWithoutTheAlphaByte) {
    struct Case {
        Builtin set, get;
        double value, expected;
    } cases[] = {
        {F_WindowSetColour, F_WindowGetColour, 255, 255},
        {F_WindowSetColour, F_WindowGetColour, 0x123456, 0x123456},
        {F_WindowSetColour, F_WindowGetColour, -1, 0xFFFFFF},  // all bits: alpha dropped, result unsigned
        {F_WindowSetColour, F_WindowGetColour, static_cast<double>(0x7F00FF00), 0x00FF00},
    };
    for (const Case& c : cases) {
        CallReal(c.set, {c.value});
        EXPECT_EQ(CallReal(c.get).real, c.expected) << c.value;
        EXPECT_EQ(Window_GetColour() >> 24, 0xFFu);
    }
}

TEST_F(WindowBuiltinsTest, CaptionStartsAsTheHeaderCaptionAndFollowsTheSetter) {
    Window_SetCaption("Header Caption");
    EXPECT_EQ(CallText(F_WindowGetCaption), "Header Caption");
    CallWithText(F_WindowSetCaption, "Level 3");
    EXPECT_EQ(CallText(F_WindowGetCaption), "Level 3");
    Window_SetCaptionString("Direct");
    EXPECT_EQ(CallText(F_WindowGetCaption), "Direct");
    // set_application_title leaves the caption alone.
    CallWithText(F_SetApplicationTitle, "Ignored");
    EXPECT_EQ(CallText(F_WindowGetCaption), "Direct");
    // Too few arguments: nothing read, nothing changed.
    ScriptValue result;
    result.setUndefined();
    F_WindowSetCaption(result, nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(CallText(F_WindowGetCaption), "Direct");
}

TEST_F(WindowBuiltinsTest, SizeLimitsAreStored) {
    EXPECT_EQ(WindowBuiltins_MinWidth(), -1);
    CallReal(F_WindowSetMinWidth, {100});
    CallReal(F_WindowSetMaxWidth, {800.7});
    CallReal(F_WindowSetMinHeight, {50});
    CallReal(F_WindowSetMaxHeight, {600});
    EXPECT_EQ(WindowBuiltins_MinWidth(), 100);
    EXPECT_EQ(WindowBuiltins_MaxWidth(), 800);
    EXPECT_EQ(WindowBuiltins_MinHeight(), 50);
    EXPECT_EQ(WindowBuiltins_MaxHeight(), 600);
}

TEST_F(WindowBuiltinsTest, VisibleRectsIsOneEmptyRow) {
    ScriptValue r = CallReal(F_WindowGetVisibleRects, {0, 0, 640, 480});
    ASSERT_TRUE(r.is(ValueKind::Array));
    ASSERT_NE(r.arr, nullptr);
    EXPECT_EQ(r.arr->rowCount, 1);
    EXPECT_EQ(r.arr->rows[0].length, 0);
    ScriptValue_Clear(&r);
    // Fewer corners than it reads is still the same answer.
    ScriptValue r2 = CallReal(F_WindowGetVisibleRects);
    ASSERT_TRUE(r2.is(ValueKind::Array));
    EXPECT_EQ(r2.arr->rowCount, 1);
    ScriptValue_Clear(&r2);
}

TEST_F(WindowBuiltinsTest, MousePositionsComeFromDeviceZero) {
    {
        InputStepState step = IO_StepState();
        step.deviceX[0] = 123;
        step.deviceY[0] = 45;
        step.mouseX = 123;
        step.mouseY = 45;
        step.deviceX[1] = 999;
        IO_SetStepState(step);
    }
    // Views 0 and 1 show the room one to one.
    for (int32_t slot : {0, 1}) ViewPort_Set(slot, -1, -1, 0, 0, 640, 480, 0, 0, 640, 480, 0);
    struct Case {
        const char* name;
        ScriptValue r;
        double expected;
    } cases[] = {
        {"window_mouse_get_x", CallReal(F_WindowMouseGetX), 123},
        {"window_mouse_get_y", CallReal(F_WindowMouseGetY), 45},
        {"window_view_mouse_get_x", CallReal(F_WindowViewMouseGetX, {0}), 123},
        {"window_view_mouse_get_y", CallReal(F_WindowViewMouseGetY, {1}), 45},
        {"window_views_mouse_get_x", CallReal(F_WindowViewsMouseGetX), 123},
        {"window_views_mouse_get_y", CallReal(F_WindowViewsMouseGetY), 45},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.r.is(ValueKind::Real)) << c.name;
        EXPECT_EQ(c.r.real, c.expected) << c.name;
    }
    // Without the view argument nothing is read and nothing answered.
    EXPECT_TRUE(CallReal(F_WindowViewMouseGetX).is(ValueKind::Undefined));
    ViewPort_Init();
}

TEST_F(WindowBuiltinsTest, ClipboardWithoutADisplayStaysInTheProcess) {
    EXPECT_EQ(CallReal(F_ClipboardHasText).real, 0.0);
    EXPECT_EQ(CallText(F_ClipboardGetText), "");
    CallWithText(F_ClipboardSetText, "copied \xC3\xA9");
    EXPECT_EQ(CallReal(F_ClipboardHasText).real, 1.0);
    EXPECT_EQ(CallText(F_ClipboardGetText), "copied \xC3\xA9");
    CallWithText(F_ClipboardSetText, "");
    EXPECT_EQ(CallReal(F_ClipboardHasText).real, 0.0);
}

// ---------------------------------------------------------------------------
// With a real window on a private X server.

class WindowBuiltinsXTest : public WindowBuiltinsTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        WindowBuiltinsTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        Window_Configure(WindowConfig{0, "X Test", nullptr, true, false, nullptr});
        CreateDesktopWindow(320, 240);
        ASSERT_TRUE(Window_Exists());
        other_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(other_, nullptr);
    }
    void TearDown() override {
        Clipboard_SetClock(nullptr);
        if (other_) XCloseDisplay(other_);
        other_ = nullptr;
        Window_Destroy();
        WindowBuiltinsTest::TearDown();
    }

    static std::unique_ptr<XvfbServer> server_;
    Display* other_ = nullptr;
};
std::unique_ptr<XvfbServer> WindowBuiltinsXTest::server_;

// The clock the clipboard's wait for another owner reads, in microseconds:
// the real one slowed down so far that the quarter of a second the game
// waits lasts the hang guard (an owner run late by a busy machine is still
// waited for) ...
int64_t SlowClock() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return std::chrono::duration_cast<std::chrono::microseconds>(now).count() * 250000 /
           test_support::HangGuardMicroseconds();
}
// ... or one that moves 10 ms at every reading, counting its readings.
int64_t g_SteppedNow = 0;
int g_SteppedReadings = 0;
int64_t SteppingClock() {
    ++g_SteppedReadings;
    return g_SteppedNow += 10000;
}

TEST_F(WindowBuiltinsXTest, HandleIsTheWindowIdAndFullscreenReadsBack) {
    ScriptValue h = CallReal(F_WindowHandle);
    ASSERT_TRUE(h.is(ValueKind::Pointer));
    EXPECT_EQ(reinterpret_cast<uintptr_t>(h.ptr), Window_Handle());
    EXPECT_EQ(CallReal(F_WindowGetWidth).real, 320.0);
    EXPECT_EQ(CallReal(F_WindowGetHeight).real, 240.0);
    CallReal(F_WindowSetFullscreen, {1});
    EXPECT_EQ(CallReal(F_WindowGetFullscreen).real, 1.0);
    CallReal(F_WindowSetFullscreen, {0});
    EXPECT_EQ(CallReal(F_WindowGetFullscreen).real, 0.0);
}

TEST_F(WindowBuiltinsXTest, DpiIsTheMeasuredDensityUnlessTheScreenHasNoSize) {
    ASSERT_TRUE(Window_DisplayMeasured());
    EXPECT_GT(Window_Metrics().dpiX, 0.0f);
    EXPECT_EQ(CallReal(F_DisplayGetDpiX).real, static_cast<double>(Window_Metrics().dpiX));
    EXPECT_EQ(CallReal(F_DisplayGetDpiY).real, static_cast<double>(Window_Metrics().dpiY));
    {
        WindowMetrics m = Window_Metrics();
        m.dpiX = 0.0f; // a screen that reports 0 mm
        Window_SetMetrics(m);
    }
    EXPECT_EQ(CallReal(F_DisplayGetDpiX).real, 96.0);
}

TEST_F(WindowBuiltinsXTest, ClipboardTextTravelsToAnotherClient) {
    CallWithText(F_ClipboardSetText, "from the game");
    Atom clip = XInternAtom(other_, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(other_, "UTF8_STRING", False);
    Atom prop = XInternAtom(other_, "TEST_PROP", False);
    // The claim travels on the game's own connection: the server has it
    // once it answers so.
    ASSERT_TRUE(test_support::WaitUntil([&] { return XGetSelectionOwner(other_, clip) == Window_Handle(); }));
    Window requestor = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
    XConvertSelection(other_, clip, utf8, prop, requestor, CurrentTime);
    XSync(other_, False);
    XEvent ev;
    bool answered = false;
    auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
    while (!answered && std::chrono::steady_clock::now() < until) {
        Window_PumpEvents(nullptr);
        answered = XCheckTypedWindowEvent(other_, requestor, SelectionNotify, &ev);
        usleep(1000);
    }
    ASSERT_TRUE(answered);
    ASSERT_EQ(ev.xselection.property, prop);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    ASSERT_EQ(XGetWindowProperty(other_, requestor, prop, 0, 1024, True, AnyPropertyType, &type, &format, &count,
                                 &remaining, &data),
              Success);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(type, utf8);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data), count), "from the game");
    XFree(data);
    // The game still reads its own text while it owns the selection.
    EXPECT_EQ(CallText(F_ClipboardGetText), "from the game");
}

TEST_F(WindowBuiltinsXTest, ClipboardTextComesFromAnotherOwner) {
    Atom clip = XInternAtom(other_, "CLIPBOARD", False);
    Window owner = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(other_, clip, owner, CurrentTime);
    XSync(other_, False);
    ASSERT_EQ(XGetSelectionOwner(other_, clip), owner);

    // The other client answers requests on its own thread while the game waits.
    std::atomic<bool> stop{false};
    Display* dpy = other_;
    std::thread server([&] {
        const std::string text = "pasted \xE2\x82\xAC";
        while (!stop) {
            while (XPending(dpy)) {
                XEvent ev;
                XNextEvent(dpy, &ev);
                if (ev.type != SelectionRequest) continue;
                const XSelectionRequestEvent& req = ev.xselectionrequest;
                XChangeProperty(dpy, req.requestor, req.property, req.target, 8, PropModeReplace,
                                reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
                XEvent reply{};
                reply.xselection.type = SelectionNotify;
                reply.xselection.requestor = req.requestor;
                reply.xselection.selection = req.selection;
                reply.xselection.target = req.target;
                reply.xselection.property = req.property;
                reply.xselection.time = req.time;
                XSendEvent(dpy, req.requestor, False, 0, &reply);
                XFlush(dpy);
            }
            usleep(1000);
        }
    });
    // Taking the selection away is noticed by the game.
    Clipboard_SetClock(SlowClock);
    const bool has = CallReal(F_ClipboardHasText).real == 1.0;
    const std::string text = CallText(F_ClipboardGetText);
    stop = true;
    server.join();
    EXPECT_TRUE(has);
    EXPECT_EQ(text, "pasted \xE2\x82\xAC");
}

TEST_F(WindowBuiltinsXTest, LosingTheSelectionForgetsTheText) {
    CallWithText(F_ClipboardSetText, "mine");
    Atom clip = XInternAtom(other_, "CLIPBOARD", False);
    Atom utf8 = XInternAtom(other_, "UTF8_STRING", False);
    Atom prop = XInternAtom(other_, "TEST_PROP", False);
    Window requestor = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
    // Asks the game's window itself for its text (a request sent to it
    // straight, whoever owns the selection), pumps the game's events until
    // its answer arrives and gives the property it named: None when it
    // offers no text. Its answer comes after every event the server sent
    // it before the request.
    auto askTheGame = [&] {
        XEvent req{};
        req.xselectionrequest.type = SelectionRequest;
        req.xselectionrequest.owner = Window_Handle();
        req.xselectionrequest.requestor = requestor;
        req.xselectionrequest.selection = clip;
        req.xselectionrequest.target = utf8;
        req.xselectionrequest.property = prop;
        req.xselectionrequest.time = CurrentTime;
        XSendEvent(other_, Window_Handle(), False, NoEventMask, &req);
        XSync(other_, False);
        XEvent ev{};
        EXPECT_TRUE(test_support::WaitUntil([&] {
            Window_PumpEvents(nullptr);
            return XCheckTypedWindowEvent(other_, requestor, SelectionNotify, &ev) == True;
        }));
        XDeleteProperty(other_, requestor, prop);
        return ev.xselection.property;
    };
    ASSERT_TRUE(test_support::WaitUntil([&] { return XGetSelectionOwner(other_, clip) == Window_Handle(); }));
    EXPECT_EQ(askTheGame(), prop) << "the owner offers its text";

    // Another client takes the selection: the server tells the game at once
    // (a SelectionClear), before the request that follows.
    Window owner = XCreateSimpleWindow(other_, DefaultRootWindow(other_), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner(other_, clip, owner, CurrentTime);
    XSync(other_, False);
    ASSERT_EQ(XGetSelectionOwner(other_, clip), owner);
    EXPECT_EQ(askTheGame(), static_cast<Atom>(None)) << "the text is forgotten";

    // The new owner never answers: the game waits a quarter of a second of
    // its clock for each of the two forms it asks for, and finds no text.
    g_SteppedNow = 0;
    g_SteppedReadings = 0;
    Clipboard_SetClock(SteppingClock);
    EXPECT_EQ(CallText(F_ClipboardGetText), "");
    Clipboard_SetClock(nullptr);
    EXPECT_GE(g_SteppedReadings, 2 * 25);
    EXPECT_LE(g_SteppedReadings, 2 * 28);
    // Owning it again offers the new text.
    CallWithText(F_ClipboardSetText, "again");
    EXPECT_EQ(CallText(F_ClipboardGetText), "again");
}

}  // namespace

}  // namespace platform_window_builtins_test
