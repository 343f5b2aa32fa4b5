// The X event pumps of the main loop and of modal waits.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/platform/clipboard.h"
#include "engine/platform/io_input.h"
#include "engine/platform/window.h"

namespace {

constexpr KeySym kKeyF11 = 0xffc8;

Display* WindowEventsDpy() { return static_cast<Display*>(Window_Display()); }

void WindowEventsLog(const char* text) {
    if (MainConsole) MainConsole->Output("%s", text);
}

bool IsDeleteMessage(const XEvent& ev) {
    return ev.type == ClientMessage && static_cast<unsigned long>(ev.xclient.data.l[0]) == Window_DeleteAtom();
}

void PointerFromServer() {
    Window root, child;
    int rootX, rootY, x, y;
    unsigned mask;
    if (XQueryPointer(WindowEventsDpy(), Window_Handle(), &root, &child, &rootX, &rootY, &x, &y, &mask)) IO_SetPointer(x, y);
}

int LookupCharacter(XKeyEvent* key, KeySym* sym) {
    char buffer[1] = {0};
    int n = XLookupString(key, buffer, 1, sym, nullptr);
    return n > 0 ? static_cast<unsigned char>(buffer[0]) : 0;
}

// X buttons 1-5 to the runner's: left, middle 3, right 2, wheel up, wheel down.
int MapButton(unsigned xbutton) {
    static const int map[] = {0, 1, 3, 2, 4, 5};
    return xbutton >= 1 && xbutton <= 5 ? map[xbutton] : 0;
}

// The key codes held down, as this connection's presses and releases showed
// them. The server is asked for detectable auto-repeat, so a held key repeats
// its press without a release in between; such a press of a key already down
// is dropped, and the key stays held without a new press or typed character.
// (A release and a press at one time that reached the queue apart would
// otherwise read as the key let go: a held key broke every few frames.) The
// set starts empty with each connection (Window_StartKeyTracking) and when the
// window loses the focus, as the releases then go elsewhere.
bool g_KeyCodeDown[256];

// Servers without detectable auto-repeat send a release immediately followed
// by a press of the same key at the same time: both are dropped. The server
// writes the two together, but the connection may hand over the release
// before the press (a busy machine, a full socket): when the release ends the
// queue, a round trip brings in whatever the server wrote before its answer,
// the press of a pair among it.
bool TakeAutoRepeatPair(const XKeyEvent& release) {
    Display* dpy = WindowEventsDpy();
    if (XEventsQueued(dpy, QueuedAfterReading) == 0) {
        XSync(dpy, False);
        if (XEventsQueued(dpy, QueuedAlready) == 0) return false;
    }
    XEvent next;
    XPeekEvent(dpy, &next);
    if (next.type != KeyPress || next.xkey.time != release.time || next.xkey.keycode != release.keycode)
        return false;
    XNextEvent(dpy, &next);
    return true;
}

}  // namespace

void Window_StartKeyTracking() {
    std::memset(g_KeyCodeDown, 0, sizeof g_KeyCodeDown);
    Display* dpy = WindowEventsDpy();
    if (!dpy) return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(dpy, True, &supported);
}

bool Window_PumpEvents(void (*onExpose)()) {
    Display* dpy = WindowEventsDpy();
    if (!dpy || !Window_Handle()) return true;
    bool keepRunning = true;
    Window main = Window_Handle();
    Window dialog = Window_DialogHandle();
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (dialog && ev.xany.window == dialog) {
            Window_DialogEvent(&ev);
            continue;
        }
        switch (ev.type) {
            case KeyPress: {
                if (g_KeyCodeDown[ev.xkey.keycode & 0xff]) break;  // auto-repeat of a held key
                g_KeyCodeDown[ev.xkey.keycode & 0xff] = true;
                KeySym sym = 0;
                int c = LookupCharacter(&ev.xkey, &sym);
                IO_KeyPressSym(sym, c);
                IO_CharTyped(c);
                if (sym == kKeyF11 && (Window_Config().infoFlags & WINDOW_INFO_F11_TOGGLES))
                    Window_SetFullscreen(!Window_GetFullscreen());
                break;
            }
            case KeyRelease: {
                if (TakeAutoRepeatPair(ev.xkey)) break;
                g_KeyCodeDown[ev.xkey.keycode & 0xff] = false;
                KeySym sym = 0;
                int c = LookupCharacter(&ev.xkey, &sym);
                IO_KeyReleaseSym(sym, c);
                break;
            }
            case ButtonPress:
            case ButtonRelease: {
                IO_SetPointer(ev.xbutton.x, ev.xbutton.y);
                int b = MapButton(ev.xbutton.button);
                if (b == 0) break;
                if (ev.type == ButtonPress)
                    IO_MouseDown(b);
                else
                    IO_MouseUp(b);
                break;
            }
            case MotionNotify:
                IO_SetPointer(ev.xmotion.x, ev.xmotion.y);
                break;
            case FocusIn:
                Window_NoteFocus(true);
                break;
            case FocusOut: {
                Window_NoteFocus(false);
                std::memset(g_KeyCodeDown, 0, sizeof g_KeyCodeDown);
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(dpy, &focus, &revert);
                if (focus != main) Window_NoteFocusLost();
                break;
            }
            case Expose:
                if (ev.xexpose.count == 0) {
                    PointerFromServer();
                    if (onExpose) onExpose();
                    Window_SwapBuffers();
                }
                break;
            case ConfigureNotify:
                if (ev.xconfigure.window == main &&
                    Window_NoteConfiguredSize(ev.xconfigure.width, ev.xconfigure.height)) {
                    Window_NoteResized(ev.xconfigure.width, ev.xconfigure.height);
                    if (MainConsole)
                        MainConsole->Output("Window Size w=%d h=%d\n", ev.xconfigure.width, ev.xconfigure.height);
                }
                break;
            case ClientMessage:
                if (IsDeleteMessage(ev)) {
                    WindowEventsLog("Window closed\n");
                    keepRunning = false;
                }
                break;
            default:
                Clipboard_HandleEvent(&ev);
                break;
        }
    }
    return keepRunning;
}

bool Window_PumpModalEvents() {
    Display* dpy = WindowEventsDpy();
    if (!dpy || !Window_Handle()) return true;
    bool keepRunning = true;
    Window dialog = Window_DialogHandle();
    while (XPending(dpy)) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        if (dialog && ev.xany.window == dialog) {
            Window_DialogEvent(&ev);
        } else if (IsDeleteMessage(ev)) {
            WindowEventsLog("Window closed\n");
            keepRunning = false;
        } else if (ev.type == Expose && ev.xexpose.count == 0) {
            PointerFromServer();
            Window_SwapBuffers();
        }
    }
    return keepRunning;
}
