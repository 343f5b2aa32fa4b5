// Where the device-independent graphics state meets OpenGL: render and
// sampler states reach GL here, the matrices are kept and combined, the port
// becomes GL's viewport and scissor, targets are cleared, and the device is
// started, framed and shut down with its capabilities read from GL.
#pragma once

#include <cstdint>

struct Matrix4;

enum GraphicsMatrix : int {
    MATRIX_VIEW = 0,
    MATRIX_PROJECTION = 1,
    MATRIX_WORLD = 2,
    MATRIX_WORLD_VIEW = 3,
    MATRIX_WORLD_VIEW_PROJECTION = 4,
    MATRIX_COUNT = 5,
};

// What GL offers, read at start-up.
struct GLCapabilities {
    int32_t versionMajor = 1, versionMinor = 0;
    int32_t maxTextureSize = 0;
    bool vertexBuffers = true;
    bool nonPowerOfTwo = true;
    bool packedDepthStencil = true;
    bool singleDepthStencilAttachment = true;
    bool depth24 = true;
    bool stencil8 = false;
    bool lodBias = false;
    bool anisotropic = false;
    int32_t maxAnisotropy = 0;
    // GL_MAX_VIEWPORT_DIMS; 0 leaves the guard band off.
    int32_t maxViewportWidth = 0, maxViewportHeight = 0;
    // Framebuffers can be copied into one another without drawing (GL 3.0
    // or GL_EXT_framebuffer_blit, with the entry point loaded).
    bool framebufferBlit = false;
};

// Sampler values kept per stage by GLSampler_Set.
struct GLSamplerValues {
    int32_t magFilter, minFilter, addressU, addressV, mipFilter;
    float minLod, maxLod, lodBias;
    int32_t maxAnisotropy;
};

// Render state values GLState_Apply keeps for later calls and for programs.
struct GLAppliedStates {
    bool alphaTest;
    int32_t alphaRef;
    unsigned blendSource, blendDestination, blendAlphaSource, blendAlphaDestination;
    int32_t cullMode;
    bool fog;
    float fogColour[4];
    float fogStart, fogEnd;
    bool lighting;
    unsigned stencilFail, stencilDepthFail, stencilPass, stencilFunc;
    int32_t stencilRef;
    unsigned stencilReadMask;
};

void GLState_Apply(int state, int32_t value);
void GLSampler_Set(int stage, int setting, int32_t value);
const GLAppliedStates& GL_AppliedStates();
const GLSamplerValues& GL_SamplerValues(int stage);
uint32_t GL_SamplerChangeCount();

// Matrices: view, projection, world, and the two products kept from them.
void Graphics_GetMatrix(int which, Matrix4& out);
void Graphics_SetMatrix(int which, const Matrix4& m);
void Graphics_SetMatrices(const Matrix4* world, const Matrix4* view, const Matrix4* projection);
uint32_t GL_MatrixChangeCount();

// 1 while drawing to the window, -1 while drawing into a framebuffer.
int Graphics_ProjectionOrientation();
void Graphics_SetProjectionOrientation(int orientation);

// The port rectangle: GL's viewport and scissor.
void GL_SetPortRect(int x, int y, int width, int height);
void GL_GetPortRect(int* x, int* y, int* width, int* height);
// Whether the next draws go through the port's guard band (the built-in
// programs do, programs a game brings do not); and the factors by which the
// built-in programs' projection narrows clip x and y to match it (1 without a
// guard band).
void GL_UseGuardBand(bool on);
void GL_GuardScale(float* x, float* y);

// Clears the current target inside the port. flags: bit 0 colour, bit 1
// depth and stencil. Nothing for flags 0 or before the device is ready.
void Graphics_Clear(uint32_t colour, int32_t stencil, int flags, float depth);
// Clears by drawing a quad instead of glClear (devices that need it).
void GL_SetClearByDrawing(bool on);

// Device life. GL_DeviceInit needs an installed GL table.
void GL_QueryCapabilities();
bool GL_DeviceInit(int32_t width, int32_t height, uint32_t infoFlags);
void GL_DeviceShutdown();
void GL_FrameBegin();
void GL_FrameEnd();
bool GL_RequestPresent();
bool GL_IsReady();
bool GL_IsGL2();
bool GL_InFrame();
const GLCapabilities& GL_Capabilities();
// Replaces what start-up reads from GL (null: read it again at the next
// start-up); for devices to be tried without their hardware.
void GL_OverrideCapabilities(const GLCapabilities* caps);
// The default texture interpolation and keep-aspect flags from the header.
bool GL_DefaultInterpolation();
bool GL_KeepAspectRatio();
