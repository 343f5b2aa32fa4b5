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

// For long runs and benchmarks: a width x height device on a fresh recorder
// that keeps no calls, only its counters; RecordingDevice_StopCounting
// takes it down and has the recorder keep calls again.
inline void RecordingDevice_StartCounting(int width = 640, int height = 480) {
    Recorder().Reset();
    Recorder().recordCalls = false;
    Display_SetHost(nullptr);
    GR_D3D_Init(0, width, height, 0);
}

inline void RecordingDevice_StopCounting() {
    RecordingDevice_Stop();
    Recorder().recordCalls = true;
}
