/*
 * Owns the one X11 window the engine draws into with GLX, a second transient dialog window, and
 * the metrics the rest of the engine reads about them. Window_Configure must come first, because
 * CreateDesktopWindow reads the config: it opens the display, measures the screen density and
 * clamps the requested size to the screen. CreateWindows then picks a GL visual, creates the
 * context and both windows, centres the main window and applies fullscreen, swap interval and size
 * hints. Size changes pass through a pending size that Window_ApplyPendingSize commits, and a
 * reset countdown. Most public calls skip their X work until the window exists.
 */
#include "engine/platform/window.h"

#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/cursorfont.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/xf86vmode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/console.h"

namespace {

// The window metrics (all 0 until the window exists and after it is
// destroyed); the rest of the engine reads them through Window_Metrics and
// the named readers below.
int32_t g_RealDeviceWidth, g_RealDeviceHeight;
// Device size is what Window_GetWidth/Height report. It starts as the window size or, in
// fullscreen, the monitor size, and Window_NoteResized updates it.
int32_t g_DeviceWidth, g_DeviceHeight;
int32_t g_ClientWidth, g_ClientHeight;
int32_t g_WindowWidth, g_WindowHeight;
// -1 means nothing pending. Window_SetSize records a new size here and Window_ApplyPendingSize
// commits it.
int32_t g_NewWindowWidth, g_NewWindowHeight;
// The size CreateDesktopWindow was asked for before clamping, or else the last committed pending
// size.
int32_t g_LastSetWindowWidth, g_LastSetWindowHeight;
// The first monitor's size, filled by Display_QueryMonitorSize.
int32_t g_DisplayWidth, g_DisplayHeight;
// Dots per inch measured by CreateDesktopWindow; 0 when the screen reports no millimetre size.
float g_DisplayDpiX, g_DisplayDpiY;
// CreateDesktopWindow sets this to the clamped window size at 0,0.
int32_t g_AppSurfaceX, g_AppSurfaceY, g_AppSurfaceWidth, g_AppSurfaceHeight;
uint8_t g_IsFullscreen;
// Set by Window_SetFullscreen and cleared by Window_NoteResized.
uint8_t g_FullscreenChanged;
uint8_t g_WindowHasFocus;
// Latch set by Window_NoteFocusLost and cleared by Window_TakeFocusLost, so each loss is reported
// once.
uint8_t g_WindowFocusLost;
int32_t g_IsDoubleBuffered;
// 0 means idle and 1 means a reset is due. Values of 2 or more count down one per
// Window_DisplayResetDue call; this file only sets 1, and larger values come in through
// Window_SetMetrics.
int32_t g_DisplayResetCountdown;

WindowConfig g_WindowConfig = {0, nullptr, nullptr, true, false, nullptr};

}  // namespace

// A copy of every metric, with the byte flags turned into bool.
WindowMetrics Window_Metrics() {
    WindowMetrics m;
    m.realDevice = {g_RealDeviceWidth, g_RealDeviceHeight};
    m.device = {g_DeviceWidth, g_DeviceHeight};
    m.client = {g_ClientWidth, g_ClientHeight};
    m.window = {g_WindowWidth, g_WindowHeight};
    m.pending = {g_NewWindowWidth, g_NewWindowHeight};
    m.lastSet = {g_LastSetWindowWidth, g_LastSetWindowHeight};
    m.display = {g_DisplayWidth, g_DisplayHeight};
    m.dpiX = g_DisplayDpiX;
    m.dpiY = g_DisplayDpiY;
    m.appSurface = {g_AppSurfaceX, g_AppSurfaceY, g_AppSurfaceWidth, g_AppSurfaceHeight};
    m.fullscreen = g_IsFullscreen != 0;
    m.fullscreenChanged = g_FullscreenChanged != 0;
    m.hasFocus = g_WindowHasFocus != 0;
    m.focusLost = g_WindowFocusLost != 0;
    m.doubleBuffered = g_IsDoubleBuffered != 0;
    m.displayResetCountdown = g_DisplayResetCountdown;
    return m;
}

// Overwrites every metric at once, flags and countdown included. No X call is made, so writing
// fullscreen here changes only what is reported.
void Window_SetMetrics(const WindowMetrics& m) {
    g_RealDeviceWidth = m.realDevice.width;
    g_RealDeviceHeight = m.realDevice.height;
    g_DeviceWidth = m.device.width;
    g_DeviceHeight = m.device.height;
    g_ClientWidth = m.client.width;
    g_ClientHeight = m.client.height;
    g_WindowWidth = m.window.width;
    g_WindowHeight = m.window.height;
    g_NewWindowWidth = m.pending.width;
    g_NewWindowHeight = m.pending.height;
    g_LastSetWindowWidth = m.lastSet.width;
    g_LastSetWindowHeight = m.lastSet.height;
    g_DisplayWidth = m.display.width;
    g_DisplayHeight = m.display.height;
    g_DisplayDpiX = m.dpiX;
    g_DisplayDpiY = m.dpiY;
    g_AppSurfaceX = m.appSurface.x;
    g_AppSurfaceY = m.appSurface.y;
    g_AppSurfaceWidth = m.appSurface.width;
    g_AppSurfaceHeight = m.appSurface.height;
    g_IsFullscreen = m.fullscreen ? 1 : 0;
    g_FullscreenChanged = m.fullscreenChanged ? 1 : 0;
    g_WindowHasFocus = m.hasFocus ? 1 : 0;
    g_WindowFocusLost = m.focusLost ? 1 : 0;
    g_IsDoubleBuffered = m.doubleBuffered ? 1 : 0;
    g_DisplayResetCountdown = m.displayResetCountdown;
}

