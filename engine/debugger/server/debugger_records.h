// The records debugger replies are built from: values, variable lists,
// data-structure contents, arrays, buffer pages, the running and break
// state; the game's instances, objects, rooms, timelines, render state and
// surfaces read from their areas; and the game-structure upload.
#pragma once

#include <cstdint>
#include <string>

class Buffer_Standard;
class dvSocket;
struct ScriptValue;
struct DVObjectBase;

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

// The game's own records (debugger_game_records.cpp).
// The instance record of a live instance (false when none has the id).
bool Debug_WriteInstance(Buffer_Standard* reply, int32_t id);
// The instance record of an object known to be an instance; its id or -1.
int32_t Debug_InstanceId(DVObjectBase* object);
bool Debug_WriteInstanceObject(Buffer_Standard* reply, DVObjectBase* object);
// u32 count and {id, object_index} per active instance.
void Debug_WriteActiveInstances(Buffer_Standard* reply);
// The OBJ_, CCOD and TMLN sections (count first).
void Debug_WriteObjectSection(Buffer_Standard* reply);
void Debug_WriteRoomSection(Buffer_Standard* reply);
void Debug_WriteTimelineSection(Buffer_Standard* reply);
// The render-state block body (after u32 38) and the surface list.
void Debug_WriteRenderStateBody(Buffer_Standard* reply);
void Debug_WriteSurfaceListBody(Buffer_Standard* reply);
// One surface item of command 18.
void Debug_WriteSurface(Buffer_Standard* reply, int32_t id, bool texturePage);
// Format 1 only: u64 the address of the string-offset table, u32 the string
// count and every string's text ("<null>" for none).
void Debug_WriteStringTable(Buffer_Standard* reply);
// The frame rate the debugger samples, its whole-second count, and a game
// restart asked for by the debugger.
double Debug_FpsReal();
int32_t Debug_Fps();
void Debug_GameRestart();

// Game-structure upload
void Debug_SendGameStructure(dvSocket* connection, Buffer_Standard* reply);
void Debug_SendDVDebug(dvSocket* connection, Buffer_Standard* reply);
bool Debug_NeedGlobalName(int32_t slot);
void Debug_WritePaddedBytes(Buffer_Standard* reply, const uint8_t* bytes, int32_t n);
