// Stand-ins for the texture-group and shader chunk readers and the texture
// pages: they accept their chunk until the graphics layer is built; a page
// gets the next texture id.
#include "engine/gfx/graphics.h"

namespace {
int32_t g_NextTextureId = 0;
}

bool TextureGroup_Load(const uint8_t*, uint32_t, const uint8_t*) { return true; }
bool Shader_LoadAll(const uint8_t*, uint32_t, const uint8_t*) { return true; }
int32_t TexturePage_CreateFromData(const uint8_t*, uint32_t, bool) { return g_NextTextureId++; }
void TextureGroup_ResolvePages() {}
void Texture_SetScaled(int32_t, uint32_t) {}
