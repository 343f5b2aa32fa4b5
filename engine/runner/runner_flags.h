// Process-wide runner flags.
#pragma once

#include <cstdint>

struct RunnerFlags {
    uint8_t restartRequested;  // run another pass of the restart loop
    uint8_t passMarker;        // cleared at the end of every pass
    uint8_t windowForgotten;   // set when the finalisers forget the window handle
    uint8_t multiVertexBuffers;  // cleared by "-multivb"
    int32_t sleepMargin = 10;  // milliseconds ("-sleepmargin", the option chunk, display_set_sleep_margin)
    uint8_t releaseMode;       // written by krl_release_mode
};

extern RunnerFlags g_RunnerFlags;
