// The X11 display connection, the game's main window with its GLX context,
// the hidden dialog window, and the window metrics the rest of the runner
// reads. Everything here runs on the main thread. Every operation except
// CreateDesktopWindow does nothing (and answers 0) while there is no display
// or no main window.
#pragma once

#include <cstdint>

struct WindowSize {
    int32_t width = 0;
    int32_t height = 0;
};
struct AppSurfaceRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
};

// Window metrics (all 0 until the window exists and after it is destroyed).
struct WindowMetrics {
    WindowSize realDevice;
    WindowSize device;   // the size frames are drawn at
    WindowSize client;
    WindowSize window;
    WindowSize pending;  // -1 x -1 when no size is pending
    WindowSize lastSet;  // the size last asked for
    WindowSize display;
    float dpiX = 0.0f, dpiY = 0.0f;
    AppSurfaceRect appSurface;
    bool fullscreen = false;
    bool fullscreenChanged = false;
    bool hasFocus = false;
    bool focusLost = false;  // another window took the input focus
    bool doubleBuffered = false;
    // Frames until the display reset runs (the frame where it reaches 1); 0 idle.
    int32_t displayResetCountdown = 0;
};
// All the metrics at once; Window_SetMetrics replaces them (for a harness
// that runs without a display, and for tests).
WindowMetrics Window_Metrics();
void Window_SetMetrics(const WindowMetrics& metrics);

WindowSize Window_DeviceSize();
WindowSize Window_ClientSize();
WindowSize Window_Size();
WindowSize Window_PendingSize();
WindowSize Window_LastSetSize();
WindowSize Window_DisplaySize();
float Window_DisplayDpiX();
float Window_DisplayDpiY();
bool Window_HasFocus();
bool Window_IsDoubleBuffered();

// What the event pump learns from the server.
void Window_NoteFocus(bool has);
void Window_NoteFocusLost();
// A new client size from the server: device, client and real device follow.
void Window_NoteResized(int32_t width, int32_t height);
// Answers whether another window took the focus since the last call.
bool Window_TakeFocusLost();

// The pending size (Window_SetSize while the window is shown) becomes the
// window, client and last-set size; false when no size is pending.
bool Window_ApplyPendingSize();

// Display reset: a request runs the reset on the next stepped frame.
// Window_DisplayResetDue counts the countdown down one frame and answers true
// on the frame the reset is to run; Window_DisplayResetDone ends it.
void Window_RequestDisplayReset();
bool Window_DisplayResetDue();
void Window_DisplayResetDone();

// Header info flags the window reads.
constexpr uint32_t WINDOW_INFO_FULLSCREEN = 0x01;
constexpr uint32_t WINDOW_INFO_SYNC = 0x02;
constexpr uint32_t WINDOW_INFO_SIZEABLE = 0x40;
constexpr uint32_t WINDOW_INFO_F11_TOGGLES = 0x80;

// What start-up hands the window from the game header and options.
struct WindowConfig {
    uint32_t infoFlags;       // header info flags word
    const char* caption;      // header caption, may be null
    const char* displayName;  // "DisplayName" option, may be null
    bool showCursor;          // runner's show-cursor option
    bool launchedByGame;      // this pass was started by another game
    // Optional icon source: fills width, height and RGBA pixels (owned by the
    // loader until the next call); false when there is no icon.
    bool (*loadIcon)(int* width, int* height, const uint8_t** rgba);
};
// Start-up hands the configuration over before the window is created.
void Window_Configure(const WindowConfig& config);
WindowConfig Window_Config();

// Opens the display and creates the window and context with the requested
// size capped to the display. Ends the process with code 1 when no display
// can be opened.
void CreateDesktopWindow(int requestedWidth, int requestedHeight);
void Window_Destroy();
bool Window_Exists();

void Window_SetSwapInterval(int interval);
void Window_SetFullscreen(bool on);
bool Window_GetFullscreen();
void Window_SetCaption(const char* caption);
const char* Window_GetCaption();
void Window_ApplyCaption();
void WindowCentre();
void Window_ReapplyPlacement();
void Window_SetPosition(int x, int y);
void Window_SetSize(int width, int height);
// Gives the window a normal-hints record whose minimum and maximum sizes are
// both width x height (the window manager then keeps that size).
void Window_SetSizeHints(int width, int height);
int Window_GetX();
int Window_GetY();
int Window_GetWidth();
int Window_GetHeight();
int Window_GetVisibleRects();
void Window_SetMousePosition(int x, int y);
// The pointer's position relative to the main window; false (0, 0) without
// a display or window.
bool Window_QueryPointer(int* x, int* y);
// The pointer's position on the screen (root-window coordinates); false
// (0, 0) without a display or window.
bool Window_QueryPointerRoot(int* x, int* y);
// Moves the pointer to (x, y) of the default screen's root window, only
// while the window has the input focus.
void Window_WarpPointerRoot(int x, int y);
void Window_CreateBlankCursor();
void Window_FreeCursors();
void Window_SetCursor(int code);
int Window_GetCursor();
void Display_QueryMonitorSize();
void Window_SwapBuffers();

// Icon property data: width, height, then one 0xAARRGGBB value per pixel,
// each in a long.
void Window_BuildIconData(int width, int height, const uint8_t* rgba, unsigned long* out);

// The dialog window's events go to the modal dialog code once it hooks in.
struct DialogHooks {
    bool (*isActive)();
    void (*handleEvent)(void* xevent);
    void (*update)();
};
void Window_SetDialogHooks(const DialogHooks* hooks);
bool DialogBox_IsActive();
void DialogBox_Update();
// Hands an event of the dialog window (an XEvent*) to the dialog code.
void Window_DialogEvent(void* xevent);

// Event pump of the main loop: drains the X queue into the input and window
// state. onExpose runs a frame at once when an Expose with count 0 arrives.
// Answers false when the window-delete message arrived.
bool Window_PumpEvents(void (*onExpose)());
// The smaller pump used while the splash is shown or a modal dialog waits:
// keys and buttons are dropped. Answers false on the window-delete message.
bool Window_PumpModalEvents();

// Internals shared with the pump (opaque to everybody else).
void* Window_Display();
unsigned long Window_Handle();
unsigned long Window_DialogHandle();
unsigned long Window_DeleteAtom();
// Stores a size from ConfigureNotify; true when it differs from the last one.
bool Window_NoteConfiguredSize(int width, int height);
// The pump's start with a newly opened display: no key held yet, and the
// server asked for detectable auto-repeat (a setting of each connection).
void Window_StartKeyTracking();

// True once the screen's density has been measured (the display was opened).
bool Window_DisplayMeasured();
// The window's background colour: kept with the alpha byte forced to 0xFF.
void Window_SetColour(int32_t colour);
uint32_t Window_GetColour();
// Position then size, as one request of the scripts.
void Window_SetRectangle(int x, int y, int width, int height);

// What the window tells the graphics device about its GL context: `made`
// when the context has been made current (with the lookup of GL entry
// points), `released` before it goes. The runner installs the device's.
struct WindowContextHooks {
    void (*made)(void* (*getProcAddress)(const char* name)) = nullptr;
    void (*released)() = nullptr;
};
void Window_SetContextHooks(const WindowContextHooks& hooks);
