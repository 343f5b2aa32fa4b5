// Stand-ins for the graphics device layer calls the runner makes before the
// device layer exists. Each keeps its real name; none draws anything.
#pragma once

#include <cstdint>

struct TexturePageEntry;
struct GLTexture;

// The coloured, textured vertex (stride 24).
struct BatchVertex {
    float x, y, z;
    uint32_t colour;
    float u, v;
};

constexpr int BATCH_LINE_LIST = 2;
constexpr int BATCH_TRIANGLE_LIST = 4;
constexpr int BATCH_TRIANGLE_STRIP = 5;

// Clears the current render target (alpha in the top byte).
void Draw_Clear(uint32_t colour);
void Graphics_SetViewPort(int x, int y, int width, int height);
void Graphics_SetViewArea(float x, float y, float width, float height, float angle);
// Room for count vertices of the given stride in the shared batch.
void* Batch_AllocVertices(int primitiveType, GLTexture* texture, int stride, int count);
// A texture made from PNG, raw or PVR bytes; null when they cannot be used.
GLTexture* GLTexture_CreateFromImage(const void* bytes, int size, TexturePageEntry* pageInfo, int flags, int mipmaps);