WindowSize Window_DeviceSize() { return {g_DeviceWidth, g_DeviceHeight}; }
WindowSize Window_ClientSize() { return {g_ClientWidth, g_ClientHeight}; }
WindowSize Window_Size() { return {g_WindowWidth, g_WindowHeight}; }
WindowSize Window_PendingSize() { return {g_NewWindowWidth, g_NewWindowHeight}; }
WindowSize Window_LastSetSize() { return {g_LastSetWindowWidth, g_LastSetWindowHeight}; }
WindowSize Window_DisplaySize() { return {g_DisplayWidth, g_DisplayHeight}; }
float Window_DisplayDpiX() { return g_DisplayDpiX; }
float Window_DisplayDpiY() { return g_DisplayDpiY; }
bool Window_HasFocus() { return g_WindowHasFocus != 0; }
bool Window_IsDoubleBuffered() { return g_IsDoubleBuffered != 0; }

void Window_NoteFocus(bool has) { g_WindowHasFocus = has ? 1 : 0; }
void Window_NoteFocusLost() { g_WindowFocusLost = 1; }

// Returns true once after each Window_NoteFocusLost, then false until the next one.
bool Window_TakeFocusLost() {
    if (!g_WindowFocusLost) return false;
    g_WindowFocusLost = 0;
    return true;
}

// Real device, device and client sizes all take the new size, and the fullscreen-changed flag is
// cleared.
void Window_NoteResized(int32_t width, int32_t height) {
    g_RealDeviceWidth = g_DeviceWidth = g_ClientWidth = width;
    g_RealDeviceHeight = g_DeviceHeight = g_ClientHeight = height;
    g_FullscreenChanged = 0;
}

// Example: Window_SetSize(800, 600) on a 1024x768 window leaves 800x600 pending. This call then
// sets the window, client and last-set sizes to 800x600, resets pending to -1 and returns true.
bool Window_ApplyPendingSize() {
    if (g_NewWindowWidth == -1 || g_NewWindowHeight == -1) return false;
    g_WindowWidth = g_ClientWidth = g_LastSetWindowWidth = g_NewWindowWidth;
    g_WindowHeight = g_ClientHeight = g_LastSetWindowHeight = g_NewWindowHeight;
    g_NewWindowWidth = g_NewWindowHeight = -1;
    return true;
}

void Window_RequestDisplayReset() { g_DisplayResetCountdown = 1; }

// Example: a countdown of 3 gives false (now 2), false (now 1), then true on every call until
// Window_DisplayResetDone sets 0. A countdown of 0 gives false.
bool Window_DisplayResetDue() {
    if (g_DisplayResetCountdown >= 2) {
        --g_DisplayResetCountdown;
        return false;
    }
    return g_DisplayResetCountdown == 1;
}

void Window_DisplayResetDone() { g_DisplayResetCountdown = 0; }

// Copied by value, but any string pointers inside are kept as pointers, so the strings must
// outlive their use in CreateDesktopWindow.
void Window_Configure(const WindowConfig& config) { g_WindowConfig = config; }
WindowConfig Window_Config() { return g_WindowConfig; }

namespace {
// made is called with a GL loader once the context is current; released is called first in
// Window_Destroy.
WindowContextHooks g_ContextHooks;
}  // namespace

