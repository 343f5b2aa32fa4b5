// What the graphics device asks of the X11 window (its host): the monitor and client
// sizes, the fullscreen state, the invisible cursor and the window side of a
// display reset.
#include "engine/gfx/display.h"

#include "engine/foundation/console.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/platform/window.h"

namespace {

void MonitorSize(int32_t* width, int32_t* height) {
    *width = g_DisplayWidth;
    *height = g_DisplayHeight;
}

void ClientSize(int32_t* width, int32_t* height) {
    *width = g_ClientWidth;
    *height = g_ClientHeight;
}

bool Fullscreen() { return g_IsFullscreen != 0; }

// A pending size (both parts set) becomes the window, client and last-set
// sizes and the screen is made again with it; the placement is re-applied.
bool ResetWindow() {
    MainConsole->Output(
        "GraphicsResetM called with g_NewWindowWidth=%d g_NewWindowHeight=%d g_WindowWidth=%d g_WindowHeight=%d "
        "g_ClientWidth=%d g_ClientHeight=%d\n",
        g_NewWindowWidth, g_NewWindowHeight, g_WindowWidth, g_WindowHeight, g_ClientWidth, g_ClientHeight);
    if (g_NewWindowWidth != -1 && g_NewWindowHeight != -1) {
        g_WindowWidth = g_ClientWidth = g_LastSetWindowWidth = g_NewWindowWidth;
        g_WindowHeight = g_ClientHeight = g_LastSetWindowHeight = g_NewWindowHeight;
        g_NewWindowWidth = g_NewWindowHeight = -1;
        Screen_Create(g_WindowWidth, g_WindowHeight);
    }
    Window_ReapplyPlacement();
    return true;
}

// A window pointer query (window or root coordinates) in the host's types.
template <bool (*Query)(int*, int*)>
bool PointerPosition(int32_t* x, int32_t* y) {
    int px = 0, py = 0;
    const bool ok = Query(&px, &py);
    *x = px;
    *y = py;
    return ok;
}

void WarpPointer(int32_t x, int32_t y) { Window_WarpPointerRoot(x, y); }
void SwapInterval(int32_t interval) { Window_SetSwapInterval(interval); }
void RequestReset() { g_DisplayResetCountdown = 1; }

const DisplayHost kHost{MonitorSize,
                        ClientSize,
                        Fullscreen,
                        Window_CreateBlankCursor,
                        ResetWindow,
                        PointerPosition<Window_QueryPointer>,
                        WarpPointer,
                        SwapInterval,
                        RequestReset,
                        PointerPosition<Window_QueryPointerRoot>};

}  // namespace

void Graphics_OnContextMade(void* (*getProcAddress)(const char* name)) {
    // The device layer reaches GL only through the table loaded here.
    GL_LoadFunctions(getProcAddress);
    Display_SetHost(&kHost);
}

void Graphics_OnContextReleased() {
    Display_SetHost(nullptr);
    GL_ClearFunctions();
}
