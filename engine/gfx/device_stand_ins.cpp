#include "engine/gfx/graphics.h"

#define STAND_IN

STAND_IN void Shader_Shutdown() {}
STAND_IN void TexturePage_FlushAll() {}
STAND_IN void AppSurface_Free() {}
STAND_IN void InitShaderFunctions() {}
STAND_IN void InitGraphicsStateFunctions() {}
STAND_IN int32_t Shader_FindByName(const char*) { return -1; }

int32_t Surface_CountUsed() { return 0; }
