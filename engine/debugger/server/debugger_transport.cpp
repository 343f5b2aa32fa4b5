// The debugger's transport: the server, the connection bookkeeping, the
// per-frame service, the pause loop, the debugger thread around modal
// dialogs and the UDP announcement to the IDE.
#include <cstring>
#include <string>

#include "engine/data/byte_buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/game_header.h"
#include "engine/foundation/thread.h"
#include "engine/foundation/timing.h"
#include "engine/net/debug_output.h"
#include "engine/debugger/debugger.h"
#include "engine/debugger/server/debugger_commands.h"
#include "engine/debugger/server/debugger_records.h"
#include "engine/debugger/server/debugger_state.h"
#include "engine/debugger/server/debugger_wire.h"
#include "engine/net/network_table.h"
#include "engine/net/profiler.h"
#include "engine/net/socket.h"
#include "engine/net/socket_server.h"
#include "engine/runner/main_loop.h"
#include "engine/vm/vm_debug.h"

namespace {

// Null while no server exists. Every accessor in this file checks it before use, and
// DebugServer_Destroy nulls it again.
DebugServer* g_DebugServer = nullptr;
DebuggerState g_DebuggerState;

// Shared by the pause loop, the per-frame tick and the debugger thread. It polls only when both
// the wrapper and its server exist.
void ServiceServer() {
    if (g_DebugServer && g_DebugServer->server) g_DebugServer->server->Poll();
}

// What the server's debugger connections report.
void DebugLink(DebugLinkEvent event, dvSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length) {
    switch (event) {
        case DebugLinkEvent::LoggedIn:
            // Once the IDE has logged in, the UDP announcement socket is closed.
            DebuggerDestroyIPSocket();
            Debug_SetConnected(true);
            break;
        case DebugLinkEvent::Left:
            // Breakpoints are cleared and the game unpaused before the disconnect, so a departing
            // debugger cannot leave the game held.
            Debug_ClearBreakpoints();
            Debug_SetPaused(false);
            Debug_SetConnected(false);
            break;
        case DebugLinkEvent::Packet:
            ProcessDebugPacket(connection, reply, data, length);
            break;
    }
}

// The stop flag is read under the thread's term mutex after each poll, so one more poll runs after
// Stop is requested. Rounds are separated by Thread_Sleep(16).
void DebugThreadMain(Thread* thread) {
    for (;;) {
        ServiceServer();
        bool stop;
        {
            MutexGuard lock(thread->TermMutex());
            stop = thread->StopRequested();
        }
        if (stop) return;
        Thread_Sleep(16);
    }
}

}  // namespace

void DebugServer_Create(bool requested) {
    // Calling it again is a no-op. It only builds the server; DbgServer starts the listening.
    if (g_DebugServer) return;
    g_DebugServer = new DebugServer;
    g_DebugServer->server = new dvServer(false);
    g_DebugServer->server->debugLink = DebugLink;
    g_DebugServer->enabled = true;
    g_DebugServer->requested = requested;
}

bool DbgServer() {
    if (!g_DebugServer || !g_DebugServer->enabled) return false;
    DebuggerState& s = g_DebuggerState;
    // Tries up to five ports. The first attempt uses the stored port, and each retry increments
    // it, so on success s.port holds the port in use. Example: if 6502 fails and 6503 succeeds,
    // port stays 6503. Start returning 0 counts as success.
    for (int32_t attempt = 0; attempt < 5; ++attempt) {
        if (attempt > 0) ++s.port;
        MainConsole->Output("Creating Debugger server port:%d\n", s.port);
        if (g_DebugServer->server->Start(0, s.port, 1, true) == 0) {
            MainConsole->Output("[DbgServer]%d\n", Debug_ListeningPort());
            return true;
        }
    }
    return false;
}

void DebugServer_Destroy() {
    if (!g_DebugServer) return;
    if (g_DebugServer->server) {
        // The server is shut down before Network_DeleteServer releases it. The wrapper is then
        // freed and the pointer nulled, so Debug_ServerExists reports false.
        g_DebugServer->server->Destroy();
        Network_DeleteServer(g_DebugServer->server);
    }
    delete g_DebugServer;
    g_DebugServer = nullptr;
}

DebuggerState& Debugger_State() { return g_DebuggerState; }

bool Debug_ServerExists() { return g_DebugServer != nullptr; }

