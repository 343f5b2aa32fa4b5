// The X11 display connection, the game's main window with its GLX context,
// the hidden dialog window, and the window metrics the rest of the runner
// reads. Everything here runs on the main thread. Every operation except
// CreateDesktopWindow does nothing (and answers 0) while there is no display
// or no main window.
#pragma once

#include <cstdint>

// Window metrics (all 0 until the window exists and after it is destroyed).
extern int32_t g_RealDeviceWidth, g_RealDeviceHeight;
extern int32_t g_DeviceWidth, g_DeviceHeight;
extern int32_t g_ClientWidth, g_ClientHeight;
extern int32_t g_WindowWidth, g_WindowHeight;
extern int32_t g_NewWindowWidth, g_NewWindowHeight;  // -1 when no size is pending
extern int32_t g_LastSetWindowWidth, g_LastSetWindowHeight;
extern int32_t g_DisplayWidth, g_DisplayHeight;
extern float g_DisplayDpiX, g_DisplayDpiY;
extern int32_t g_AppSurfaceX, g_AppSurfaceY, g_AppSurfaceWidth, g_AppSurfaceHeight;
extern uint8_t g_IsFullscreen;
extern uint8_t g_FullscreenChanged;
extern uint8_t g_WindowHasFocus;
extern uint8_t g_WindowFocusLost;  // another window took the input focus
extern int32_t g_IsDoubleBuffered;
// Frames until the display reset runs (the frame where it reaches 1); 0 idle.
extern int32_t g_DisplayResetCountdown;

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
extern WindowConfig g_WindowConfig;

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
