/*
 * Gives the graphics calls bodies that keep just enough state for code above the device to run
 * without one. Matrices and render states are stored in plain arrays and read back, and the screen
 * is always 640 x 480. Every texture request returns the same object, and drawing and clearing do
 * nothing.
 */
#include "engine/gfx/graphics.h"

#include "engine/foundation/matrix4.h"

#include <cstddef>
#include <cstring>
#include <vector>

// Stands for every texture until real textures exist.
struct GLTexture {
    int id;
};

namespace {
// Scratch room handed out by Batch_AllocVertices.
std::vector<unsigned char> s_Scratch;
GLTexture s_Texture{1};
Matrix4 s_Matrices[3];
int s_RenderStates[RS_COUNT];
}  // namespace

void Draw_Clear(uint32_t) {}
void Graphics_SetViewPort(int, int, int, int) {}
void Graphics_SetViewArea(float, float, float, float, float) {}

void* Batch_AllocVertices(int, GLTexture*, int stride, int count) {
    if (stride <= 0 || count <= 0) return nullptr;
    // One buffer serves every call, so a pointer from an earlier call is no longer valid after the
    // next.
    s_Scratch.resize(static_cast<size_t>(stride) * static_cast<size_t>(count));
    return s_Scratch.data();
}

GLTexture* GLTexture_CreateFromImage(const void* bytes, int size, TexturePageEntry*, int, int) {
    if (bytes == nullptr || size <= 0) return nullptr;
    return &s_Texture;
}

void Batch_ReturnVertices(int) {}
void GLTexture_Bind(int, GLTexture*) {}
GLTexture* Texture_Builtin(int) { return &s_Texture; }
int Graphics_ScreenWidth() { return 640; }
int Graphics_ScreenHeight() { return 480; }
void Graphics_SetMatrix(int which, const Matrix4& m) {
    if (which >= 0 && which < 3) s_Matrices[which] = m;
}
void Graphics_GetMatrix(int which, Matrix4& out) {
    if (which >= 0 && which < 3) out = s_Matrices[which];
}
void Graphics_SetProjectionSettings(bool, float, float) {}
// Unknown ids read 0, as does any state never set, since the array starts zeroed.
int RenderState_Get(int id) { return id >= 0 && id < RS_COUNT ? s_RenderStates[id] : 0; }
void RenderState_Set(int id, int value) {
    if (id >= 0 && id < RS_COUNT) s_RenderStates[id] = value;
}
void RenderStateCache_Push() {}
void RenderStateCache_Pop() {}
