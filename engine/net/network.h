// Sockets, HTTP and the remote debugger as start-up, the frame and shut-down
// see them.
#pragma once

#include <cstdint>

#include "engine/vm/vm_debug.h"

// Destroys every socket and server of the 64 slots.
void Network_Shutdown();
void Http_Shutdown();
void Network_RegisterBuiltins();

// Drives the HTTP transfers (asynchronous sweep), serves the sockets (game
// step, after Begin Step) and tells the debugger that the game restarts.
void Http_Poll();
void Network_Service();
void Debug_OnGameRestart();

// Runs Other event 68 (networking) on every instance that has it, while
// async_load names the network event's map; through the instance's own
// event (honouring the room-change filter) or, for data events, through
// PerformEvent with the instance's object. The runner installs it; without
// one, network events run nothing.
using NetworkEventRunner = void (*)(bool throughInstanceFilter);
void Network_SetEventRunner(NetworkEventRunner runner);

// True while the remote debugger holds the game paused.
bool Debugger_IsPaused();

// Serves the remote debugger once per frame.
void Debug_Tick();

// The remote debugger as the interpreter meets it: whether one is connected,
// a stop at a breakpoint or a step, the loop that serves it while the game
// is held, breakpoint conditions, the step it asked for, whether it
// suspended breakpoints, and its string table.
bool Debug_IsConnected();
void Debug_NotifyBreak();
void Debug_PauseLoop();
double Debug_EvalCondition(const uint8_t* condition, int32_t length);
VMStepRequest* Debugger_StepRequest();
bool Debugger_BreakpointsSuspended();
const char* Debugger_String(uint32_t index);

// The remote debugger as its TCP server meets it: a debugger connection
// logs in or leaves, and each of its packets is handed over with the
// connection's reply buffer.
class dvSocket;
class IBuffer;
void Debug_ClearBreakpoints();
void Debug_SetPaused(bool paused);
void Debug_SetConnected(bool connected);
void DebuggerDestroyIPSocket();
void ProcessDebugPacket(dvSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length);
