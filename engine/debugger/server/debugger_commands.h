// What each debugger command means: the packets of a debugger connection,
// the commands that pause, resume, step, restart and inspect the game,
// breakpoints and watch expressions.
#pragma once

#include <cstdint>

class Buffer_Standard;
class IBuffer;
class dvSocket;
struct DebugReader;
struct ScriptValue;

// A debugger connection logs in or leaves; each of its packets is handed
// over with the connection's reply buffer.
void Debug_SetConnected(bool connected);
void ProcessDebugPacket(dvSocket* connection, IBuffer* reply, const uint8_t* data, int32_t length);

void Debug_Send(dvSocket* connection, const uint8_t* bytes, int32_t length);
Buffer_Standard* Debug_GetReplyBuffer(dvSocket* connection);
int32_t Debug_BufferSize(const Buffer_Standard& buffer);
int32_t Debug_Identity(int32_t value);

void Debug_ReplyBuilder(int32_t command, dvSocket* connection, const uint8_t* data, int32_t length);
void Debug_ReadCommand(int32_t command, Buffer_Standard* reply, DebugReader& request);
// Breakpoints by code address (the address of a bytecode word); true when set.
bool Breakpoint_Add(uint64_t address, int32_t conditionLength, const uint8_t* condition);
void Breakpoint_Remove(uint64_t address);
bool Breakpoint_Set(uint64_t address, bool enable, int32_t length, const uint8_t* condition);
int32_t Debug_BreakpointCount();
void Debug_ClearBreakpoints();
void Debug_SetBreakpoints(const uint8_t* data, int32_t length);
// Links and runs a watch expression (the layout of one watch without its id).
void Debug_EvaluateCondition(const uint8_t* condition, int32_t length, ScriptValue* result);
void Debug_SetStep(int32_t mode);
void Debug_RequestRestart();
void Debug_RequestQuit();
void Debug_ReplyUnsupported(dvSocket* connection, Buffer_Standard* reply);
void Debug_MemoryFigures(uint64_t* inUse, uint64_t* freeBytes);
