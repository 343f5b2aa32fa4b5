/*
 * Gives the device calls the runner makes bodies that draw nothing. Clearing and the port and view
 * setters are empty, vertex room comes from one scratch buffer that each call resizes, and any
 * non-empty image yields the same texture.
 */
#include "engine/gfx/graphics_stubs.h"

#include <cstddef>
#include <vector>

// Stands for every texture until real textures exist.
struct GLTexture {
    int id;
};

namespace {
// Scratch room handed out by Batch_AllocVertices.
std::vector<unsigned char> s_Scratch;
GLTexture s_Texture{1};
}  // namespace

void Draw_Clear(uint32_t) {}
void Graphics_SetViewPort(int, int, int, int) {}
void Graphics_SetViewArea(float, float, float, float, float) {}

void* Batch_AllocVertices(int, GLTexture*, int stride, int count) {
    if (stride <= 0 || count <= 0) return nullptr;
    s_Scratch.resize(static_cast<size_t>(stride) * static_cast<size_t>(count));
    return s_Scratch.data();
}

GLTexture* GLTexture_CreateFromImage(const void* bytes, int size, TexturePageEntry*, int, int) {
    if (bytes == nullptr || size <= 0) return nullptr;
    return &s_Texture;
}
