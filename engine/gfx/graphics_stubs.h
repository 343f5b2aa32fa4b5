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

// Gives back the last count vertices of the latest reservation.
void Batch_ReturnVertices(int count);
// Binds a texture (null unbinds) to a texture stage.
void GLTexture_Bind(int stage, GLTexture* texture);
// An entry of the built-in texture table (entry 15 is the debug font).
GLTexture* Texture_Builtin(int index);

// The screen (back-buffer) size the graphics layer keeps: 640 x 480 until
// the window exists.
int Graphics_ScreenWidth();
int Graphics_ScreenHeight();

struct Matrix4;
enum GraphicsMatrix : int { MATRIX_VIEW = 0, MATRIX_PROJECTION = 1, MATRIX_WORLD = 2 };
void Graphics_SetMatrix(int which, const Matrix4& m);
void Graphics_GetMatrix(int which, Matrix4& out);
// Records the kind of projection in use (orthographic or perspective).
void Graphics_SetProjectionSettings(bool orthographic, float nearPlane, float farPlane);

// Render states and the render-state stack.
enum RenderStateId : int { RS_ZENABLE = 0, RS_CULLMODE, RS_LIGHTING, RS_FOG, RS_ALPHABLEND, RS_COUNT };
constexpr int CULL_NONE = 0;
int RenderState_Get(int id);
void RenderState_Set(int id, int value);
void RenderStateCache_Push();
void RenderStateCache_Pop();
