#include "engine/platform/window.h"

// gtest first: the X headers define macros (None, Bool) that clash with it.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <memory>
#include <set>

#include "engine/platform/io_input.h"
#include "tests/engine_fixture.h"
#include "tests/hang_guard.h"
#include "tests/platform/xvfb_server.h"
#include "tests/leak_check.h"
#include "tests/skip_outside_ci.h"

namespace platform_window_test {

namespace {

TEST(WindowDeathTest, NoDisplayEndsWithCodeOne) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            test_support::SkipLeakCheckAtExit();
            unsetenv("DISPLAY");
            CreateDesktopWindow(320, 240);
        },
        ::testing::ExitedWithCode(1), "Cannot open X Display");
}

TEST(WindowWithoutDisplay, OperationsDoNothing) {
    ASSERT_FALSE(Window_Exists());
    Window_SetFullscreen(true);
    EXPECT_FALSE(Window_GetFullscreen());
    Window_SetCursor(-3);
    EXPECT_EQ(Window_GetCursor(), 0);
    EXPECT_EQ(Window_GetX(), 0);
    EXPECT_EQ(Window_GetWidth(), 0);
    EXPECT_TRUE(Window_PumpEvents(nullptr));
}

TEST(WindowIcon, PixelsBecomeArgbLongs) {
    const uint8_t rgba[] = {0x11, 0x22, 0x33, 0x44, 0xFF, 0x00, 0x80, 0x01};
    unsigned long out[4] = {};
    Window_BuildIconData(2, 1, rgba, out);
    EXPECT_EQ(out[0], 2u);
    EXPECT_EQ(out[1], 1u);
    EXPECT_EQ(out[2], 0x44112233u);
    EXPECT_EQ(out[3], 0x01FF0080u);
}

class WindowTest : public EngineTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        Window_Configure(WindowConfig{0, "Test Game", nullptr, true, false, nullptr});
        IO_ResetState();
        IO_BeginStep();
        IO_Latch();
        client_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(client_, nullptr);
    }
    void TearDown() override {
        Window_Destroy();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
        EngineTest::TearDown();
    }

    void Open(int w, int h) {
        CreateDesktopWindow(w, h);
        ASSERT_TRUE(Window_Exists());
        // Wait until the server shows the window, then give it the keyboard.
        ASSERT_TRUE(PumpUntil([&] {
            XWindowAttributes a;
            return XGetWindowAttributes(client_, Window_Handle(), &a) && a.map_state == IsViewable;
        }));
        XSetInputFocus(client_, Window_Handle(), RevertToParent, CurrentTime);
        XSync(client_, False);
        ASSERT_TRUE(PumpUntil([] { return Window_Metrics().hasFocus != 0; }));
    }

    // Pumps the runner's events until the condition holds (true), or false
    // when the hang guard runs out.
    bool PumpUntil(const std::function<bool()>& done, bool* stillRunning = nullptr) {
        auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
        while (std::chrono::steady_clock::now() < until) {
            bool running = Window_PumpEvents(nullptr);
            if (stillRunning) *stillRunning = *stillRunning && running;
            if (done()) return true;
            usleep(1000);
        }
        return false;
    }

    // Takes every event the server has sent the game so far: a round trip
    // on the game's own connection brings them all in, one pump handles them.
    static void Drain() {
        XSync(static_cast<Display*>(Window_Display()), False);
        Window_PumpEvents(nullptr);
    }

    // Pumps the game's events until the server has auto-repeated the held
    // key (true), or false when the hang guard runs out. The test's own
    // connection listens to the window's keys beside the game; it does not
    // ask for detectable auto-repeat, so it sees each repeat as a release and
    // a press at one time, whether it reads them together or apart. Once it
    // has seen one, a round trip on the game's connection brings the game
    // every key event up to the repeat, and one more pump takes them. What
    // the listener held before is dropped: a new window may have the number
    // of one destroyed before.
    bool PumpUntilRepeated(KeySym sym) {
        const KeyCode code = XKeysymToKeycode(client_, sym);
        XSelectInput(client_, Window_Handle(), KeyPressMask | KeyReleaseMask);
        XSync(client_, True);
        bool released = false, repeated = false;
        Time releasedAt = 0;
        if (!PumpUntil([&] {
                XEvent ev;
                while (!repeated && XCheckWindowEvent(client_, Window_Handle(), KeyPressMask | KeyReleaseMask, &ev)) {
                    if (ev.xkey.keycode != code) continue;
                    if (ev.type == KeyRelease) {
                        released = true;
                        releasedAt = ev.xkey.time;
                    } else {
                        repeated = released && ev.xkey.time == releasedAt;
                        released = false;
                    }
                }
                return repeated;
            }))
            return false;
        Drain();
        return true;
    }

    void FakeKey(KeySym sym, bool down) {
        XTestFakeKeyEvent(client_, XKeysymToKeycode(client_, sym), down ? True : False, CurrentTime);
        XSync(client_, False);
    }

    static std::unique_ptr<XvfbServer> server_;
    Display* client_ = nullptr;
};

