/*
 * Gives the engine a text clipboard on the X11 CLIPBOARD selection. Clipboard_SetText keeps the
 * text in g_Text and, when a window exists, makes that window the selection owner.
 * Clipboard_HandleEvent, which is given the window's events, answers other clients'
 * SelectionRequest events from g_Text and drops the text on SelectionClear. Clipboard_GetText
 * returns g_Text when there is no window or the engine owns the selection. Otherwise it asks the
 * owner for UTF8_STRING and then STRING, waiting on the clock set by Clipboard_SetClock.
 */
#include "engine/platform/clipboard.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <time.h>

#include "engine/platform/window.h"

namespace {

std::string g_Text;
// Tells text that was set but is empty apart from no text at all; requests from other clients are
// answered only while it is true.
bool g_HaveText = false;

constexpr int64_t kWaitMicroseconds = 250000;
// XGetWindowProperty counts its length in 32-bit units, so 4194304 units are 16 MB.
constexpr long kMaxPropertyLongs = 1 << 22;  // 16 MB of text at most

// Microseconds on the monotonic clock.
int64_t MonotonicNow() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

ClipboardClock g_Now = MonotonicNow;

Display* Dpy() { return static_cast<Display*>(Window_Display()); }

bool HaveWindow() { return Dpy() != nullptr && Window_Handle() != 0; }

Atom AtomOf(Display* dpy, const char* name) { return XInternAtom(dpy, name, False); }

bool WeOwnSelection(Display* dpy) {
    return XGetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD")) == Window_Handle();
}

// Asks the owner for the selection in the given target and reads the reply
// from our window's property; false when the owner refused or went quiet.
bool Convert(Display* dpy, Atom target, std::string* out) {
    const Window win = Window_Handle();
    const Atom clip = AtomOf(dpy, "CLIPBOARD");
    const Atom prop = AtomOf(dpy, "RUNNER_CLIPBOARD");
    // Deleting the property first keeps an earlier reply from being read as this one.
    XDeleteProperty(dpy, win, prop);
    XConvertSelection(dpy, clip, target, prop, win, CurrentTime);
    XFlush(dpy);
    const int64_t start = g_Now();
    XEvent ev;
    for (;;) {
        // Only SelectionNotify events for the window are taken from the queue. The loop sleeps 2
        // ms between checks and gives up 250 ms after the request.
        if (XCheckTypedWindowEvent(dpy, win, SelectionNotify, &ev)) break;
        if (g_Now() - start > kWaitMicroseconds) return false;
        timespec pause{0, 2000000};
        nanosleep(&pause, nullptr);
    }
    if (ev.xselection.property == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    // Reads up to the cap and deletes the property once it has been read.
    if (XGetWindowProperty(dpy, win, prop, 0, kMaxPropertyLongs, True, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) != Success) {
        return false;
    }
    // Incremental transfers and non-byte formats are not text we can take.
    const bool ok = data != nullptr && format == 8 && type != AtomOf(dpy, "INCR");
    if (ok) out->assign(reinterpret_cast<const char*>(data), count);
    if (data) XFree(data);
    return ok;
}

void Reply(Display* dpy, const XSelectionRequestEvent& req, Atom property) {
    XEvent reply{};
    reply.xselection.type = SelectionNotify;
    reply.xselection.display = dpy;
    reply.xselection.requestor = req.requestor;
    reply.xselection.selection = req.selection;
    reply.xselection.target = req.target;
    reply.xselection.property = property;
    reply.xselection.time = req.time;
    XSendEvent(dpy, req.requestor, False, 0, &reply);
    XFlush(dpy);
}

void AnswerRequest(Display* dpy, const XSelectionRequestEvent& req) {
    const Atom utf8 = AtomOf(dpy, "UTF8_STRING");
    const Atom targets = AtomOf(dpy, "TARGETS");
    const Atom text = AtomOf(dpy, "TEXT");
    // Old clients name no property: the target's name is used then.
    const Atom property = req.property != None ? req.property : req.target;
    // Requests for another selection, or requests made while the engine holds no text, are refused
    // with property None.
    if (!g_HaveText || req.selection != AtomOf(dpy, "CLIPBOARD")) {
        Reply(dpy, req, None);
        return;
    }
    if (req.target == targets) {
        // TARGETS is answered with the four atoms the engine can supply, as 32-bit items.
        const Atom offered[] = {targets, utf8, XA_STRING, text};
        XChangeProperty(dpy, req.requestor, property, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(offered), 4);
    } else if (req.target == utf8 || req.target == XA_STRING || req.target == text) {
        // A TEXT request is answered as UTF8_STRING; a STRING request gets the same bytes of
        // g_Text, labelled STRING.
        const Atom type = req.target == XA_STRING ? XA_STRING : utf8;
        XChangeProperty(dpy, req.requestor, property, type, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(g_Text.data()), static_cast<int>(g_Text.size()));
    } else {
        Reply(dpy, req, None);
        return;
    }
    Reply(dpy, req, property);
}

}  // namespace

// A null clock restores the monotonic one, so the wait in Convert always has a clock to read.
void Clipboard_SetClock(ClipboardClock now) { g_Now = now ? now : MonotonicNow; }

void Clipboard_SetText(const char* utf8) {
    g_Text = utf8 ? utf8 : "";
    g_HaveText = true;
    if (!HaveWindow()) return;
    Display* dpy = Dpy();
    // Once the window owns the selection, other clients ask it for the text, and
    // Clipboard_HandleEvent answers them.
    XSetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD"), Window_Handle(), CurrentTime);
    XFlush(dpy);
}

std::string Clipboard_GetText() {
    if (!HaveWindow()) return g_HaveText ? g_Text : std::string();
    Display* dpy = Dpy();
    // While the engine owns the selection it answers from its own copy, with no round trip to the
    // server.
    if (WeOwnSelection(dpy)) return g_HaveText ? g_Text : std::string();
    if (XGetSelectionOwner(dpy, AtomOf(dpy, "CLIPBOARD")) == None) return std::string();
    std::string text;
    // UTF8_STRING is tried first; STRING is the fallback for owners that refuse it.
    if (Convert(dpy, AtomOf(dpy, "UTF8_STRING"), &text)) return text;
    if (Convert(dpy, XA_STRING, &text)) return text;
    return std::string();
}

// Goes through Clipboard_GetText, so it may wait up to 250 ms for another owner's reply.
bool Clipboard_HasText() { return !Clipboard_GetText().empty(); }

bool Clipboard_HandleEvent(void* xevent) {
    const XEvent& ev = *static_cast<XEvent*>(xevent);
    Display* dpy = Dpy();
    // Events for other windows are left to the caller, which gets false.
    if (!dpy || ev.xany.window != Window_Handle()) return false;
    if (ev.type == SelectionRequest) {
        AnswerRequest(dpy, ev.xselectionrequest);
        return true;
    }
    if (ev.type == SelectionClear) {
        // Another client took the clipboard: its text is the clipboard now.
        g_Text.clear();
        g_HaveText = false;
        return true;
    }
    return false;
}

void Clipboard_Clear() {
    g_Text.clear();
    g_HaveText = false;
}
