// A window with its dialog under a private virtual X server, and helpers
// that feed the dialog events: directly (HandleEvent) or through the server,
// so that a modal wait finds them in its queue.
#pragma once

// Engine headers before the X headers, whose macros (Bool, None) clash.
#include "engine/foundation/memory_manager.h"
#include "engine/platform/dialog_box.h"
#include "engine/platform/dialog_builtins.h"
#include "engine/builtins/interaction_registrar.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"
#include "engine/services/run_state.h"
#include "engine/script/argument_getters.h"
#include "engine/script/builtin_registry.h"
#include "tests/builtin_by_name.h"
#include "tests/engine_fixture.h"
#include "tests/platform/xvfb_server.h"
#include "tests/skip_outside_ci.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <memory>
#include <string>

class DialogFixture : public EngineTest {
protected:
    static void SetUpTestSuite() { server_ = std::make_unique<XvfbServer>(); }
    static void TearDownTestSuite() { server_.reset(); }

    void SetUp() override {
        EngineTest::SetUp();
        if (!server_->Running()) SKIP_OUTSIDE_CI() << "no virtual X server";
        unsetenv("RUNNER_TEST_DIALOG_ANSWER");
        Window_Configure(WindowConfig{0, "Dialog Game", nullptr, true, false, nullptr});
        IO_ResetState();
        CreateDesktopWindow(1000, 700);
        ASSERT_TRUE(Window_Exists());
        DialogBox_Create();
        ASSERT_TRUE(DialogBox_Available()) << "no dialog font on the server";
        g_RunState.running = true;
        client_ = XOpenDisplay(server_->Display().c_str());
        ASSERT_NE(client_, nullptr);
        Function_FreeAll();
        InitInteractionFunctions();
    }
    void TearDown() override {
        unsetenv("RUNNER_TEST_DIALOG_ANSWER");
        g_RunState.running = false;
        EngineTest::TearDown();
        Window_Destroy();
        if (client_) XCloseDisplay(client_);
        client_ = nullptr;
    }

    static Display* Dpy() { return static_cast<Display*>(Window_Display()); }
    static Window DialogWindow() { return Window_DialogHandle(); }

    // The centre of the widget at index i of the current layout.
    static std::pair<int, int> Centre(int i) {
        const DialogWidget& w = DialogBox_Main()->widgets[i];
        return {w.x + w.width / 2, w.y + w.height / 2};
    }

    static XEvent Pointer(int type, int x, int y) {
        XEvent ev{};
        ev.type = type;
        ev.xany.display = Dpy();
        ev.xany.window = DialogWindow();
        if (type == MotionNotify) {
            ev.xmotion.x = x;
            ev.xmotion.y = y;
        } else {
            ev.xbutton.x = x;
            ev.xbutton.y = y;
            ev.xbutton.button = 1;
        }
        return ev;
    }
    static XEvent KeyEvent(Display* dpy, KeySym sym) {
        XEvent ev{};
        ev.type = KeyPress;
        ev.xkey.display = dpy;
        ev.xkey.window = DialogWindow();
        ev.xkey.root = DefaultRootWindow(dpy);
        ev.xkey.keycode = XKeysymToKeycode(dpy, sym);
        ev.xkey.same_screen = True;
        return ev;
    }
    static XEvent CloseRequest(Window w) {
        XEvent ev{};
        ev.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = XInternAtom(Dpy(), "WM_PROTOCOLS", False);
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(Window_DeleteAtom());
        return ev;
    }

    // Direct delivery to the dialog.
    static void Handle(XEvent ev) { DialogBox_HandleEvent(DialogBox_Main(), &ev); }
    static void Click(int i) {
        auto [x, y] = Centre(i);
        Handle(Pointer(ButtonPress, x, y));
        Handle(Pointer(ButtonRelease, x, y));
    }
    static void Type(const char* text) {
        for (const char* p = text; *p; ++p) Handle(KeyEvent(Dpy(), static_cast<KeySym>(*p)));
    }

    // Delivery through the server: the runner reads these in its next pump.
    void Send(XEvent ev, long mask) {
        ev.xany.display = client_;
        XSendEvent(client_, ev.xany.window, False, mask, &ev);
    }
    void SendClick(int x, int y) {
        Send(Pointer(ButtonPress, x, y), ButtonPressMask);
        Send(Pointer(ButtonRelease, x, y), ButtonReleaseMask);
    }
    void SendType(const char* text) {
        for (const char* p = text; *p; ++p) Send(KeyEvent(client_, static_cast<KeySym>(*p)), KeyPressMask);
    }
    // Sends the queued events, followed by a close request for the main
    // window: should the dialog not close, that ends the modal wait instead
    // of hanging the test.
    void SendAndGuard() {
        Send(CloseRequest(Window_Handle()), 0);
        XSync(client_, False);
    }
    // Eats what a modal wait left (the guard) and lets the game run again.
    void Settle() {
        XSync(Dpy(), False);
        Window_PumpModalEvents();
        g_RunState.running = true;
    }

    // Runs a registered builtin by name; the arguments stay the caller's.
    static ScriptValue Call(const char* name, std::initializer_list<ScriptValue> args) {
        return test_support::CallBuiltinBorrowed(name, args);
    }
    static ScriptValue Str(const char* s) { return test_support::Str(s); }

    static std::unique_ptr<XvfbServer> server_;
    Display* client_ = nullptr;
};

inline std::unique_ptr<XvfbServer> DialogFixture::server_;