uint64_t Debug_ServerPendingBytes() {
    if (!g_DebugServer || !g_DebugServer->server) return 0;
    return static_cast<uint64_t>(g_DebugServer->server->receiveSize);
}

int32_t Debug_GetPort() { return g_DebuggerState.port; }
void Debug_SetPort(int32_t port) { g_DebuggerState.port = port; }

int32_t Debug_ListeningPort() {
    // Returns -1 unless a server with a listener exists.
    if (!g_DebugServer || !g_DebugServer->server || !g_DebugServer->server->listener) return -1;
    return g_DebugServer->server->listener->port;
}

bool Debugger_IsPaused() { return g_DebuggerState.paused; }
bool Debug_FramePacing() { return g_DebuggerState.framePacing; }
void Debug_SetFramePacing(bool pacing) { g_DebuggerState.framePacing = pacing; }
bool Debug_QuitRequested() { return g_DebuggerState.quitRequested; }
bool Debug_RestartRequested() { return g_DebuggerState.restartRequested; }
bool Debug_IsConnected() { return g_DebuggerState.connected; }
bool Debug_InPauseLoop() { return g_DebuggerState.inPauseLoop; }
// Breakpoints count as suspended for as long as a restart is pending; Debug_AfterRestart lifts
// this.
bool Debugger_BreakpointsSuspended() { return g_DebuggerState.restartRequested; }
VMStepRequest* Debugger_StepRequest() { return &g_DebuggerState.step; }

void Debug_SetConnected(bool connected) {
    g_DebuggerState.connected = connected;
    if (connected) {
        MainConsole->Output("Debugger connected\n");
    } else {
        MainConsole->Output("Debugger disconnected\n");
        // On disconnect, frame pacing is restored, the profiler is switched off and the reported
        // set is emptied.
        g_DebuggerState.framePacing = true;
        g_Profiler.SetActive(false);
        Debug_ForgetReported();
    }
}

void Debug_SetPausedKeepProfiler(bool paused) {
    DebuggerState& s = g_DebuggerState;
    s.paused = paused;
    // Every pause change drops any step target: line, source text, break code and depth.
    s.step.line = -1;
    s.step.sourceText = nullptr;
    s.breakCode = nullptr;
    s.step.depth = 0;
}

void Debug_SetPaused(bool paused) {
    g_Profiler.SetPaused(paused);
    Debug_SetPausedKeepProfiler(paused);
}

// The interpreter tells of a stop; the pause loop that follows serves the
// debugger.
void Debug_NotifyBreak() { g_DebuggerState.breakPending = false; }

// Keeps servicing the server and refreshing heartbeat until one of four things happens: a step
// mode of 0 or more is set, the game is unpaused, the main loop asks to stop, or the server or
// connection is gone, which also unpauses.
void Debug_PauseLoop() {
    DebuggerState& s = g_DebuggerState;
    s.breakPending = false;
    s.paused = true;
    s.inPauseLoop = true;
    for (;;) {
        s.heartbeat = Timing_Time();
        ServiceServer();
        if (s.step.mode >= 0) break;
        if (!s.paused) break;
        if (MainLoop_StopRequested()) break;
        // Mended: a server destroyed or a debugger gone while the game is
        // held would leave this loop spinning for ever.
        if (!g_DebugServer || !s.connected) {
            s.paused = false;
            break;
        }
    }
    s.inPauseLoop = false;
}

void Debug_Poll(dvServer* server) {
    if (server) server->Poll();
}

void Debug_PollWithMessages() {
    if (g_DebugServer && g_DebugServer->enabled) ServiceServer();
}

void Debug_Tick() {
    if (!g_DebugServer) return;
    DebuggerState& s = g_DebuggerState;
    s.heartbeat = Timing_Time();
    // The VM's breakpoints are taken out while packets are handled and put back afterwards. Any
    // breakpoint change made by a command is therefore applied on reinsertion.
    VM_RemoveBreakpoints();
    ServiceServer();
    VM_InsertBreakpoints();
    // Checked again after the poll, so a server removed meanwhile ends the tick.
    if (!g_DebugServer) return;

    if (s.waitForDebugger && !s.paused) {
        s.waitForDebugger = false;
        s.paused = false;
    }

    const int64_t now = Timing_Time();
    // The IDE is announced again once more than 500000 Timing_Time units have passed since the
    // last ping.
    if (s.pingOpen && now - s.lastPing > 500000) PingIP();

    // FPS is sampled only while running. Format 2 keeps the first 128 samples and drops the rest
    // while fpsCount stays at the limit. Format 1 keeps a running sum and count, so the mean is
    // fpsSum / fpsSumCount.
    if (!s.paused) {
        const float fps = static_cast<float>(Debug_FpsReal());
        if (Header_State().format2) {
            if (s.fpsCount < kDebugFpsSamples) s.fpsSamples[s.fpsCount++] = fps;
        } else {
            s.fpsSum += fps;
            ++s.fpsSumCount;
        }
    }

    // A quit request takes effect only once no debugger is connected; the server is then destroyed
    // at the end of the tick.
    if (!s.connected && s.quitRequested) {
        MainConsole->Output("Killing debug server\n");
        s.quitRequested = false;
        DebugServer_Destroy();
    }
}

