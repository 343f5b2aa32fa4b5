// The remote debugger: a TCP server an IDE connects to (greeting and login
// of the engine handshake), requests {0xBE11C0DE, 44, total length, command}
// and replies {0xBE11C0DE, length, command, body}, all little-endian; the
// commands that pause, resume, step, restart and inspect the game; the
// record writers the replies are built from; and the game-structure upload.
// Nothing in the runner creates the server: a host (or a test) calls
// DebugServer_Create and DbgServer.
#pragma once

#include <cstdint>
#include <string>

#include "engine/net/network.h"

class dvServer;
class dvSocket;
class Buffer_Standard;
struct ScriptValue;
struct DVObjectBase;
struct RefArray;

constexpr uint32_t kDebugReplyMagic = 0xBE11C0DEu;
constexpr int32_t kDebugRequestHeaderSize = 16;
constexpr int32_t kDebugReplyBufferSize = 131072;
constexpr int32_t kDebugDefaultPort = 6502;

// ---------------------------------------------------------------------------
// Wire writing and reading

// Little-endian writes at the reply buffer's position.
void Dbg_U8(Buffer_Standard* b, uint32_t v);
void Dbg_U16(Buffer_Standard* b, uint32_t v);
void Dbg_U32(Buffer_Standard* b, uint32_t v);
void Dbg_S32(Buffer_Standard* b, int32_t v);
void Dbg_F32(Buffer_Standard* b, float v);
void Dbg_F64(Buffer_Standard* b, double v);
void Dbg_U64(Buffer_Standard* b, uint64_t v);
void Dbg_Bytes(Buffer_Standard* b, const void* bytes, int32_t n);
// Writes a u32 at an earlier offset and returns to the position.
void Dbg_PatchU32(Buffer_Standard* b, int32_t offset, uint32_t v);

// A request body as received. Every read is checked against the bytes that
// arrived: a read past the end gives 0 (or an empty text) and clears ok.
struct DebugReader {
    const uint8_t* data = nullptr;
    int32_t length = 0;
    int32_t pos = 0;
    bool ok = true;

    DebugReader(const uint8_t* d, int32_t n) : data(d), length(n < 0 ? 0 : n) {}
    int32_t Left() const { return length - pos; }
    bool Take(void* out, int32_t n);
    uint32_t U32();
    int32_t S32() { return static_cast<int32_t>(U32()); }
    uint64_t U64();
    double F64();
    // A length-prefixed string: u32 count (the zero included), count bytes.
    // False (text empty) when the count runs past the bytes that arrived.
    bool String(std::string* text);
    // n raw bytes (pointer into the request), or null when they did not arrive.
    const uint8_t* Raw(int32_t n);
};

// ---------------------------------------------------------------------------
// Transport and connection

struct DebugServer {
    dvServer* server = nullptr;
    bool enabled = false;
    bool requested = false;
};
extern DebugServer* g_DebugServer;

void DebugServer_Create(bool requested);
bool DbgServer();
void DebugServer_Destroy();
int32_t Debug_GetPort();
void Debug_SetPort(int32_t port);
// The port the listening socket is bound to (the port asked for, or the
// one the system chose for port 0); -1 without a listening server.
int32_t Debug_ListeningPort();

// The main loop's debugger pause flag and frame pacing.
void Debug_SetPausedKeepProfiler(bool paused);
bool Debug_FramePacing();
void Debug_SetFramePacing(bool pacing);
bool Debug_QuitRequested();
bool Debug_RestartRequested();

// Services of a given server once / platform messages, then one service.
void Debug_Poll(dvServer* server);
void Debug_PollWithMessages();
void Debug_StartThread();
void Debug_StopThread();
void Debug_AfterRestart();
void Debug_StartupHook();
void Debug_Send(dvSocket* connection, const uint8_t* bytes, int32_t length);
Buffer_Standard* Debug_GetReplyBuffer(dvSocket* connection);
int32_t Debug_BufferSize(const Buffer_Standard& buffer);
int32_t Debug_Identity(int32_t value);
// True while the interpreter is held in the pause loop at a break.
bool Debug_InPauseLoop();

// The UDP "KRS:Ping" announcement to the IDE.
void Debug_SetIDEAddress(const char* address, int32_t port);
void DebuggerCreateIPSocket();
void PingIP();
int32_t Debug_PingSocket();

// ---------------------------------------------------------------------------
// What the debugger needs of areas above this one; the runner installs it.
// A missing entry answers the absent form of its record.

struct DebugHost {
    double (*fpsReal)() = nullptr;
    int32_t (*fps)() = nullptr;
    void (*gameRestart)() = nullptr;
    bool (*stopRequested)() = nullptr;
    // Start the first room (after a start-up wait for the debugger).
    void (*startFirstRoom)() = nullptr;
    // The instance record of a live instance (false when none has the id).
    bool (*writeInstance)(Buffer_Standard* reply, int32_t id) = nullptr;
    // The instance record of an object known to be an instance; its id or -1.
    int32_t (*instanceId)(DVObjectBase* object) = nullptr;
    bool (*writeInstanceObject)(Buffer_Standard* reply, DVObjectBase* object) = nullptr;
    // u32 count and {id, object_index} per active instance.
    void (*writeInstanceList)(Buffer_Standard* reply) = nullptr;
    // The OBJ_, CCOD and TMLN sections (count first).
    void (*writeObjectSection)(Buffer_Standard* reply) = nullptr;
    void (*writeRoomSection)(Buffer_Standard* reply) = nullptr;
    void (*writeTimelineSection)(Buffer_Standard* reply) = nullptr;
    // The render-state block body (after u32 38) and the surface list.
    void (*writeRenderState)(Buffer_Standard* reply) = nullptr;
    void (*writeSurfaceList)(Buffer_Standard* reply) = nullptr;
    // One surface item of command 18.
    void (*writeSurface)(Buffer_Standard* reply, int32_t id, bool texturePage) = nullptr;
    // Format 1 only: u64 the address of the string-offset table, u32 the
    // string count and every string's text ("<null>" for none).
    void (*writeStringTable)(Buffer_Standard* reply) = nullptr;
    // The ".dvdebug" side file as loaded (null when none).
    const uint8_t* (*sideFile)(int32_t* length) = nullptr;
};
void Debug_SetHost(const DebugHost& host);
const DebugHost& Debug_GetHost();

