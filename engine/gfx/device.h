// What the graphics device offers and whether it is up: the capabilities
// read from GL at start-up, and the device-wide choices made before it.
#pragma once

#include <cstdint>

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

const GLCapabilities& GL_Capabilities();
// Replaces what start-up reads from GL (null: read it again at the next
// start-up); for devices to be tried without their hardware.
void GL_OverrideCapabilities(const GLCapabilities* caps);
// Whether the device has started and can take uploads and draws.
bool GL_IsReady();
// Whether a frame has begun and not yet ended.
bool GL_InFrame();
// Clears by drawing a quad instead of glClear (devices that need it).
void GL_SetClearByDrawing(bool on);
