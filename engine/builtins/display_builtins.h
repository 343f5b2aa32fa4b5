// The display_* builtins and the display settings they hold: the monitor
// queries, the mode requests this platform accepts without changing
// anything but a display reset, vertical sync, the pointer on the screen,
// the draw-event flag, the timing method, the sleep margin and the
// anti-aliasing of vector sprites.
#pragma once

#include <cstdint>

// Registers the display builtins in their fixed order.
void InitDisplayFunctions();

// Where the sleep margin lives: the runner binds its flags when it starts.
// Until then (and after a null) the builtins keep a margin of their own (10).
// The draw-event flag is the run state's (engine/services/run_state.h).
void DisplayBuiltins_BindSleepMargin(int32_t* sleepMargin);

// The timing method (0 or 1; 1 at start).
int32_t Display_GetTimingMethod();
// The timing method back to 1.
void DisplayBuiltins_Reset();