namespace {

// Platform_GetDpiX/Y use this to tell a measured density from the zeros present before
// CreateDesktopWindow or after Window_Destroy.
bool g_DisplayMeasured = false;
// The top byte is always 0xFF; the colour is only stored and returned here.
uint32_t g_WindowColour = 0xFF000000u;

Display* g_Display = nullptr;
Window g_Window = 0;
// Created after the main window and marked transient for it; its events are passed to the dialog
// hooks through Window_DialogEvent.
Window g_DialogWindow = 0;
GLXContext g_Context = nullptr;
Colormap g_Colormap = 0;
// Registered on both windows, so a close request from the window manager arrives as a client
// message and not as a lost connection.
Atom g_DeleteAtom = 0;
// Taken from XGetGeometry at creation; Window_NoteConfiguredSize then keeps width and height
// current.
int g_GeomX, g_GeomY;
unsigned g_GeomW, g_GeomH, g_GeomDepth;
std::string g_Caption;
Pixmap g_BlankBitmap = 0;
Cursor g_BlankCursor = 0;
Cursor g_FontCursor = 0;
// 0 is the default, -1 the blank cursor, and -2 to -22 font cursors.
int g_CursorCode = 0;
const DialogHooks* g_DialogHooks = nullptr;

bool Ready() { return g_Display != nullptr && g_Window != 0; }
bool Sizeable() { return (g_WindowConfig.infoFlags & WINDOW_INFO_SIZEABLE) != 0; }

// Output is dropped while MainConsole is null.
void Log(const char* text) {
    if (MainConsole) MainConsole->Output("%s", text);
}

template <typename... Args>
void Logf(const char* format, Args... args) {
    // snprintf truncates longer messages to 4095 characters.
    char buffer[4096];
    std::snprintf(buffer, sizeof buffer, format, args...);
    Log(buffer);
}

// Equal minimum and maximum sizes ask the window manager not to let the user resize the window.
void SetFixedSizeHints(int w, int h) {
    XSizeHints* hints = XAllocSizeHints();
    if (!hints) return;
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = w;
    hints->min_height = hints->max_height = h;
    XSetWMNormalHints(g_Display, g_Window, hints);
    XFree(hints);
}

// The screen's monitors as the server knows them. The server learns them
// when it starts and when they change; asking it to probe the outputs again
// (XRRGetScreenResources) can take tens of milliseconds on real hardware.
XRRScreenResources* ScreenResources() { return XRRGetScreenResourcesCurrent(g_Display, g_Window); }

// Position that centres the window on the first monitor.
bool CentredPosition(int* x, int* y) {
    // Uses g_WindowWidth/Height, not the size passed to CreateWindows. Example: a first CRTC at
    // 0,0 of 1920x1080 and an 800x600 window give 560, 240; a window larger than the monitor gives
    // a negative offset.
    XRRScreenResources* res = ScreenResources();
    if (!res) return false;
    bool ok = false;
    if (res->ncrtc > 0) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(g_Display, res, res->crtcs[0]);
        if (crtc) {
            *x = crtc->x + (static_cast<int>(crtc->width) - g_WindowWidth) / 2;
            *y = crtc->y + (static_cast<int>(crtc->height) - g_WindowHeight) / 2;
            ok = true;
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(res);
    return ok;
}

// Matches whole words in the space-separated list. "GLX_EXT_swap_control" does not match inside
// "GLX_EXT_swap_control_tear", because the next character must be a space or the end. After a
// partial match the search resumes one character on.
bool HasExtension(const char* list, const char* name) {
    if (!list) return false;
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(list, name); p; p = std::strstr(p + 1, name)) {
        bool startOk = p == list || p[-1] == ' ';
        bool endOk = p[n] == 0 || p[n] == ' ';
        if (startOk && endOk) return true;
    }
    return false;
}

// -1 never reaches this map, because Window_SetCursor shows it with the blank cursor; unmapped
// codes get the default.
int FontCursorFor(int code) {
    switch (code) {
        case 0: case -2: case -5: return XC_left_ptr;
        case -3: return XC_cross;
        case -4: return XC_xterm;
        case -6: case -8: case -22: return XC_sizing;
        case -7: return XC_sb_v_double_arrow;
        case -9: return XC_sb_h_double_arrow;
        case -10: return XC_sb_up_arrow;
        case -11: case -19: return XC_watch;
        case -12: case -21: return XC_hand1;
        case -20: return XC_question_arrow;
        default: return XC_X_cursor;  // -13 to -18
    }
}

void CreateWindows(const char* title, int w, int h) {
    // The window does not exist yet, so this only stores the caption; the title reaches X through
    // XSetStandardProperties below.
    Window_SetCaption(title);

    int vmMajor = 0, vmMinor = 0;
    XF86VidModeQueryVersion(g_Display, &vmMajor, &vmMinor);
    Logf("XF86VidModeExtension-Version %d.%d\n", vmMajor, vmMinor);

    int screen = DefaultScreen(g_Display);
    int doubleAttrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4,
                         GLX_DEPTH_SIZE, 24, None};
    int singleAttrs[] = {GLX_RGBA, GLX_RED_SIZE, 4, GLX_GREEN_SIZE, 4, GLX_BLUE_SIZE, 4, GLX_DEPTH_SIZE, 16, None};
    // Tries a double-buffered visual with a 24-bit depth buffer first, then a single-buffered one
    // with 16 bits. g_IsDoubleBuffered records which one was found, and Window_SwapBuffers swaps
    // only in the double-buffered case.
    XVisualInfo* vi = glXChooseVisual(g_Display, screen, doubleAttrs);
    if (vi) {
        g_IsDoubleBuffered = 1;
        Log("Got Doublebuffered Visual!\n");
    } else {
        vi = glXChooseVisual(g_Display, screen, singleAttrs);
        g_IsDoubleBuffered = 0;
        Log("Only Singlebuffered Visual!\n");
    }
    if (!vi) {
        // Without any GL visual there is nothing to draw with.
        std::fprintf(stderr, "Unable to find a GL visual\n");
        std::exit(-1);
    }

