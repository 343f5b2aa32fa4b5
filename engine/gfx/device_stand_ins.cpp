#include "engine/gfx/graphics.h"

#define STAND_IN

namespace {
bool g_Ready = false;
}

STAND_IN void Texture_InitBuiltins() {}
STAND_IN bool GR_D3D_Init(unsigned long, int32_t, int32_t, uint32_t) {
    g_Ready = true;
    return true;
}
STAND_IN void Shader_Shutdown() {}
STAND_IN void Graphics_Shutdown() { g_Ready = false; }
STAND_IN void TexturePage_FlushAll() {}
STAND_IN void AppSurface_Free() {}
STAND_IN void InitShaderFunctions() {}
STAND_IN void InitGraphicsStateFunctions() {}
STAND_IN void InitVertexFormatFunctions() {}
STAND_IN bool Graphics_IsReady() { return g_Ready; }
STAND_IN int32_t Shader_FindByName(const char*) { return -1; }
STAND_IN void RenderStateCache::ApplyAll() {}
STAND_IN void RenderStateCache::ResetAll() {}
STAND_IN void Graphics_SetTextureInterpolation(bool) {}
STAND_IN bool Graphics_GetTextureInterpolation() { return false; }

int32_t Surface_CountUsed() { return 0; }
