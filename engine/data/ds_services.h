// The engine's own use of ds containers by handle: the maps that carry
// asynchronous events (async_load), native extension callbacks, and the
// lists and queues other subsystems fill. Most services call the script
// builtin of the same operation, so they behave (and report) as it does.
#pragma once

#include <cstdint>

#include "engine/script/script_value.h"

class CDS_Map;

// Maps.
int32_t DsMap_CreateEmpty();
// A new 256-bucket map from count entries of (key text, double real, text or
// null): key -> text when the text is given, else key -> real; of two equal
// keys the first stays. Native extensions call it in this form.
int32_t DsMap_CreateFromArgs(int32_t count, ...);
CDS_Map* DsMap_Get(int32_t handle);
void DsMap_ClearIndex(int32_t handle);
void DsMap_DestroyIndex(int32_t handle);
void DsMap_PutInt(int32_t handle, const char* key, int32_t value);
void DsMap_PutReal(int32_t handle, const char* key, double value);
void DsMap_PutInt64(int32_t handle, const char* key, int64_t value);
void DsMap_PutString(int32_t handle, const char* key, const char* value);
void DsMap_PutPointer(int32_t handle, const char* key, void* value);
void DsMap_PutValue(int32_t handle, const char* key, const ScriptValue* value);
void DsMap_PutList(int32_t handle, const char* key, int32_t listHandle);
// False for a null key or a handle that names no live map; otherwise adds
// (an existing key keeps its value) and answers true. The lock is held from
// the handle check through the add.
bool DsMap_AddRealChecked(int32_t handle, const char* key, double value);
bool DsMap_AddStringChecked(int32_t handle, const char* key, const char* value);

// Lists.
int32_t DsList_CreateEmpty();
void DsList_DestroyIndex(int32_t handle);
void DsList_ClearIndex(int32_t handle);
void DsList_AddInt(int32_t handle, int32_t value);
void DsList_AddInt64(int32_t handle, int64_t value);
void DsList_AddReal(int32_t handle, double value);
void DsList_AddString(int32_t handle, const char* value);
// Appends the map handle and marks it, so the list owns the map.
void DsList_AddMap(int32_t handle, int32_t mapHandle);
// The element's text (owned by the list) when it is a string, else null.
const char* DsList_GetString(int32_t handle, int32_t position);
double DsList_GetReal(int32_t handle, int32_t position);

// Queues; a negative handle does nothing (sizes give 0).
int32_t DsQueue_CreateEmpty();
// count entries of (text or null, double real): the text when given, else the real.
void DsQueue_EnqueueValues(int32_t handle, int32_t count, ...);
// count entries of (pointer or null, double real): a Pointer value when given, else the real.
void DsQueue_EnqueuePointers(int32_t handle, int32_t count, ...);
void DsQueue_DequeueValue(int32_t handle, ScriptValue& out);
int32_t DsQueue_SizeByIndex(int32_t handle);
void DsQueue_ClearIndex(int32_t handle);