// ---------------------------------------------------------------------------
// Commands

void Debug_ReplyBuilder(int32_t command, dvSocket* connection, const uint8_t* data, int32_t length);
void Debug_ReadCommand(int32_t command, Buffer_Standard* reply, DebugReader& request);
// Breakpoints by code address (the address of a bytecode word); true when set.
bool Breakpoint_Add(uint64_t address, int32_t conditionLength, const uint8_t* condition);
void Breakpoint_Remove(uint64_t address);
bool Breakpoint_Set(uint64_t address, bool enable, int32_t length, const uint8_t* condition);
int32_t Debug_BreakpointCount();
void Debug_SetBreakpoints(const uint8_t* data, int32_t length);
// Links and runs a watch expression (the layout of one watch without its id).
void Debug_EvaluateCondition(const uint8_t* condition, int32_t length, ScriptValue* result);
void Debug_SetStep(int32_t mode);
void Debug_RequestRestart();
void Debug_RequestQuit();
void Debug_ReplyUnsupported(dvSocket* connection, Buffer_Standard* reply);
void Debug_MemoryFigures(uint64_t* inUse, uint64_t* freeBytes);

// ---------------------------------------------------------------------------
// Serialisation

void Debug_WriteValue(Buffer_Standard* reply, const ScriptValue* value);
void Debug_WriteInstanceVariables(Buffer_Standard* reply, DVObjectBase* owner, bool enabled, int32_t base);
void Debug_WriteLocals(Buffer_Standard* reply, DVObjectBase* locals, bool enabled);
void Debug_WriteGlobals(Buffer_Standard* reply, bool enabled);
void Debug_WriteObjectProperties(Buffer_Standard* reply, DVObjectBase* object, bool enabled);
void Debug_WriteDsCounts(Buffer_Standard* reply);
void Debug_WriteInstanceList(Buffer_Standard* reply, bool enabled);
void Debug_RunningState(Buffer_Standard* reply, int32_t flags);
void Debug_WriteBreakState(Buffer_Standard* reply, int32_t flags);
void Debug_WriteCallStack(Buffer_Standard* reply, bool enabled);
void Debug_WriteRenderState(Buffer_Standard* reply, bool enabled);
void Debug_WriteSurfaceList(Buffer_Standard* reply, bool enabled);
// Count rule of the data-structure writers.
int32_t Debug_DsCount(int32_t size, int32_t start);
void Debug_CountClamp(Buffer_Standard* reply, int32_t size, int32_t start);
std::string Debug_StackTail();
void Debug_WriteDsList(Buffer_Standard* reply, int32_t handle, int32_t start);
void Debug_WriteDsMap(Buffer_Standard* reply, int32_t handle, int32_t start);
void Debug_WriteDsStack(Buffer_Standard* reply, int32_t handle, int32_t start);
void Debug_WriteDsQueue(Buffer_Standard* reply, int32_t handle, int32_t start);
void Debug_WriteDsPriority(Buffer_Standard* reply, int32_t handle, int32_t start);
void Debug_WriteDsGrid(Buffer_Standard* reply, int32_t handle, int32_t start);
bool Debug_SetDsList(int32_t handle, int32_t index, const ScriptValue* value);
bool Debug_SetDsMap(int32_t handle, int32_t index, const ScriptValue* value);
bool Debug_SetDsStack(int32_t handle, int32_t index, const ScriptValue* value);
bool Debug_SetDsQueue(int32_t handle, int32_t index, const ScriptValue* value);
bool Debug_SetDsPriority(int32_t handle, int32_t index, const ScriptValue* value);
bool Debug_SetDsGrid(int32_t handle, int32_t x, int32_t y, const ScriptValue* value);
void Debug_WriteArrays(Buffer_Standard* reply, uint64_t address, int32_t start);
void Debug_WriteBuffers(Buffer_Standard* reply, int32_t id, uint32_t page, const Buffer_Standard* request);
void Debug_WriteSurfaces(Buffer_Standard* reply, int32_t id, bool texturePage);
// Addresses of arrays and objects this runner has put in replies; only they
// are accepted back in requests.
bool Debug_WasReported(uint64_t address);
void Debug_ForgetReported();

// ---------------------------------------------------------------------------
// Game-structure upload

void Debug_SendGameStructure(dvSocket* connection, Buffer_Standard* reply);
void Debug_SendDVDebug(dvSocket* connection, Buffer_Standard* reply);
bool Debug_NeedGlobalName(int32_t slot);
void Debug_WritePaddedBytes(Buffer_Standard* reply, const uint8_t* bytes, int32_t n);

// Process-wide state back to its first state (the net lifecycle).
void Debugger_Reset();
