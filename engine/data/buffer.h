// Byte buffers: the buffer table and the buffer builtins.
#pragma once

#include <cstdint>

// Frees every byte buffer.
void Buffer_FreeAll();
void InitFileFunctions();
void InitBufferFunctions();

// How many entries of the resource table are in use (resource report); none yet.
int32_t Buffer_CountUsed();
