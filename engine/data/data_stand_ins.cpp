/*
 * Empty definitions of the file and buffer setup and shut-down calls; no buffer is ever found or
 * counted.
 */
#include "engine/data/buffer.h"
#include "engine/data/file_builtins.h"

#define STAND_IN

STAND_IN void File_CloseAll() {}
STAND_IN void Buffer_FreeAll() {}
STAND_IN void InitBufferFunctions() {}
STAND_IN IBuffer* Buffer_Get(int32_t) { return nullptr; }

int32_t Buffer_CountUsed() { return 0; }