std::unique_ptr<XvfbServer> WindowTest::server_;

// Turns the server's keyboard auto-repeat on for a test and puts back the
// setting it found when the test ends, however it ends.
class AutoRepeatOn {
public:
    explicit AutoRepeatOn(Display* dpy) : dpy_(dpy) {
        XKeyboardState state{};
        XGetKeyboardControl(dpy_, &state);
        wasOn_ = state.global_auto_repeat == AutoRepeatModeOn;
        XAutoRepeatOn(dpy_);
        XSync(dpy_, False);
    }
    ~AutoRepeatOn() {
        if (!wasOn_) XAutoRepeatOff(dpy_);
        XSync(dpy_, False);
    }
    AutoRepeatOn(const AutoRepeatOn&) = delete;
    AutoRepeatOn& operator=(const AutoRepeatOn&) = delete;

private:
    Display* dpy_;
    bool wasOn_ = true;
};

TEST_F(WindowTest, CreationSetsMetricsCappedToTheDisplay) {
    ::testing::internal::CaptureStdout();
    Open(5000, 300);
    std::fflush(stdout);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out.find("Win #"), std::string::npos) << "no leftover trace line: " << out;
    EXPECT_EQ(Window_Metrics().window.width, 1024);
    EXPECT_EQ(Window_Metrics().window.height, 300);
    EXPECT_EQ(Window_Metrics().client.width, 1024);
    EXPECT_EQ(Window_Metrics().realDevice.height, 300);
    EXPECT_EQ(Window_Metrics().appSurface.width, 1024);
    EXPECT_EQ(Window_Metrics().lastSet.width, 5000);
    EXPECT_EQ(Window_Metrics().lastSet.height, 300);
    EXPECT_EQ(Window_Metrics().pending.width, -1);
    EXPECT_EQ(Window_Metrics().display.width, 1024);
    EXPECT_EQ(Window_Metrics().display.height, 768);
    EXPECT_GT(Window_Metrics().dpiX, 0.0f);
    EXPECT_STREQ(Window_GetCaption(), "Test Game");

    Window_Destroy();
    EXPECT_FALSE(Window_Exists());
    EXPECT_EQ(Window_Metrics().window.width, 0);
    EXPECT_EQ(Window_Metrics().display.width, 0);
    EXPECT_EQ(Window_Metrics().doubleBuffered, 0);
    EXPECT_EQ(Window_Metrics().hasFocus, 0);
}

// A key held at the server: pressed once, held through the server's own
// auto-repeat without pressing again or typing, released once. Twice: as the
// game's connection asks (detectable auto-repeat: each repeat is a press
// alone), and as from a server without detectable auto-repeat (each repeat
// is a release and a press at one time, which a busy machine may hand over
// in two reads).
TEST_F(WindowTest, KeyFromTheServerReachesTheLiveStateOnce) {
    AutoRepeatOn autoRepeat(client_);
    for (bool detectable : {true, false}) {
        SCOPED_TRACE(detectable ? "detectable auto-repeat" : "repeats as pairs");
        Open(320, 240);
        Bool supported = False;
        if (!detectable) XkbSetDetectableAutoRepeat(static_cast<Display*>(Window_Display()), False, &supported);
        IO_ResetState();
        IO_BeginStep();
        IO_Latch();
        FakeKey(XK_a, true);
        ASSERT_TRUE(PumpUntil([] { return IO_LiveState().keyHeld[65] != 0; }));
        IO_BeginStep();
        IO_Latch();
        EXPECT_TRUE(IO_KeyPressed(65));
        EXPECT_TRUE(IO_KeyHeld(65));
        EXPECT_EQ(IO_LiveState().lastChar, 'a');

        // Held until the server repeats it: the key stays held, is neither
        // released nor pressed again, and the repeat types nothing.
        ASSERT_TRUE(PumpUntilRepeated(XK_a)) << "the server never repeated the key";
        IO_BeginStep();
        IO_Latch();
        EXPECT_TRUE(IO_KeyHeld(65));
        EXPECT_FALSE(IO_KeyPressed(65));
        EXPECT_FALSE(IO_KeyReleased(65));
        EXPECT_STREQ(IO_GetKeyboardString(), "a");

        FakeKey(XK_a, false);
        ASSERT_TRUE(PumpUntil([] { return IO_LiveState().keyHeld[65] == 0; }));
        IO_BeginStep();
        IO_Latch();
        EXPECT_TRUE(IO_KeyReleased(65));
        EXPECT_FALSE(IO_KeyPressed(65));
        EXPECT_STREQ(IO_GetKeyboardString(), "a");
        Window_Destroy();
    }
}

