/*
 * Holds the single run state and puts it back to its start values.
 */
#include "engine/runner/run_state.h"

RunState g_RunState = {false, false, ROOM_NONE, true, 0};

void Run_InitState() { g_RunState = RunState{false, false, ROOM_NONE, true, 0}; }
