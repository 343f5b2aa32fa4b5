// Render targets: a texture that carries a GL framebuffer (with optional
// depth and stencil buffers), the framebuffer stack that records which
// framebuffer and extra colour targets are bound while surfaces are set and
// reset as targets, and reading pixels back out of targets.
#pragma once

#include <cstdint>

struct GLTexture;

constexpr int kFramebufferStackSize = 100;

// Makes a texture that has a GL name a render target.
void CreateTexture(GLTexture* texture, int32_t width, int32_t height);

// The stack. Push copies the top entry (false at depth 99); SetTarget binds
// a texture as colour target 0-3 (false outside the device's targets); Pop
// binds the entry below (false at depth 0).
bool Framebuffer_Push();
bool Framebuffer_SetTarget(int target, GLTexture* texture);
bool Framebuffer_Pop();
void Framebuffer_Bind(unsigned framebuffer, int32_t width, int32_t height);
void Framebuffer_SelectDrawBuffers();
int Framebuffer_Depth();
// The framebuffer drawn into (0: the window) and its size.
unsigned Framebuffer_Current();
int32_t Framebuffer_CurrentWidth();
int32_t Framebuffer_CurrentHeight();
// Whether the texture is a colour target of the top entry.
bool Framebuffer_IsCurrentTarget(const GLTexture* texture);
// Back to the window at depth 0 (device start-up and shut-down).
void Framebuffer_Reset();
// Copies the top-left width x height texels of a render target, pixel for
// pixel, into the window with their top-left corner at window pixel (x, y)
// (rows from the top, as a surface holds them), through the context's
// framebuffer blit: no fragment is shaded. False, with nothing done, when
// the context has no blit, the texture is no render target or something
// other than the window is being drawn into.
bool Framebuffer_BlitToWindow(const GLTexture* source, int32_t width, int32_t height, int32_t x, int32_t y);
