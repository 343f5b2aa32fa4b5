// Stand-ins for the graphics device layer calls of start-up and shut-down,
// until the device layer exists. Each keeps its real name and is a plain
// definition: when the real one is built, delete the stand-in (the linker
// reports the duplicate otherwise).
#pragma once

#include <cstdint>

// Registers the built-in texture table (textures are made from it on request).
void Texture_InitBuiltins();
// Brings up the graphics device for the window; false when it cannot.
bool GR_D3D_Init(unsigned long window, int32_t width, int32_t height, uint32_t infoFlags);
// Shut-down: shaders, the device, every texture page, the application surface.
void Shader_Shutdown();
void Graphics_Shutdown();
void TexturePage_FlushAll();
void AppSurface_Free();
// Builtin families: shaders, graphics state, vertex formats.
void InitShaderFunctions();
void InitGraphicsStateFunctions();
void InitVertexFormatFunctions();

// Whether the device is up (between GR_D3D_Init and Graphics_Shutdown).
bool Graphics_IsReady();

// Index of the first shader with exactly that name; -1 when none (there are
// none yet).
int32_t Shader_FindByName(const char* name);
// Sends the render states changed since the last frame to the device, and
// puts every render state back to its default (game end).
struct RenderStateCache {
    static void ApplyAll();
    static void ResetAll();
};
// Applies the texture-interpolation setting again.
void Graphics_SetTextureInterpolation(bool interpolate);
// The texture-interpolation setting in force.
bool Graphics_GetTextureInterpolation();
// How many entries of the resource table are in use (resource report); none yet.
int32_t Surface_CountUsed();
