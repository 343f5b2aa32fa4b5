// What the graphics device asks of the X11 window (its host): the monitor and client
// sizes, the fullscreen state, the invisible cursor and the window side of a
// display reset.
#include "engine/gfx/display.h"

#include "engine/foundation/console.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/platform/window.h"

namespace {

void MonitorSize(int32_t* width, int32_t* height) {
    const WindowSize size = Window_DisplaySize();
    *width = size.width;
    *height = size.height;
}

void ClientSize(int32_t* width, int32_t* height) {
    const WindowSize size = Window_ClientSize();
    *width = size.width;
    *height = size.height;
}

bool Fullscreen() { return Window_GetFullscreen(); }

// A pending size (both parts set) becomes the window, client and last-set
// sizes and the screen is made again with it; the placement is re-applied.
bool ResetWindow() {
    const WindowSize pending = Window_PendingSize(), window = Window_Size(), client = Window_ClientSize();
    MainConsole->Output(
        "GraphicsResetM called with g_NewWindowWidth=%d g_NewWindowHeight=%d g_WindowWidth=%d g_WindowHeight=%d "
        "g_ClientWidth=%d g_ClientHeight=%d\n",
        pending.width, pending.height, window.width, window.height, client.width, client.height);
    if (Window_ApplyPendingSize()) Screen_Create(pending.width, pending.height);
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
void RequestReset() { Window_RequestDisplayReset(); }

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
