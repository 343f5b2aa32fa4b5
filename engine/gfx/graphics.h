// The graphics device layer as the rest of the engine sees it: start-up and
// shut-down, frames, the shared vertex batch, textures, matrices, render
// states and the application surface. The device's own parts have headers
// of their own, included here for callers that use several of them.
#pragma once

#include <cstdint>

#include "engine/gfx/builtin_textures.h"
#include "engine/gfx/display.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/render_state_cache.h"
#include "engine/gfx/vertex_batch.h"

struct TexturePageEntry;

// Shut-down of the parts not built yet: shaders, texture pages, the
// application surface.
void Shader_Shutdown();
void TexturePage_FlushAll();
void AppSurface_Free();

// Builtin families: shaders, graphics state, vertex formats.
void InitShaderFunctions();
void InitGraphicsStateFunctions();
void InitVertexFormatFunctions();

// Index of the first shader with exactly that name; -1 when none (there are
// none yet).
int32_t Shader_FindByName(const char* name);

// How many entries of the resource table are in use (resource report); none yet.
int32_t Surface_CountUsed();

// The application surface id; -1 while there is none.
extern int32_t g_ApplicationSurface;

// Reads the "TGIN" chunk; false when it is malformed.
bool TextureGroup_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Reads the "SHDR" chunk; false when it is malformed.
bool Shader_LoadAll(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Texture pages ("TXTR"): makes a texture from image data inside the file;
// answers its texture id.
int32_t TexturePage_CreateFromData(const uint8_t* data, uint32_t sizeBound, bool flag);
// Texture groups resolve their page ids once the pages exist.
void TextureGroup_ResolvePages();
// Marks a texture as scaled and stores its scaled size.
void Texture_SetScaled(int32_t textureId, uint32_t scaledSize);

bool TXTR_Load(const uint8_t* chunk, uint32_t length, const uint8_t* image);
// Texture ids made by the last TXTR_Load.
int32_t TXTR_Count();
int32_t TXTR_TextureId(int32_t index);
