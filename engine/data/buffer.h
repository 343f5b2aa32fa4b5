// Byte buffers by handle: the table scripts and the engine address buffers
// through. A slot is free (null), reserved (taken, buffer not yet stored) or
// holds a buffer; the table grows to 32 slots, then doubles. The recursive
// lock "Buffer_Alloc" guards the search for a free slot and the growth, so
// engine threads that make buffers never take the slot the main thread takes.
#pragma once

#include <cstdint>

#include "engine/data/byte_buffer.h"

// Frees every byte buffer (the table itself stays).
void Buffer_FreeAll();

// Slots in use (reserved or holding a buffer).
int32_t Buffer_CountUsed();
// Slots of the table.
int32_t Buffer_TableSize();

// The byte buffer a handle names, or null when it names none.
Buffer_Standard* Buffer_Get(int32_t handle);
// The buffer whose data pointer it is, or null.
Buffer_Standard* Buffer_FindByAddress(const void* data);
// Reserves the lowest free slot (growing the table when there is none).
int32_t Buffer_AllocIndex();
// Stores a buffer in a reserved slot (the table owns it from then on).
void Buffer_Store(int32_t handle, Buffer_Standard* buffer);
// Releases a reserved slot that received no buffer.
void Buffer_ReleaseIndex(int32_t handle);
// A new buffer of the kind (fast buffers for buffer_fast); -1 and the
// runtime error for an unknown kind.
int32_t Buffer_New(int32_t size, int32_t kind, int32_t alignment);
// A new fixed buffer of alignment 1 over memory; its used size is the whole size.
int32_t Buffer_CreateWrapped(uint8_t* memory, int32_t size, bool owns);
// Destroys the buffer of a valid handle and clears its slot.
void Buffer_Free(int32_t handle);
// IBuffer writes on a handle; an invalid handle reports "Illegal Buffer Index %d" and gives -1.
int32_t Buffer_WriteAt(int32_t handle, int32_t type, const ScriptValue* value);
int32_t Buffer_WriteBlockAt(int32_t handle, const uint8_t* bytes, int32_t count);