// The pump's record of the keys held down belongs to one connection: a key
// still down when the window went does not swallow its first press in the
// next window, and the next connection asks for detectable auto-repeat too.
// A new connection often lands at the address of one closed before: the
// rounds go on until one has (at most eight).
TEST_F(WindowTest, EachConnectionStartsWithNoKeyHeld) {
    std::set<uintptr_t> addresses;
    bool reused = false;
    for (int round = 0; round < 8 && !reused; ++round) {
        SCOPED_TRACE(round);
        CreateDesktopWindow(320, 240);
        ASSERT_TRUE(Window_Exists());
        Display* dpy = static_cast<Display*>(Window_Display());
        reused = !addresses.insert(reinterpret_cast<uintptr_t>(dpy)).second;
        IO_ResetState();
        IO_BeginStep();
        IO_Latch();
        XEvent ev{};
        ev.xkey.type = KeyPress;
        ev.xkey.display = dpy;
        ev.xkey.window = Window_Handle();
        ev.xkey.keycode = XKeysymToKeycode(dpy, XK_d);
        ev.xkey.time = 100;
        ev.xkey.same_screen = True;
        XPutBackEvent(dpy, &ev);  // ahead of the window's first events
        Window_PumpEvents(nullptr);
        EXPECT_EQ(IO_LiveState().keyPressed[68], 1);
        EXPECT_EQ(IO_LiveState().textLength, 1);
        Bool supported = False;
        EXPECT_TRUE(XkbGetDetectableAutoRepeat(dpy, &supported));
        Window_Destroy();  // with the key down
    }
}

TEST_F(WindowTest, AutoRepeatPairsAreDropped) {
    Open(320, 240);
    Display* dpy = static_cast<Display*>(Window_Display());
    KeyCode code = XKeysymToKeycode(dpy, XK_b);
    auto makeKey = [&](int type, Time time) {
        XEvent ev{};
        ev.xkey.type = type;
        ev.xkey.display = dpy;
        ev.xkey.window = Window_Handle();
        ev.xkey.keycode = code;
        ev.xkey.time = time;
        ev.xkey.same_screen = True;
        return ev;
    };
    IO_KeyPress(66);
    IO_BeginStep();
    IO_Latch();
    // The queue holds release then press with the same time: auto-repeat.
    XEvent press = makeKey(KeyPress, 1000), release = makeKey(KeyRelease, 1000);
    XPutBackEvent(dpy, &press);
    XPutBackEvent(dpy, &release);
    Window_PumpEvents(nullptr);
    EXPECT_EQ(IO_LiveState().keyHeld[66], 1);
    EXPECT_EQ(IO_LiveState().keyReleased[66], 0);
    EXPECT_EQ(IO_LiveState().keyPressed[66], 0);
    EXPECT_EQ(IO_LiveState().textLength, 0);  // the repeated press typed nothing

    // A release followed by a later press is a real release and a new press.
    press = makeKey(KeyPress, 2001);
    release = makeKey(KeyRelease, 2000);
    XPutBackEvent(dpy, &press);
    XPutBackEvent(dpy, &release);
    Window_PumpEvents(nullptr);
    EXPECT_EQ(IO_LiveState().keyReleased[66], 1);
    EXPECT_EQ(IO_LiveState().keyPressed[66], 1);
}

