// The real device for pixel tests under a private Xvfb: a window with the
// device started on it (the device-level switches such tests use:
// tests/gfx_support/gl_entries.h).
#pragma once

#include <gtest/gtest.h>

#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/platform/window.h"
#include "tests/gfx_support/gl_entries.h"

namespace pixel_test {

// Opens a w x h window titled `title` (its GL entry points loaded) and
// starts the device on it. Call it through ASSERT_NO_FATAL_FAILURE.
inline void OpenDeviceWindow(const char* title, int w, int h) {
    Window_Configure(WindowConfig{0, title, nullptr, true, false, nullptr});
    CreateDesktopWindow(w, h);
    ASSERT_TRUE(Window_Exists());
    ASSERT_TRUE(GL_HasFunctions());
    ASSERT_TRUE(GR_D3D_Init(Window_Handle(), w, h, 0));
}

// OpenDeviceWindow, then the view set to the window's pixels, textures
// unfiltered, alpha full. Call it through ASSERT_NO_FATAL_FAILURE.
inline void StartDevice(const char* title, int w, int h) {
    ASSERT_NO_FATAL_FAILURE(OpenDeviceWindow(title, w, h));
    Graphics_SetViewArea(0.0f, 0.0f, w, h, 0.0f);
    Graphics_SetVisibleBounds(0, 0, w, h, 0);
    Graphics_SetTextureInterpolation(false);
    Draw_SetAlpha(1.0f);
}

inline void StopDevice() {
    Batch_Reset();
    Graphics_Shutdown();
    Window_Destroy();
}

}  // namespace pixel_test
