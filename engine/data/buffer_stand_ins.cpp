// Stand-ins for the byte buffers' native helpers, until they are built.
#include "engine/data/buffer.h"

#define STAND_IN

STAND_IN int32_t Buffer_New(int32_t, int32_t, int32_t) { return -1; }
STAND_IN uint8_t* Buffer_GetData(IBuffer*) { return nullptr; }
STAND_IN int32_t Buffer_GetSize(const IBuffer*) { return 0; }
STAND_IN int32_t Buffer_GetUsedSize(const IBuffer*) { return 0; }
STAND_IN void Buffer_SetUsedSize(IBuffer*, int32_t) {}
STAND_IN int32_t Buffer_AddUse(IBuffer*, int32_t) { return 0; }