    int glxMajor = 0, glxMinor = 0;
    glXQueryVersion(g_Display, &glxMajor, &glxMinor);
    Logf("glX-Version %d.%d\n", glxMajor, glxMinor);
    // Direct rendering is requested; the glXIsDirect check below logs whether it was granted.
    g_Context = glXCreateContext(g_Display, vi, nullptr, True);

    Window root = RootWindow(g_Display, vi->screen);
    g_Colormap = XCreateColormap(g_Display, root, vi->visual, AllocNone);
    XSetWindowAttributes attrs{};
    attrs.border_pixel = 0;
    attrs.colormap = g_Colormap;
    // Only these event kinds are delivered: keys, buttons, motion, exposure, structure changes
    // such as resizes, and focus.
    attrs.event_mask = KeyPressMask | KeyReleaseMask | ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                       ExposureMask | StructureNotifyMask | FocusChangeMask;
    unsigned long attrMask = CWBorderPixel | CWEventMask | CWColormap;

    std::vector<unsigned long> icon;
    int iconW = 0, iconH = 0;
    const uint8_t* iconPixels = nullptr;
    // The icon loader is optional. Icon data is built only when it reports success with pixels and
    // a positive size: two longs for the size, then one per pixel.
    if (g_WindowConfig.loadIcon && g_WindowConfig.loadIcon(&iconW, &iconH, &iconPixels) && iconPixels &&
        iconW > 0 && iconH > 0) {
        Logf("Icon: w=%d h=%d\n", iconW, iconH);
        icon.resize(static_cast<size_t>(iconW) * static_cast<size_t>(iconH) + 2);
        Window_BuildIconData(iconW, iconH, iconPixels, icon.data());
    }

    // Each XSync waits for the server to process the requests so far, so an error surfaces at the
    // step that caused it.
    XSync(g_Display, False);
    g_Window = XCreateWindow(g_Display, root, 0, 0, static_cast<unsigned>(w), static_cast<unsigned>(h), 0,
                             vi->depth, InputOutput, vi->visual, attrMask, &attrs);
    XSync(g_Display, False);
    g_DeleteAtom = XInternAtom(g_Display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(g_Display, g_Window, &g_DeleteAtom, 1);
    XSync(g_Display, False);
    Logf("Creating window of width %d, height %d\n", w, h);
    XSetStandardProperties(g_Display, g_Window, title, title, None, nullptr, 0, nullptr);
    XSync(g_Display, False);
    if (!icon.empty()) {
        Atom netIcon = XInternAtom(g_Display, "_NET_WM_ICON", False);
        // Xlib takes 32-bit property data as an array of long, so the count is the number of
        // longs, size header included.
        XChangeProperty(g_Display, g_Window, netIcon, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
    }
    XMapRaised(g_Display, g_Window);

    // The monitor size is read after mapping; the fullscreen branch below copies it into the
    // device size.
    Display_QueryMonitorSize();
    WindowCentre();

    // The context must be current before the made hook runs, so the hook can load GL functions
    // through the loader it is given.
    glXMakeCurrent(g_Display, g_Window, g_Context);
    if (g_ContextHooks.made) {
        g_ContextHooks.made([](const char* name) -> void* {
            return reinterpret_cast<void*>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
        });
    }
    Window geomRoot;
    unsigned border = 0;
    XGetGeometry(g_Display, g_Window, &geomRoot, &g_GeomX, &g_GeomY, &g_GeomW, &g_GeomH, &border, &g_GeomDepth);
    std::printf("Depth %d\n", static_cast<int>(g_GeomDepth));
    Log(g_Context && glXIsDirect(g_Display, g_Context) ? "Congrats, you have Direct Rendering!\n"
                                                       : "Sorry, no Direct Rendering possible!\n");

    // Writes into the stored config, so later Window_Config reads also show fullscreen.
    if (g_WindowConfig.launchedByGame) g_WindowConfig.infoFlags |= WINDOW_INFO_FULLSCREEN;
    bool fullscreen = (g_WindowConfig.infoFlags & WINDOW_INFO_FULLSCREEN) != 0;
    if (fullscreen) {
        Logf("Setting dimensions to %d by %d\n", g_DisplayWidth, g_DisplayHeight);
        g_DeviceWidth = g_DisplayWidth;
        g_DeviceHeight = g_DisplayHeight;
    } else {
        // Mended: a window shown at the size it was made with gets no
        // configure event that changes its size, so the device size stayed 0
        // and every read of the screen (screen_save and the like) gave
        // nothing; it starts as the window's own size.
        g_DeviceWidth = w;
        g_DeviceHeight = h;
        if (!Sizeable()) SetFixedSizeHints(w, h);
    }

    // WINDOW_INFO_SYNC asks for an interval of 1, which waits for the vertical blank; otherwise
    // the interval is 0.
    Window_SetSwapInterval((g_WindowConfig.infoFlags & WINDOW_INFO_SYNC) ? 1 : 0);
    if (g_IsDoubleBuffered) Log("DOUBLE BUFFERED\n");

    // The 480x240 dialog is placed relative to the main window's size, not its position. Example:
    // w 1024 and h 768 put it at 272, 264 on the root.
    g_DialogWindow = XCreateWindow(g_Display, root, (w - 480) / 2, (h - 240) / 2, 480, 240, 0, vi->depth,
                                   InputOutput, vi->visual, attrMask, &attrs);
    XSetStandardProperties(g_Display, g_DialogWindow, title, title, None, nullptr, 0, nullptr);
    XSetWMProtocols(g_Display, g_DialogWindow, &g_DeleteAtom, 1);
    XSetTransientForHint(g_Display, g_DialogWindow, g_Window);
    // Freed only here, after its last use by the dialog window.
    XFree(vi);

    // Switched on only once both windows exist, since Window_SetFullscreen returns early until
    // then.
    if (fullscreen) {
        Window_SetFullscreen(true);
        Logf("DeviceWidth/h %d by %d\n", g_DeviceWidth, g_DeviceHeight);
        Logf("ClientWidth/h %d by %d\n", g_ClientWidth, g_ClientHeight);
        Logf("RealDeviceWidth/h %d by %d\n", g_RealDeviceWidth, g_RealDeviceHeight);
        Logf("WindowWidth/h %d by %d\n", g_WindowWidth, g_WindowHeight);
    }
}

}  // namespace

// out must hold width*height+2 entries. Each RGBA pixel is packed as alpha, red, green, blue from
// the high byte down; for example, bytes 10 20 30 FF become 0xFF102030.
void Window_BuildIconData(int width, int height, const uint8_t* rgba, unsigned long* out) {
    out[0] = static_cast<unsigned long>(width);
    out[1] = static_cast<unsigned long>(height);
    size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = rgba + i * 4;
        out[i + 2] = (static_cast<unsigned long>(p[3]) << 24) | (static_cast<unsigned long>(p[0]) << 16) |
                     (static_cast<unsigned long>(p[1]) << 8) | p[2];
    }
}