// With detectable auto-repeat a held key repeats its press alone: the
// repeats neither press the key again nor type, and a release that comes
// apart from any press lets the key go. Losing the focus forgets which keys
// were down, as their releases then go to another window.
TEST_F(WindowTest, RepeatedPressesOfAHeldKeyAreDropped) {
    Open(320, 240);
    Display* dpy = static_cast<Display*>(Window_Display());
    const KeyCode code = XKeysymToKeycode(dpy, XK_c);
    auto put = [&](int type, Time time) {
        XEvent ev{};
        ev.xany.type = type;
        ev.xany.display = dpy;
        ev.xany.window = Window_Handle();
        if (type == KeyPress || type == KeyRelease) {
            ev.xkey.keycode = code;
            ev.xkey.time = time;
            ev.xkey.same_screen = True;
        }
        XPutBackEvent(dpy, &ev);
    };
    auto step = [] {
        IO_BeginStep();
        IO_Latch();
    };
    step();
    put(KeyPress, 100);
    Window_PumpEvents(nullptr);
    EXPECT_EQ(IO_LiveState().keyPressed[67], 1);
    EXPECT_EQ(IO_LiveState().textLength, 1);
    for (Time t : {600, 640, 680}) {
        step();
        put(KeyPress, t);
        Window_PumpEvents(nullptr);
        EXPECT_EQ(IO_LiveState().keyHeld[67], 1) << t;
        EXPECT_EQ(IO_LiveState().keyPressed[67], 0) << t;
        EXPECT_EQ(IO_LiveState().keyReleased[67], 0) << t;
        EXPECT_EQ(IO_LiveState().textLength, 1) << t;  // the keyboard string grew by nothing
    }
    step();
    put(KeyRelease, 700);
    Window_PumpEvents(nullptr);
    EXPECT_EQ(IO_LiveState().keyReleased[67], 1);
    EXPECT_EQ(IO_LiveState().keyHeld[67], 0);

    // Pressed, then the focus goes: the next press is a new one.
    step();
    put(KeyPress, 800);
    Window_PumpEvents(nullptr);
    put(FocusOut, 0);
    Window_PumpEvents(nullptr);
    IO_KeyRelease(67);  // the game's own clearing of the input
    step();
    put(KeyPress, 900);
    Window_PumpEvents(nullptr);
    EXPECT_EQ(IO_LiveState().keyPressed[67], 1);
}

TEST_F(WindowTest, MouseButtonsMapRightToTwoAndMiddleToThree) {
    Open(320, 240);
    int wx = Window_GetX(), wy = Window_GetY();
    XTestFakeMotionEvent(client_, 0, wx + 30, wy + 40, CurrentTime);
    XSync(client_, False);
    ASSERT_TRUE(PumpUntil([] { return IO_LiveState().pointerX == 30 && IO_LiveState().pointerY == 40; }));
    struct Case {
        unsigned xbutton;
        int button;
    } cases[] = {{1, 1}, {3, 2}, {2, 3}};
    for (const Case& c : cases) {
        XTestFakeButtonEvent(client_, c.xbutton, True, CurrentTime);
        XSync(client_, False);
        EXPECT_TRUE(PumpUntil([&] { return IO_LiveState().buttonHeld[c.button - 1] != 0; })) << c.xbutton;
        EXPECT_EQ(IO_LiveState().currentButton, c.button);
        XTestFakeButtonEvent(client_, c.xbutton, False, CurrentTime);
        XSync(client_, False);
        EXPECT_TRUE(PumpUntil([&] { return IO_LiveState().buttonHeld[c.button - 1] == 0; })) << c.xbutton;
    }
    XTestFakeButtonEvent(client_, 5, True, CurrentTime);
    XTestFakeButtonEvent(client_, 5, False, CurrentTime);
    XSync(client_, False);
    EXPECT_TRUE(PumpUntil([] { return IO_LiveState().wheelDown != 0; }));
}

TEST_F(WindowTest, F11TogglesFullscreenOnlyWhenTheHeaderAllows) {
    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        WindowConfig config = Window_Config();
        config.infoFlags = allowed ? WINDOW_INFO_F11_TOGGLES : 0;
        Window_Configure(config);
        Open(320, 240);
        FakeKey(XK_F11, true);
        FakeKey(XK_F11, false);
        ASSERT_TRUE(PumpUntil([] { return IO_LiveState().keyReleased[128] != 0; }));
        EXPECT_EQ(Window_GetFullscreen(), allowed);
        Window_Destroy();
    }
}

int g_ExposeFrames = 0;
void CountExposeFrame() { ++g_ExposeFrames; }

