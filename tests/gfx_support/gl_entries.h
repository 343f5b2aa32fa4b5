// Device-level switches for tests and benchmarks on the real device (a
// window on a private Xvfb): waiting for GL, and a context without the
// framebuffer blit.
#pragma once

#include "engine/gfx/gl/gl_functions.h"

namespace pixel_test {

// Waits until GL has carried out every command sent (a benchmark's frame).
inline void FinishDevice() { g_GL.Finish(); }

// While it lives, the context's framebuffer blit entry is withheld (as from
// one without GL 3.0 or GL_EXT_framebuffer_blit): targets reach the window
// by drawing.
class WithoutFramebufferBlit {
public:
    WithoutFramebufferBlit() : saved_(g_GL.BlitFramebuffer) { g_GL.BlitFramebuffer = nullptr; }
    ~WithoutFramebufferBlit() { g_GL.BlitFramebuffer = saved_; }
    WithoutFramebufferBlit(const WithoutFramebufferBlit&) = delete;
    WithoutFramebufferBlit& operator=(const WithoutFramebufferBlit&) = delete;

private:
    decltype(GLFunctions::BlitFramebuffer) saved_;
};

}  // namespace pixel_test