void CreateDesktopWindow(int requestedWidth, int requestedHeight) {
    // Exits the process when no X display can be opened, before any window state is set.
    g_Display = XOpenDisplay(nullptr);
    if (!g_Display) {
        std::fprintf(stderr, "Cannot open X Display\n");
        std::exit(1);
    }
    Window_StartKeyTracking();
    std::printf("display=%p\n", static_cast<void*>(g_Display));

    int screen = 0;
    // Only screen 0 is measured, in pixels and in millimetres.
    int pw = DisplayWidth(g_Display, screen), ph = DisplayHeight(g_Display, screen);
    int mmw = DisplayWidthMM(g_Display, screen), mmh = DisplayHeightMM(g_Display, screen);
    Logf("Display Size(Pixels): %d,%d\n", pw, ph);
    // 0.03937008 is inches per millimetre. Example: 1920 px over 508 mm (20 in) gives 96 dpi; a
    // reported 0 mm leaves 0, which Platform_GetDpiX/Y replace with 96.
    g_DisplayDpiX = mmw > 0 ? static_cast<float>(pw) / (static_cast<float>(mmw) * 0.03937008f) : 0.0f;
    g_DisplayDpiY = mmh > 0 ? static_cast<float>(ph) / (static_cast<float>(mmh) * 0.03937008f) : 0.0f;
    g_DisplayMeasured = true;

    // Each dimension is clamped to the screen on its own. Example: 2560x1440 asked on a 1920x1080
    // screen gives 1920x1080, while last-set keeps 2560x1440.
    int w = requestedWidth < pw ? requestedWidth : pw;
    int h = requestedHeight < ph ? requestedHeight : ph;
    g_RealDeviceWidth = g_ClientWidth = g_WindowWidth = g_AppSurfaceWidth = w;
    g_RealDeviceHeight = g_ClientHeight = g_WindowHeight = g_AppSurfaceHeight = h;
    g_AppSurfaceX = g_AppSurfaceY = 0;
    g_LastSetWindowWidth = requestedWidth;
    g_LastSetWindowHeight = requestedHeight;
    g_NewWindowWidth = g_NewWindowHeight = -1;
    Logf("CreateDesktopWindow %d,%d\n", w, h);

    // Uses the display name first, then the caption, then the built-in title; empty strings are
    // skipped.
    const char* title = "Made with Korvid";
    if (g_WindowConfig.displayName && *g_WindowConfig.displayName)
        title = g_WindowConfig.displayName;
    else if (g_WindowConfig.caption && *g_WindowConfig.caption)
        title = g_WindowConfig.caption;
    std::string titleCopy = title;  // the caption store may be the source
    CreateWindows(titleCopy.c_str(), w, h);
}

bool Window_Exists() { return Ready(); }

void Window_SetContextHooks(const WindowContextHooks& hooks) { g_ContextHooks = hooks; }

