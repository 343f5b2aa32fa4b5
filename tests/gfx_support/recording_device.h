// Brings the graphics device up on the recording GL table, and down again.
#pragma once

#include "engine/gfx/display.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/graphics_core.h"
#include "tests/gfx_support/recording_gl.h"

// A device of width x height on a fresh recorder, its start-up calls forgotten.
inline void RecordingDevice_Start(int width = 640, int height = 480) {
    Recorder().Reset();
    Display_SetHost(nullptr);
    GR_D3D_Init(0, width, height, 0);
    Recorder().ClearCalls();
}

inline void RecordingDevice_Stop() {
    Graphics_Shutdown();
    GL_ClearFunctions();
}
