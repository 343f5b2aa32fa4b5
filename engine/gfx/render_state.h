// The device state a drawing sets: every render and sampler state the
// engine can change, requested here and handed to the device only when it
// differs from what the device last got (the render-state cache), the
// matrices, the port, clears and lights.
// The 36 render states come first, then the 80 sampler entries (stage x 10 +
// setting). Values are 32-bit words; float states hold float bits. Main
// thread only.
#pragma once

#include <cstdint>

class IBuffer;
struct Matrix4;

constexpr int kRenderStateCount = 36;
constexpr int kSamplerStageCount = 8;
constexpr int kSamplerSettingCount = 10;
constexpr int kSamplerEntryCount = kSamplerStageCount * kSamplerSettingCount;
constexpr int kRenderStateStackDepth = 32;

// Render state numbers.
enum RenderStateIndex : int {
    RS_ZTESTENABLE = 1,
    RS_SHADEMODE = 3,
    RS_ZWRITEENABLE = 4,
    RS_ALPHATESTENABLE = 5,
    RS_SRCBLEND = 6,
    RS_DESTBLEND = 7,
    RS_CULLMODE = 8,
    RS_ZFUNC = 9,
    RS_ALPHAREF = 10,
    RS_ALPHAFUNC = 11,
    RS_ALPHABLEND = 12,
    RS_FOGENABLE = 13,
    RS_FOGCOLOR = 15,
    RS_FOGTABLEMODE = 16,
    RS_FOGSTART = 17,
    RS_FOGEND = 18,
    RS_RANGEFOGENABLE = 20,
    RS_LIGHTING = 21,
    RS_FOGVERTEXMODE = 23,
    RS_COLORWRITEENABLE = 24,
    RS_STENCILENABLE = 25,
    RS_STENCILFAIL = 26,
    RS_STENCILZFAIL = 27,
    RS_STENCILPASS = 28,
    RS_STENCILFUNC = 29,
    RS_STENCILREF = 30,
    RS_STENCILMASK = 31,
    RS_STENCILWRITEMASK = 32,
    RS_SEPARATEALPHABLEND = 33,
    RS_SRCBLENDALPHA = 34,
    RS_DESTBLENDALPHA = 35,
    // Older names the runner's overlay uses.
    RS_ZENABLE = RS_ZTESTENABLE,
    RS_FOG = RS_FOGENABLE,
};

// Sampler settings of a stage.
enum SamplerSetting : int {
    SS_MAGFILTER = 0,
    SS_MINFILTER = 1,
    SS_ADDRESSU = 2,
    SS_ADDRESSV = 3,
    SS_MIPFILTER = 4,
    SS_MINMIP = 5,
    SS_MAXMIP = 6,
    SS_MIPBIAS = 7,
    SS_MAXANISO = 8,
    SS_MIPENABLE = 9,
};

constexpr int CULL_NONE = 0;

struct RenderStateCache {
    // Every value to its default in both copies, everything dirty, the stack
    // empty; also the fixed-function flags of the graphics core.
    static void Reset();
    // Requests a value; indices are not checked (callers pass valid ones).
    static void SetState(int index, int32_t value);
    static void SetSamplerState(int stage, int setting, int32_t value);
    // The requested value; 0 outside the tables.
    static int32_t GetState(int index);
    static int32_t GetSamplerState(int stage, int setting);
    // The value the device last received; 0 outside the tables.
    static int32_t GetAppliedSamplerState(int stage, int setting);
    // Hands every dirty value to the device.
    static void ApplyDirty();
    // Every render state and stage 0's samplers to the device.
    static void ApplyAll();
    // The 32-level stack of requested values.
    static void Push();
    static void Pop();
    static int Depth();
    // Appends requested states 1 to 35 as signed 32-bit values; answers 35.
    static int WriteToBuffer(IBuffer* buffer);

    // Non-zero exactly when something is dirty (the batch tests it).
    static uint64_t AnyDirty();
    static uint64_t DirtyRenderMask();
    static bool SamplerDirty(int stage, int setting);
};

// Short forms the runner's overlay uses.
inline int RenderState_Get(int index) { return RenderStateCache::GetState(index); }
inline void RenderState_Set(int index, int value) { RenderStateCache::SetState(index, value); }
inline void RenderStateCache_Push() { RenderStateCache::Push(); }
inline void RenderStateCache_Pop() { RenderStateCache::Pop(); }

// Hands one render state to the device at once, past the cache.
void GLState_Apply(int state, int32_t value);

// Matrices: view, projection, world, and the two products kept from them.
enum GraphicsMatrix : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
    MATRIX_COUNT = 5,
};
void Graphics_GetMatrix(int which, Matrix4& out);
void Graphics_SetMatrix(int which, const Matrix4& m);
void Graphics_SetMatrices(const Matrix4* world, const Matrix4* view, const Matrix4* projection);

// 1 while drawing to the window, -1 while drawing into a framebuffer.
int Graphics_ProjectionOrientation();
void Graphics_SetProjectionOrientation(int orientation);

// The port rectangle last given to GL's viewport and scissor.
void GL_GetPortRect(int* x, int* y, int* width, int* height);

// Clears the current target inside the port. flags: bit 0 colour, bit 1
// depth and stencil. Nothing for flags 0 or before the device is ready.
void Graphics_Clear(uint32_t colour, int32_t stencil, int flags, float depth);

// Lights (n is taken modulo 8).
void GLLight_SetAmbient(uint32_t colour);
void GLLight_DefineDirection(int n, uint32_t colour, float dx, float dy, float dz);
void GLLight_DefinePoint(int n, uint32_t colour, float x, float y, float z, float range);
void GLLight_Enable(int n, bool on);
uint32_t GLLight_Ambient();
// Light n's direction or position (x, y, z, w), its colour (r, g, b, 1) and
// whether it is enabled.
const float* GLLight_Position(int n);
const float* GLLight_Colour(int n);
bool GLLight_IsEnabled(int n);
int GLLight_Count();
