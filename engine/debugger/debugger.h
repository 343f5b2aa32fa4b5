// The remote debugger as the rest of the program meets it: installing it,
// its TCP server (an IDE connects to it: greeting and login of the engine
// handshake), the per-frame service, the pause loop, the "Debugger Thread"
// around modal dialogs and the UDP announcement to the IDE. Nothing in the
// engine creates the server: a host (or a test) calls DebugServer_Create
// and DbgServer. The wire is in debugger_wire.h, the commands in
// debugger_commands.h, the record writers in debugger_records.h.
#pragma once

#include <cstdint>

#include "engine/vm/vm_debug.h"

class dvServer;

// Wires the debugger into the areas below it: the interpreter's debugger
// hooks, the error reporter's pause, the runner's frame and lifecycle hook
// and the modal dialogs' hook. The executable's main calls it before
// Runner_Main (tests on the whole engine, in their environment).
void Debugger_Install();

void DebugServer_Create(bool requested);
bool DbgServer();
void DebugServer_Destroy();
int32_t Debug_GetPort();
void Debug_SetPort(int32_t port);
// The port the listening socket is bound to (the port asked for, or the
// one the system chose for port 0); -1 without a listening server.
int32_t Debug_ListeningPort();

// Serves the remote debugger once per frame.
void Debug_Tick();
// After a game restart (breakpoints back in place).
void Debug_AfterRestart();

// The debugger pause flag (Run_Frame skips the game step while it is set)
// and frame pacing.
bool Debugger_IsPaused();
void Debug_SetPaused(bool paused);
void Debug_SetPausedKeepProfiler(bool paused);
bool Debug_FramePacing();
void Debug_SetFramePacing(bool pacing);
bool Debug_QuitRequested();
bool Debug_RestartRequested();

// The remote debugger as the interpreter meets it: whether one is connected,
// a stop at a breakpoint or a step, the loop that serves it while the game
// is held, breakpoint conditions, the step it asked for, whether it
// suspended breakpoints, and its string table.
bool Debug_IsConnected();
void Debug_NotifyBreak();
void Debug_PauseLoop();
// True while the interpreter is held in the pause loop at a break.
bool Debug_InPauseLoop();
double Debug_EvalCondition(const uint8_t* condition, int32_t length);
VMStepRequest* Debugger_StepRequest();
bool Debugger_BreakpointsSuspended();
const char* Debugger_String(uint32_t index);

// Services of a given server once / platform messages, then one service.
void Debug_Poll(dvServer* server);
void Debug_PollWithMessages();
// The "Debugger Thread" that serves a connected debugger while a modal
// dialog holds the main thread.
void Debug_StartThread();
void Debug_StopThread();

// The UDP "KRS:Ping" announcement to the IDE.
void Debug_SetIDEAddress(const char* address, int32_t port);
void DebuggerCreateIPSocket();
void DebuggerDestroyIPSocket();
void PingIP();
int32_t Debug_PingSocket();

// Process-wide state back to its first state (the debugger's lifecycle).
void Debugger_Reset();