TEST_F(WindowTest, ExposeDrawsAFrameAtOnceWithThePointerPosition) {
    Open(320, 240);
    Drain();  // the exposures of the window's mapping are drawn before the count
    XTestFakeMotionEvent(client_, 0, Window_GetX() + 7, Window_GetY() + 9, CurrentTime);
    XSync(client_, False);
    g_ExposeFrames = 0;
    XClearArea(client_, Window_Handle(), 0, 0, 0, 0, True);
    XSync(client_, False);
    auto until = std::chrono::steady_clock::now() + test_support::HangGuard();
    while (g_ExposeFrames == 0 && std::chrono::steady_clock::now() < until) {
        Window_PumpEvents(CountExposeFrame);
        usleep(1000);
    }
    EXPECT_EQ(g_ExposeFrames, 1);
    EXPECT_EQ(IO_LiveState().pointerX, 7);
    EXPECT_EQ(IO_LiveState().pointerY, 9);
}

TEST_F(WindowTest, DeleteMessageStopsTheLoop) {
    Open(320, 240);
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = Window_Handle();
    ev.xclient.message_type = XInternAtom(client_, "WM_PROTOCOLS", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(XInternAtom(client_, "WM_DELETE_WINDOW", False));
    XSendEvent(client_, Window_Handle(), False, NoEventMask, &ev);
    XSync(client_, False);
    bool running = true;
    PumpUntil([&] { return !running; }, &running);
    EXPECT_FALSE(running);
}

TEST_F(WindowTest, ResizeFromTheServerUpdatesTheDeviceSize) {
    Open(320, 240);
    XResizeWindow(client_, Window_Handle(), 200, 150);
    XSync(client_, False);
    ASSERT_TRUE(PumpUntil([] { return Window_Metrics().device.width == 200; }));
    EXPECT_EQ(Window_Metrics().device.height, 150);
    EXPECT_EQ(Window_Metrics().client.width, 200);
    EXPECT_EQ(Window_Metrics().realDevice.height, 150);
    EXPECT_EQ(Window_GetWidth(), 200);
}

TEST_F(WindowTest, SizeRequestsScheduleADisplayResetOnlyWhenWindowedAndChanged) {
    Open(320, 240);
    {
        WindowMetrics m = Window_Metrics();
        m.displayResetCountdown = 0;
        Window_SetMetrics(m);
    }
    Window_SetSize(320, 240);
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 0);
    EXPECT_EQ(Window_Metrics().pending.width, -1);
    Window_SetSize(400, 300);
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 1);
    EXPECT_EQ(Window_Metrics().pending.width, 400);
    EXPECT_EQ(Window_Metrics().pending.height, 300);

    {
        WindowMetrics m = Window_Metrics();
        m.displayResetCountdown = 0;
        m.pending.width = m.pending.height = -1;
        Window_SetMetrics(m);
    }
    Window_SetFullscreen(true);
    EXPECT_TRUE(Window_GetFullscreen());
    EXPECT_EQ(Window_Metrics().fullscreenChanged, 1);
    Window_SetSize(500, 500);
    EXPECT_EQ(Window_Metrics().displayResetCountdown, 0);
    EXPECT_EQ(Window_Metrics().pending.width, -1);
    Window_SetFullscreen(false);
    EXPECT_FALSE(Window_GetFullscreen());
}

TEST_F(WindowTest, CursorCodesOutsideTheTableAreIgnored) {
    Open(320, 240);
    for (int code : {-3, -1, -22, 0}) {
        Window_SetCursor(code);
        EXPECT_EQ(Window_GetCursor(), code);
    }
    Window_SetCursor(-4);
    for (int code : {-23, 1}) {
        Window_SetCursor(code);
        EXPECT_EQ(Window_GetCursor(), -4);
    }
    WindowConfig config = Window_Config();
    config.showCursor = false;
    Window_Configure(config);
    Window_SetCursor(-3);
    EXPECT_EQ(Window_GetCursor(), -1);
}

TEST_F(WindowTest, DisplayNameOptionWinsOverTheCaption) {
    WindowConfig config = Window_Config();
    config.displayName = "Shown Name";
    Window_Configure(config);
    Open(320, 240);
    char* name = nullptr;
    ASSERT_TRUE(XFetchName(client_, Window_Handle(), &name));
    EXPECT_STREQ(name, "Shown Name");
    XFree(name);
}

}  // namespace

}  // namespace platform_window_test
