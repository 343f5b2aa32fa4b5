#include "engine/assets/resources.h"

#define STAND_IN

STAND_IN int32_t g_FontTexturePageSize = 1024;

STAND_IN void Font_Shutdown() {}
STAND_IN void InitResourceFunctions() {}
STAND_IN int32_t Font_FindByName(const char*) { return -1; }

STAND_IN int32_t Font_CountUsed() { return 0; }
