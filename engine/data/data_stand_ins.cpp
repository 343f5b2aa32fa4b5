#include "engine/data/buffer.h"
#include "engine/data/file_builtins.h"

#define STAND_IN

STAND_IN void File_CloseAll() {}
STAND_IN void Buffer_FreeAll() {}
STAND_IN void InitFileFunctions() {}
STAND_IN void InitBufferFunctions() {}

int32_t Buffer_CountUsed() { return 0; }
