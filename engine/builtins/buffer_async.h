// Asynchronous buffer saves and loads: files gathered outside or inside a
// group (buffer_async_group_begin .. buffer_async_group_end) start as one
// request on the async list; the next asynchronous sweep does all of the
// file work at once and raises the save/load event (72) with a map of "id",
// "status" (1, or 0 when some file failed) and "error" (0).
#pragma once

#include <cstdint>

constexpr int32_t kAsyncSaveLoadEvent = 72;

// buffer_save_async: the bytes are copied now. Answers the request id, or -1
// inside a group and on refusal.
int32_t BufferAsync_Save(int32_t handle, const char* name, int32_t offset, int32_t size);
// buffer_load_async: the buffer stays undeletable until the event has run.
int32_t BufferAsync_Load(int32_t handle, const char* name, int32_t offset, int32_t size);
void BufferAsync_GroupBegin(const char* name);
struct ScriptValue;
double BufferAsync_GroupOption(const char* option, ScriptValue* value);
int32_t BufferAsync_GroupEnd();
// Forgets the open group and the files gathered for it (shut-down and tests).
void BufferAsync_Reset();
