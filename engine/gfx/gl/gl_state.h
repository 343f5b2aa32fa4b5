// Where the device-independent graphics state meets OpenGL: render and
// sampler states reach GL here, the matrices are kept and combined, the port
// becomes GL's viewport and scissor, targets are cleared, and the device is
// started, framed and shut down with its capabilities read from GL. What the
// rest of the engine calls of it is declared in render_state.h and device.h.
#pragma once

#include <cstdint>

#include "engine/gfx/device.h"
#include "engine/gfx/render_state.h"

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
    // The depth and stencil tests and write masks as GL has them.
    bool depthTest, stencilTest, depthWrite;
    unsigned stencilWriteMask;
};

void GLSampler_Set(int stage, int setting, int32_t value);
const GLAppliedStates& GL_AppliedStates();
const GLSamplerValues& GL_SamplerValues(int stage);
uint32_t GL_SamplerChangeCount();

uint32_t GL_MatrixChangeCount();

// The port rectangle: GL's viewport and scissor (GL_GetPortRect reads it:
// render_state.h).
void GL_SetPortRect(int x, int y, int width, int height);
// Whether the next draws go through the port's guard band (the built-in
// programs do, programs a game brings do not); and the factors by which the
// built-in programs' projection narrows clip x and y to match it (1 without a
// guard band).
void GL_UseGuardBand(bool on);
void GL_GuardScale(float* x, float* y);

// Clears the whole of the bound framebuffer's depth and stencil to the
// values given, whatever the port and the write masks (the masks are given
// back as they were).
void GL_ClearDepthStencilWhole(double depth, int32_t stencil);

// Device life. GL_DeviceInit needs an installed GL table.
void GL_QueryCapabilities();
bool GL_DeviceInit(int32_t width, int32_t height, uint32_t infoFlags);
void GL_DeviceShutdown();
void GL_FrameBegin();
void GL_FrameEnd();
bool GL_RequestPresent();
bool GL_IsGL2();
// The default texture interpolation and keep-aspect flags from the header.
bool GL_DefaultInterpolation();
bool GL_KeepAspectRatio();
