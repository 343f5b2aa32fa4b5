// Render targets: a texture that carries a GL framebuffer (with optional
// depth and stencil buffers, made at the first draw that can see them), the
// framebuffer stack that records which
// framebuffer and extra colour targets are bound while surfaces are set and
// reset as targets, and reading pixels back out of targets.
#pragma once

#include <cstdint>

struct GLTexture;

constexpr int kFramebufferStackSize = 100;

// Makes a texture that has a GL name a render target: its framebuffer with
// the texture as colour, cleared to transparent black. Depth and stencil,
// when the texture asks for them, come later (below).
void CreateTexture(GLTexture* texture, int32_t width, int32_t height);

// The stack. Push copies the top entry (false at depth 99); SetTarget binds
// a texture as colour target 0-3 (false outside the device's targets); Pop
// binds the entry below (false at depth 0).
bool Framebuffer_Push();
bool Framebuffer_SetTarget(int target, GLTexture* texture);
bool Framebuffer_Pop();
// Binds a framebuffer as the top entry's; texture is its colour target 0
// (null: not a texture's).
void Framebuffer_Bind(unsigned framebuffer, int32_t width, int32_t height, GLTexture* texture);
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

// Late depth and stencil buffers. A target made with depth gets its buffers
// when a draw into it runs with the depth or the stencil test on: the batch
// is told whether its next draw needs them (Batch_SetDepthDue) and calls
// Framebuffer_MakeDueDepth before it draws. RefreshDepthDue follows a change
// of either test; NoteDepthClear a clear of depth and stencil, the whole
// target's or only the port's; ForgetTexture a texture leaving the GPU.
void Framebuffer_RefreshDepthDue();
void Framebuffer_MakeDueDepth();
void Framebuffer_NoteDepthClear(double depth, int32_t stencil, bool whole);
void Framebuffer_ForgetTexture(const GLTexture* texture);
// Copies the top-left width x height texels of a render target, pixel for
// pixel, into the window with their top-left corner at window pixel (x, y)
// (rows from the top, as a surface holds them), through the context's
// framebuffer blit: no fragment is shaded. False, with nothing done, when
// the context has no blit, the texture is no render target or something
// other than the window is being drawn into.
bool Framebuffer_BlitToWindow(const GLTexture* source, int32_t width, int32_t height, int32_t x, int32_t y);
