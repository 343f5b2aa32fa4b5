// The graphics device layer as the rest of the engine sees it: start-up and
// shut-down, frames, the shared vertex batch, textures, matrices, render
// states and the application surface.
#pragma once

#include <cstdint>

struct GLTexture;
struct Matrix4;
struct TexturePageEntry;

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

// Forgets the cached visible bounds of the views (a view moved or resized).
void Graphics_InvalidateVisibleBounds();

// The application surface id; -1 while there is none.
extern int32_t g_ApplicationSurface;

// The start and end of a frame on the device; End_Frame presents it when asked.
void Start_Frame();
void End_Frame(bool present);
// Applies a display reset the window asked for.
void Graphics_ResetDisplay();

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
