/*
 * Debugger hooks with no debugger behind them: the queries answer not paused, not connected, no
 * step request, breakpoints not suspended and a null string, Debug_EvalCondition returns 1.0 for
 * any condition, and every other hook does nothing.
 */
#include "engine/net/network.h"

#define STAND_IN

STAND_IN void Debug_OnGameRestart() {}
STAND_IN bool Debugger_IsPaused() { return false; }
STAND_IN void Debug_Tick() {}
STAND_IN bool Debug_IsConnected() { return false; }
STAND_IN void Debug_NotifyBreak() {}
STAND_IN void Debug_PauseLoop() {}
STAND_IN double Debug_EvalCondition(const uint8_t*, int32_t) { return 1.0; }
STAND_IN VMStepRequest* Debugger_StepRequest() { return nullptr; }
STAND_IN bool Debugger_BreakpointsSuspended() { return false; }
STAND_IN const char* Debugger_String(uint32_t) { return nullptr; }

STAND_IN void Debug_ClearBreakpoints() {}
STAND_IN void Debug_SetPaused(bool) {}
STAND_IN void Debug_SetConnected(bool) {}
STAND_IN void DebuggerDestroyIPSocket() {}
STAND_IN void ProcessDebugPacket(dvSocket*, IBuffer*, const uint8_t*, int32_t) {}
