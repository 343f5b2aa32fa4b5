/*
 * Keeps the installed DisplayHost, the screen size and the screen texture for the device layer.
 * Every query calls a host function pointer only when both the host and that pointer are set.
 * Otherwise it falls back to 0 for the monitor and pointer, or to the screen size for the window.
 * Screen_Create sets the screen size and replaces the screen texture. The vsync value is kept
 * here, so Display_GetVsync answers even without a host.
 */
#include "engine/gfx/display.h"

#include <cstdio>
#include <cstdlib>

#include "engine/foundation/console.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/gl/render_target.h"

namespace {

// Not owned: the host must stay alive while it is installed.
const DisplayHost* s_Host = nullptr;
// The screen size Screen_Create last set; the window queries fall back to it.
int s_ScreenWidth = 640;
int s_ScreenHeight = 480;
GLTexture* s_ScreenTexture = nullptr;
int32_t s_Vsync = 0;

// Where the host's pointer query (window or screen coordinates) puts the
// pointer; 0, 0 without a host, that query or an answer.
void HostPointer(bool (*DisplayHost::*query)(int32_t*, int32_t*), int32_t* x, int32_t* y) {
    *x = *y = 0;
    // Zeroing again after a failed query discards anything the host wrote before it answered
    // false.
    if (s_Host == nullptr || s_Host->*query == nullptr || !(s_Host->*query)(x, y)) *x = *y = 0;
}

}  // namespace

void Display_SetHost(const DisplayHost* host) { s_Host = host; }

// Without a host or monitorSize, w stays 0, and so does the result.
int32_t Display_GetWidth() {
    int32_t w = 0, h = 0;
    if (s_Host != nullptr && s_Host->monitorSize != nullptr) s_Host->monitorSize(&w, &h);
    return w;
}

int32_t Display_GetHeight() {
    int32_t w = 0, h = 0;
    if (s_Host != nullptr && s_Host->monitorSize != nullptr) s_Host->monitorSize(&w, &h);
    return h;
}

int32_t Display_WindowWidth() {
    int32_t w = 0, h = 0;
    if (s_Host != nullptr && s_Host->clientSize != nullptr) s_Host->clientSize(&w, &h);
    // A client width of 0 or less falls back to the screen width: 640 before the first
    // Screen_Create.
    return w > 0 ? w : s_ScreenWidth;
}

int32_t Display_WindowHeight() {
    int32_t w = 0, h = 0;
    if (s_Host != nullptr && s_Host->clientSize != nullptr) s_Host->clientSize(&w, &h);
    return h > 0 ? h : s_ScreenHeight;
}

int32_t Display_TargetWidth() { return Framebuffer_CurrentWidth(); }
int32_t Display_TargetHeight() { return Framebuffer_CurrentHeight(); }

int32_t Mouse_GetWindowX() {
    int32_t x = 0, y = 0;
    HostPointer(&DisplayHost::pointerPosition, &x, &y);
    return x;
}

int32_t Mouse_GetWindowY() {
    int32_t x = 0, y = 0;
    HostPointer(&DisplayHost::pointerPosition, &x, &y);
    return y;
}

int32_t Mouse_GetScreenX() {
    int32_t x = 0, y = 0;
    HostPointer(&DisplayHost::screenPointerPosition, &x, &y);
    return x;
}

int32_t Mouse_GetScreenY() {
    int32_t x = 0, y = 0;
    HostPointer(&DisplayHost::screenPointerPosition, &x, &y);
    return y;
}

void Mouse_Warp(int32_t x, int32_t y) {
    if (s_Host != nullptr && s_Host->warpPointer != nullptr) s_Host->warpPointer(x, y);
}

// Stored even without a host, so a later Display_GetVsync returns it.
void Display_SetVsync(int32_t vsync) {
    s_Vsync = vsync;
    if (s_Host != nullptr && s_Host->setSwapInterval != nullptr) s_Host->setSwapInterval(vsync);
}

int32_t Display_GetVsync() { return s_Vsync; }

void Display_RequestReset() {
    if (s_Host != nullptr && s_Host->requestReset != nullptr) s_Host->requestReset();
}

int Graphics_ScreenWidth() { return s_ScreenWidth; }
int Graphics_ScreenHeight() { return s_ScreenHeight; }

void Screen_Create(int32_t width, int32_t height) {
    if (s_Host != nullptr && s_Host->createBlankCursor != nullptr) s_Host->createBlankCursor();
    const bool fullscreen = s_Host != nullptr && s_Host->fullscreen != nullptr && s_Host->fullscreen();
    const int32_t displayWidth = Display_GetWidth();
    const int32_t displayHeight = Display_GetHeight();
    // For example, a 1024 x 768 request in fullscreen on a 1920 x 1080 monitor sets the screen to
    // 1920 x 1080. A monitor answering 0 keeps the request. The texture below is made with the
    // requested width and height.
    s_ScreenWidth = fullscreen && displayWidth > 0 ? displayWidth : width;
    s_ScreenHeight = fullscreen && displayHeight > 0 ? displayHeight : height;
    MainConsole->Output(
        "This is where it would have set them fullscreen= %d, they are %d,%d    displaywidth/h %d,%d\n",
        fullscreen ? 1 : 0, s_ScreenWidth, s_ScreenHeight, displayWidth, displayHeight);
    // The previous screen texture is freed before its replacement is made.
    Screen_Free();
    // Nothing draws into the screen texture until something binds it: its
    // GL side (a window-sized texture and framebuffer, which the driver
    // allocates and clears) waits for that.
    s_ScreenTexture =
        GLTexture_CreateBlank(width, height, kTextureCreateTarget | kTextureCreateOnFirstUse, kTextureFormatRGBA8);
    // A texture created with no size counts as failure and ends the process.
    if (s_ScreenTexture->width <= 0 || s_ScreenTexture->height <= 0) {
        char text[256];
        std::snprintf(text, sizeof text, "Unable to create a screen that is %d x %d - please ensure settings are correct",
                      width, height);
        MainConsole->Output("%s\n", text);
        std::exit(-1);
    }
}

void Screen_Free() {
    // The pointer is cleared afterwards, so a second Screen_Free or Screen_Create does not free
    // the same texture again.
    GLTexture::Free(s_ScreenTexture);
    s_ScreenTexture = nullptr;
}

// Without a host or its resetWindow hook, the reset counts as done.
bool GraphicsResetM() {
    if (s_Host == nullptr || s_Host->resetWindow == nullptr) return true;
    return s_Host->resetWindow();
}
