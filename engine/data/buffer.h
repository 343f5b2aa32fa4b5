// Byte buffers: the buffer table and the buffer builtins.
#pragma once

#include <cstdint>

class IBuffer;

// Frees every byte buffer.
void Buffer_FreeAll();
void InitFileFunctions();
void InitBufferFunctions();

// How many entries of the resource table are in use (resource report); none yet.
int32_t Buffer_CountUsed();

// The byte buffer a handle names, or null when it names none.
IBuffer* Buffer_Get(int32_t handle);

// A new byte buffer of `size` bytes of that kind and alignment in a free
// slot; its handle, or -1 when none could be made.
int32_t Buffer_New(int32_t size, int32_t kind, int32_t alignment);
// The buffer's data (aligned), its size, and its used size (the bytes
// written so far, never above the size).
uint8_t* Buffer_GetData(IBuffer* buffer);
int32_t Buffer_GetSize(const IBuffer* buffer);
int32_t Buffer_GetUsedSize(const IBuffer* buffer);
void Buffer_SetUsedSize(IBuffer* buffer, int32_t usedSize);
// Changes the buffer's use count (buffer_delete refuses a buffer in use) by
// delta; answers the count before the change.
int32_t Buffer_AddUse(IBuffer* buffer, int32_t delta);
