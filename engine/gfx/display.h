// What the device layer knows of the display and the window: the monitor
// size, the window's client size, the screen (back-buffer) size and its
// texture. The X11 side lives in the platform, which installs a DisplayHost
// when the window is made; without one (unit tests) the monitor does not cap
// anything and the window is the screen.
#pragma once

#include <cstdint>

struct DisplayHost {
    // The first monitor's size (the screen's size when the server has no CRTC).
    void (*monitorSize)(int32_t* width, int32_t* height);
    // The window's client size.
    void (*clientSize)(int32_t* width, int32_t* height);
    bool (*fullscreen)();
    // The window's invisible cursor, made before each screen.
    void (*createBlankCursor)();
    // The window side of a display reset: applies a pending window size
    // (which makes the screen again) and the window placement. True when the
    // reset went through.
    bool (*resetWindow)();
    // The pointer's window-relative position; false without a window.
    bool (*pointerPosition)(int32_t* x, int32_t* y) = nullptr;
    // Moves the pointer to (x, y) of the root window, only while the window
    // has the input focus.
    void (*warpPointer)(int32_t x, int32_t y) = nullptr;
    // The swap interval (vertical sync).
    void (*setSwapInterval)(int32_t interval) = nullptr;
    // Asks for a display reset at the next frame.
    void (*requestReset)() = nullptr;
    // The pointer's position on the screen (root-window coordinates); false
    // without a window.
    bool (*screenPointerPosition)(int32_t* x, int32_t* y) = nullptr;
};

// Installs the host (null: none). The platform calls it when the window exists.
void Display_SetHost(const DisplayHost* host);

// The monitor size; 0 x 0 without a host.
int32_t Display_GetWidth();
int32_t Display_GetHeight();
// Fixed answers on this platform.
constexpr int32_t kDisplayColourDepth = 32;
constexpr int32_t kDisplayFrequency = 60;

// The window's client size (the screen size without a host).
int32_t Display_WindowWidth();
int32_t Display_WindowHeight();
// The size of the current render target (the window, or the framebuffer
// drawn into).
int32_t Display_TargetWidth();
int32_t Display_TargetHeight();

// The pointer: window-relative x and y (0 without a window), and moving it.
int32_t Mouse_GetWindowX();
int32_t Mouse_GetWindowY();
void Mouse_Warp(int32_t x, int32_t y);
// The pointer on the screen (root-window coordinates); 0 without a window.
int32_t Mouse_GetScreenX();
int32_t Mouse_GetScreenY();
// Keeps the vsync setting and hands it to the window's swap interval.
void Display_SetVsync(int32_t vsync);
int32_t Display_GetVsync();
// A display reset at the next frame (display_reset).
void Display_RequestReset();

// The screen (back-buffer) size: 640 x 480 until the first screen is made.
int Graphics_ScreenWidth();
int Graphics_ScreenHeight();

// Makes the screen of the requested size (the monitor size when fullscreen)
// with a new screen texture; ends the process with -1 when it cannot.
void Screen_Create(int32_t width, int32_t height);
void Screen_Free();
// The window side of a display reset, through the host; true without one.
bool GraphicsResetM();

// The window made its GL context current: loads the GL table through the
// context's entry-point lookup and installs the window as the display host.
// The runner hands these two to the window (Window_SetContextHooks).
void Graphics_OnContextMade(void* (*getProcAddress)(const char* name));
// The context is about to go: no host, no GL table.
void Graphics_OnContextReleased();