void Debug_StartThread() {
    // The profiler is paused even when the thread is already running.
    g_Profiler.SetPaused(true);
    DebuggerState& s = g_DebuggerState;
    if (s.thread) return;
    s.breakPending = false;
    s.thread = new Thread;
    s.thread->Start(DebugThreadMain, nullptr, "Debugger Thread", 0);
}

void Debug_StopThread() {
    // The profiler is unpaused even when no thread exists.
    g_Profiler.SetPaused(false);
    DebuggerState& s = g_DebuggerState;
    if (!s.thread) return;
    s.thread->Stop();
    delete s.thread;
    s.thread = nullptr;
}

void Debug_AfterRestart() {
    // Breakpoints are put back only for a restart the debugger asked for, and only while the
    // server exists.
    if (g_DebugServer && g_DebuggerState.restartRequested) {
        g_DebuggerState.restartRequested = false;
        VM_InsertBreakpoints();
    }
}

void Debug_Send(dvSocket* connection, const uint8_t* bytes, int32_t length) {
    // Null connections, null data and non-positive lengths are dropped silently.
    if (connection && bytes && length > 0) connection->Send(bytes, length);
}

Buffer_Standard* Debug_GetReplyBuffer(dvSocket* connection) { return connection ? connection->debugBuffer : nullptr; }
int32_t Debug_BufferSize(const Buffer_Standard& buffer) { return buffer.size; }
int32_t Debug_Identity(int32_t value) { return value; }

void Debug_SetIDEAddress(const char* address, int32_t port) {
    g_DebuggerState.ideAddress = address ? address : "";
    g_DebuggerState.idePort = port;
}

int32_t Debug_PingSocket() { return g_DebuggerState.pingSocket; }

void DebuggerCreateIPSocket() {
    DebuggerState& s = g_DebuggerState;
    // Does nothing without an IDE address. If slot allocation fails, pingSocket becomes -1 and
    // pingOpen false.
    if (s.ideAddress.empty()) return;
    MainConsole->Output("DebuggerCreateIPSocket\n");
    const int32_t slot = Network_AllocSlot();
    if (slot >= 0) {
        dvSocket* socket = new dvSocket(SocketKind::Udp);
        socket->id = slot;
        dvSocket_GiveReceiveBuffer(socket, 65536);
        socket->CreateSocket();
        Network_SetSlotSocket(slot, socket, false);
    }
    s.pingSocket = slot;
    s.pingOpen = slot >= 0;
}

void DebuggerDestroyIPSocket() {
    DebuggerState& s = g_DebuggerState;
    // With no socket open, this only clears pingOpen.
    if (s.pingSocket >= 0) {
        MainConsole->Output("DebuggerDestroyIPSocket %d\n", s.pingSocket);
        Network_DestroySlot(s.pingSocket);
        s.pingSocket = -1;
    }
    s.pingOpen = false;
}

void PingIP() {
    DebuggerState& s = g_DebuggerState;
    // lastPing is updated before the send, so a missing socket still waits the full interval
    // before the next try. The send result is only logged.
    s.lastPing = Timing_Time();
    MainConsole->Output("PingIP %s Port:%d\n", s.ideAddress.c_str(), s.idePort);
    const int32_t id = s.pingSocket;
    dvSocket* socket = Network_SlotSocket(id);
    if (socket == nullptr) return;
    static const uint8_t kPing[8] = {'K', 'R', 'S', ':', 'P', 'i', 'n', 'g'};
    const int32_t sent = socket->SendToPacket(s.ideAddress.c_str(), s.idePort, kPing, 8, true);
    MainConsole->Output("---sent= %d\n", sent);
}
