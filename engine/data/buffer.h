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