void Window_Destroy() {
    // Runs first, while the context still exists, so the hook can release its GL objects.
    if (g_ContextHooks.released) g_ContextHooks.released();
    if (g_Display) {
        if (g_Context) {
            if (!glXMakeCurrent(g_Display, None, nullptr)) Log("Could not release drawing context.\n");
            glXDestroyContext(g_Display, g_Context);
        }
        // Passing True discards any events still queued for this connection.
        XSync(g_Display, True);
        // Window_FreeCursors needs the window, so it runs before the windows and the display are
        // released.
        Window_FreeCursors();
        if (g_DialogWindow) XDestroyWindow(g_Display, g_DialogWindow);
        if (g_Window) XDestroyWindow(g_Display, g_Window);
        if (g_Colormap) XFreeColormap(g_Display, g_Colormap);
        XCloseDisplay(g_Display);
    }
    // Everything is zeroed, so later calls see no window. The config, caption, context hooks,
    // window colour and reset countdown are kept.
    g_Display = nullptr;
    g_Window = g_DialogWindow = 0;
    g_Context = nullptr;
    g_Colormap = 0;
    g_DeleteAtom = 0;
    g_GeomX = g_GeomY = 0;
    g_GeomW = g_GeomH = g_GeomDepth = 0;
    g_BlankBitmap = 0;
    g_BlankCursor = g_FontCursor = 0;
    g_CursorCode = 0;
    g_DialogHooks = nullptr;
    g_RealDeviceWidth = g_RealDeviceHeight = g_DeviceWidth = g_DeviceHeight = 0;
    g_ClientWidth = g_ClientHeight = g_WindowWidth = g_WindowHeight = 0;
    g_NewWindowWidth = g_NewWindowHeight = 0;
    g_LastSetWindowWidth = g_LastSetWindowHeight = 0;
    g_DisplayWidth = g_DisplayHeight = 0;
    g_DisplayDpiX = g_DisplayDpiY = 0.0f;
    g_DisplayMeasured = false;
    g_AppSurfaceX = g_AppSurfaceY = g_AppSurfaceWidth = g_AppSurfaceHeight = 0;
    g_IsFullscreen = g_FullscreenChanged = g_WindowHasFocus = g_WindowFocusLost = 0;
    g_IsDoubleBuffered = 0;
}

