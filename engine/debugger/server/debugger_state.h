// The debugger's process-wide state, shared by its transport, commands and
// serialisers (one record, kept by the transport and reset through the
// debugger's lifecycle), and its server.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

#include "engine/vm/vm_debug.h"

class Thread;
class dvServer;
class CCode;
struct DVObjectBase;

constexpr int32_t kDebugFpsSamples = 128;
constexpr int32_t kDebugBreakpointSlots = 256;

struct DebugBreakpoint {
    uint64_t address = 0;  // 0: free
    int32_t vmSlot = -1;   // the interpreter's slot patched for it
};

struct DebuggerState {
    int32_t port = 6502;
    bool connected = false;
    bool paused = false;  // the debugger pause flag: Run_Frame skips the game step
    bool framePacing = true;
    VMStepRequest step;
    CCode* breakCode = nullptr;
    bool quitRequested = false;
    bool restartRequested = false;
    bool breakpointsReceived = false;
    bool waitForDebugger = false;
    bool inPauseLoop = false;
    bool breakPending = false;
    int64_t heartbeat = 0;
    int32_t pingSocket = -1;
    bool pingOpen = false;
    int64_t lastPing = 0;
    std::string ideAddress;
    int32_t idePort = 0;
    Thread* thread = nullptr;

    float fpsSamples[kDebugFpsSamples] = {};
    int32_t fpsCount = 0;
    float fpsSum = 0.0f;
    int32_t fpsSumCount = 0;

    DebugBreakpoint breakpoints[kDebugBreakpointSlots];

    // Watch evaluation.
    std::vector<std::string> watchStrings;
    DVObjectBase* watchInstance = nullptr;

    // Global names sent since the last structure upload (null table: none yet).
    std::vector<uint8_t> sentNames;
    bool sentNamesExist = false;

    std::unordered_set<uint64_t> reported;
};
// The record itself (the debugger's own files only).
DebuggerState& Debugger_State();

struct DebugServer {
    dvServer* server = nullptr;
    bool enabled = false;
    bool requested = false;
};
// True while the debug server exists (between its start and its kill).
bool Debug_ServerExists();
// Bytes the server has received and not yet handled (0 without a server).
uint64_t Debug_ServerPendingBytes();