// Tries three swap-control extensions in order, and the first one that is listed and loads wins.
// With the SGI one an interval of 0 is not sent, so the current setting stays.
void Window_SetSwapInterval(int interval) {
    if (!Ready()) return;
    Logf("sync = %d\n", interval);
    const char* ext = glXQueryExtensionsString(g_Display, 0);
    Logf("**** GLX Extensions ***\n%s\n", ext ? ext : "");
    Log("Checking for GLX_EXT_swap_control\n");
    if (HasExtension(ext, "GLX_EXT_swap_control")) {
        auto fn = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (fn) {
            Log("Vsync: GLX_EXT\n");
            fn(g_Display, g_Window, interval);
            return;
        }
    }
    Log("Checking for GLX_SGI_swap_control\n");
    if (HasExtension(ext, "GLX_SGI_swap_control")) {
        auto fn = reinterpret_cast<int (*)(int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (fn) {
            Log("Vsync: GLX_SGI\n");
            if (interval != 0) fn(interval);
            return;
        }
    }
    Log("Checking for GLX_MESA_swap_control\n");
    if (HasExtension(ext, "GLX_MESA_swap_control")) {
        auto fn = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (fn) {
            Log("Vsync: GLX_MESA\n");
            fn(static_cast<unsigned>(interval));
            return;
        }
    }
    Log("Sync to vblank: Unable to switch on\n");
}

void Window_SetFullscreen(bool on) {
    if (!Ready()) return;
    uint8_t want = on ? 1 : 0;
    // A call with the current state does nothing, so fullscreenChanged is raised only by a real
    // change.
    if (want == g_IsFullscreen) return;
    Logf("Set Fullscreen %d\n", static_cast<int>(want));
    g_FullscreenChanged = 1;
    g_IsFullscreen = want;
    // A window that cannot be resized gets its maximum raised to the root size so it can fill the
    // screen. Leaving fullscreen restores its fixed hints at the window size.
    if (on && !Sizeable()) {
        XWindowAttributes rootAttrs;
        if (XGetWindowAttributes(g_Display, DefaultRootWindow(g_Display), &rootAttrs)) {
            XSizeHints* hints = XAllocSizeHints();
            if (hints) {
                hints->flags = PMaxSize;
                hints->max_width = rootAttrs.width;
                hints->max_height = rootAttrs.height;
                XSetWMNormalHints(g_Display, g_Window, hints);
                XFree(hints);
            }
        }
    }
    // An EWMH _NET_WM_STATE request sent to the root window: 1 adds the fullscreen state and 0
    // removes it.
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = g_Window;
    ev.xclient.message_type = XInternAtom(g_Display, "_NET_WM_STATE", False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = want;
    ev.xclient.data.l[1] = static_cast<long>(XInternAtom(g_Display, "_NET_WM_STATE_FULLSCREEN", False));
    ev.xclient.data.l[2] = 0;
    XSendEvent(g_Display, DefaultRootWindow(g_Display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XSync(g_Display, False);
    if (!on && !Sizeable()) SetFixedSizeHints(g_WindowWidth, g_WindowHeight);
}

bool Window_GetFullscreen() { return g_IsFullscreen != 0; }

void Window_SetCaption(const char* caption) {
    // A null caption is stored as empty. The stored text is sent to X only when a window exists.
    g_Caption = caption ? caption : "";
    Window_ApplyCaption();
}

const char* Window_GetCaption() { return g_Caption.c_str(); }

void Window_ApplyCaption() {
    if (!Ready()) return;
    // XStringListToTextProperty copies the text into prop.value, which is freed after XSetWMName.
    char* list[1] = {const_cast<char*>(g_Caption.c_str())};
    XTextProperty prop;
    if (XStringListToTextProperty(list, 1, &prop)) {
        XSetWMName(g_Display, g_Window, &prop);
        XFree(prop.value);
    }
}

void WindowCentre() {
    if (!Ready()) return;
    int x = 0, y = 0;
    if (!CentredPosition(&x, &y)) return;
    Logf("WindowCentre: %d,%d\n", x, y);
    XMoveWindow(g_Display, g_Window, x, y);
}

// In windowed mode this moves the window to the centre of the first monitor and sends the current
// size again. It stops early in fullscreen or when no monitor can be read.
void Window_ReapplyPlacement() {
    if (!Ready()) return;
    Window_SetFullscreen(g_IsFullscreen != 0);
    if (g_IsFullscreen) return;
    int x = 0, y = 0;
    if (!CentredPosition(&x, &y)) return;
    Window_SetPosition(x, y);
    Window_SetSize(g_WindowWidth, g_WindowHeight);
}

void Window_SetPosition(int x, int y) {
    if (!Ready() || g_IsFullscreen) return;
    XMoveWindow(g_Display, g_Window, x, y);
}

// Ignored in fullscreen. Example: an 800x600 window given 1024x768 records that size as pending
// and sets the countdown to 1, then sends it to X. g_WindowWidth stays 800 until
// Window_ApplyPendingSize. A zero or negative size is still recorded as pending but is never sent.
void Window_SetSize(int width, int height) {
    if (g_IsFullscreen) return;
    if (width != g_WindowWidth || height != g_WindowHeight) {
        g_NewWindowWidth = width;
        g_NewWindowHeight = height;
        g_DisplayResetCountdown = 1;
    }
    if (!Ready() || width <= 0 || height <= 0) return;
    if (!Sizeable()) SetFixedSizeHints(width, height);
    XWindowChanges changes{};
    changes.width = width;
    changes.height = height;
    XConfigureWindow(g_Display, g_Window, CWWidth | CWHeight, &changes);
}

void Window_SetSizeHints(int width, int height) {
    if (!Ready()) return;
    SetFixedSizeHints(width, height);
    XFlush(g_Display);
}

// The top-left of the window's own area in root coordinates, found by translating its origin; 0
// while no window exists.
int Window_GetX() {
    if (!Ready()) return 0;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g_Display, g_Window, DefaultRootWindow(g_Display), 0, 0, &x, &y, &child);
    return x;
}

int Window_GetY() {
    if (!Ready()) return 0;
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(g_Display, g_Window, DefaultRootWindow(g_Display), 0, 0, &x, &y, &child);
    return y;
}

// These report the device size, not g_WindowWidth/Height.
int Window_GetWidth() { return g_DeviceWidth; }
int Window_GetHeight() { return g_DeviceHeight; }
int Window_GetVisibleRects() { return 0; }

// Only while the window has focus; x and y are relative to the window.
void Window_SetMousePosition(int x, int y) {
    if (!Ready() || !g_WindowHasFocus) return;
    XWarpPointer(g_Display, None, g_Window, 0, 0, 0, 0, x, y);
}

namespace {

// The pointer in the window's coordinates, or the root window's with `root`;
// 0, 0 and false when it cannot be asked.
bool QueryPointer(int* x, int* y, bool root) {
    *x = *y = 0;
    if (!Ready()) return false;
    Window rootWindow = 0, child = 0;
    int rootX = 0, rootY = 0, windowX = 0, windowY = 0;
    unsigned mask = 0;
    if (!XQueryPointer(g_Display, g_Window, &rootWindow, &child, &rootX, &rootY, &windowX, &windowY, &mask))
        return false;
    *x = root ? rootX : windowX;
    *y = root ? rootY : windowY;
    return true;
}

}  // namespace

bool Window_QueryPointer(int* x, int* y) { return QueryPointer(x, y, false); }

bool Window_QueryPointerRoot(int* x, int* y) { return QueryPointer(x, y, true); }

void Window_WarpPointerRoot(int x, int y) {
    if (!Ready() || !g_WindowHasFocus) return;
    XWarpPointer(g_Display, None, RootWindow(g_Display, DefaultScreen(g_Display)), 0, 0, 0, 0, x, y);
    XFlush(g_Display);
}

void Window_CreateBlankCursor() {
    // Created once and reused; the 8x8 all-zero bitmap serves as both image and mask, so no pixel
    // is drawn.
    if (!Ready() || g_BlankCursor) return;
    static const char zeros[8] = {0};
    g_BlankBitmap = XCreateBitmapFromData(g_Display, g_Window, zeros, 8, 8);
    XColor black{};
    g_BlankCursor = XCreatePixmapCursor(g_Display, g_BlankBitmap, g_BlankBitmap, &black, &black, 0, 0);
}

void Window_FreeCursors() {
    if (!Ready()) return;
    if (g_BlankBitmap) XFreePixmap(g_Display, g_BlankBitmap);
    if (g_BlankCursor) XFreeCursor(g_Display, g_BlankCursor);
    if (g_FontCursor) XFreeCursor(g_Display, g_FontCursor);
    g_BlankBitmap = 0;
    g_BlankCursor = g_FontCursor = 0;
    XUndefineCursor(g_Display, g_Window);
}

void Window_SetCursor(int code) {
    if (!Ready()) return;
    // When the config hides the cursor, every code becomes -1.
    if (!g_WindowConfig.showCursor) code = -1;
    // Codes outside -22..0 are ignored and leave the stored code unchanged.
    if (code < -22 || code > 0) return;
    // X is touched only when the code changes. The old font cursor is freed first; the blank
    // cursor is kept for reuse.
    if (code != g_CursorCode) {
        if (g_FontCursor) XFreeCursor(g_Display, g_FontCursor);
        g_FontCursor = 0;
        if (code == -1) {
            Window_CreateBlankCursor();
            XDefineCursor(g_Display, g_Window, g_BlankCursor);
        } else {
            g_FontCursor = XCreateFontCursor(g_Display, static_cast<unsigned>(FontCursorFor(code)));
            XDefineCursor(g_Display, g_Window, g_FontCursor);
        }
    }
    g_CursorCode = code;
}

int Window_GetCursor() { return Ready() ? g_CursorCode : 0; }

void Display_QueryMonitorSize() {
    if (!Ready()) return;
    XRRScreenResources* res = ScreenResources();
    if (!res) return;
    // Takes the first CRTC's size. If no positive size results, the whole screen's pixel size is
    // used below.
    if (res->ncrtc > 0) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(g_Display, res, res->crtcs[0]);
        if (crtc) {
            g_DisplayWidth = static_cast<int32_t>(crtc->width);
            g_DisplayHeight = static_cast<int32_t>(crtc->height);
            XRRFreeCrtcInfo(crtc);
        }
    }
    XRRFreeScreenResources(res);
    if (g_DisplayWidth <= 0 || g_DisplayHeight <= 0) {
        // A screen without CRTCs (virtual servers): the screen is the monitor.
        g_DisplayWidth = DisplayWidth(g_Display, DefaultScreen(g_Display));
        g_DisplayHeight = DisplayHeight(g_Display, DefaultScreen(g_Display));
    }
}

void Window_SwapBuffers() {
    // A single-buffered window draws to the front buffer, so there is nothing to swap.
    if (Ready() && g_IsDoubleBuffered) glXSwapBuffers(g_Display, g_Window);
}

void Window_SetDialogHooks(const DialogHooks* hooks) { g_DialogHooks = hooks; }

// False when no hooks are set or they have no isActive.
bool DialogBox_IsActive() { return g_DialogHooks && g_DialogHooks->isActive && g_DialogHooks->isActive(); }

void DialogBox_Update() {
    if (g_DialogHooks && g_DialogHooks->update) g_DialogHooks->update();
}

bool Window_NoteConfiguredSize(int width, int height) {
    // Example: a stored geometry of 800x600 and a configure of 800x600 return false; 1024x768 is
    // stored and returns true, so callers react once per size change.
    if (static_cast<unsigned>(width) == g_GeomW && static_cast<unsigned>(height) == g_GeomH) return false;
    g_GeomW = static_cast<unsigned>(width);
    g_GeomH = static_cast<unsigned>(height);
    return true;
}

void Window_DialogEvent(void* xevent) {
    if (g_DialogHooks && g_DialogHooks->handleEvent) g_DialogHooks->handleEvent(xevent);
}

// Raw handles for event handling elsewhere; each is null or 0 while no window exists.
void* Window_Display() { return g_Display; }
unsigned long Window_Handle() { return g_Window; }
unsigned long Window_DialogHandle() { return g_DialogWindow; }
unsigned long Window_DeleteAtom() { return g_DeleteAtom; }

bool Window_DisplayMeasured() { return g_DisplayMeasured; }

// The alpha byte is forced opaque: 0x00336699 is stored as 0xFF336699.
void Window_SetColour(int32_t colour) { g_WindowColour = static_cast<uint32_t>(colour) | 0xFF000000u; }
uint32_t Window_GetColour() { return g_WindowColour; }

// Position first, then size; both are ignored in fullscreen.
void Window_SetRectangle(int x, int y, int width, int height) {
    Window_SetPosition(x, y);
    Window_SetSize(width, height);
}
