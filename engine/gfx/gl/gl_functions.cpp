/*
 * Fills the global OpenGL entry-point table. GL_LoadFunctions asks a procedure lookup for each
 * listed name and builds the table in a local copy. It installs that copy only when every required
 * entry was found. GL_SetFunctions installs a ready-made table and GL_ClearFunctions empties it.
 * DrawRangeElements and BlitFramebuffer are looked up after the required list and may stay null.
 */
#include "engine/gfx/gl/gl_functions.h"

#include <cstring>

// Zero-initialised, so every entry reads null until a load or GL_SetFunctions succeeds.
GLFunctions g_GL{};

namespace {

// Every entry of the table; the GL name is "gl" followed by the member name.
#define GL_FUNCTION_LIST(X)                                                                                  \
    X(Enable) X(Disable) X(BlendFunc) X(BlendFuncSeparate) X(DepthMask) X(DepthFunc) X(DepthRange)           \
    X(FrontFace) X(ColorMask) X(StencilOp) X(StencilFunc) X(StencilMask) X(Viewport) X(Scissor)              \
    X(ClearColor) X(ClearDepth) X(ClearStencil) X(Clear) X(GetString) X(GetIntegerv) X(GetFloatv)           \
    X(GetError) X(PixelStorei) X(ReadPixels) X(Finish) X(GenTextures) X(DeleteTextures) X(BindTexture)       \
    X(ActiveTexture) X(TexParameteri) X(TexParameterf) X(TexImage2D) X(TexSubImage2D) X(GenFramebuffers)    \
    X(DeleteFramebuffers) X(BindFramebuffer) X(FramebufferTexture2D) X(CheckFramebufferStatus) X(BindBuffer) \
    X(GenBuffers) X(DeleteBuffers) X(BufferData)                                                            \
    X(GenRenderbuffers) X(DeleteRenderbuffers) X(BindRenderbuffer) X(RenderbufferStorage)                  \
    X(FramebufferRenderbuffer) X(DrawBuffer) X(DrawBuffers) X(Flush)                                         \
    X(EnableVertexAttribArray) X(DisableVertexAttribArray) X(VertexAttribPointer) X(DrawArrays)             \
    X(CreateShader) X(ShaderSource) X(CompileShader) X(GetShaderiv) X(GetShaderInfoLog) X(DeleteShader)     \
    X(CreateProgram) X(AttachShader) X(BindAttribLocation) X(LinkProgram) X(GetProgramiv)                   \
    X(GetProgramInfoLog) X(DeleteProgram) X(UseProgram) X(GetUniformLocation) X(GetActiveUniform)          \
    X(GetAttribLocation) X(Uniform1i) X(Uniform1f) X(Uniform4f) X(Uniform1iv) X(Uniform2iv) X(Uniform3iv)  \
    X(Uniform4iv) X(Uniform1fv) X(Uniform2fv) X(Uniform3fv) X(Uniform4fv) X(UniformMatrix2fv)             \
    X(UniformMatrix3fv) X(UniformMatrix4fv)

}  // namespace

// Any failure, including a null getProc, leaves g_GL empty, because it is cleared first and the
// local table is copied in only at the end.
bool GL_LoadFunctions(void* (*getProc)(const char* name)) {
    GL_ClearFunctions();
    if (getProc == nullptr) return false;
    GLFunctions table{};
    bool complete = true;
// Each entry is copied from the void pointer by memcpy rather than cast, because converting an
// object pointer to a function pointer is only conditionally supported in C++. A missing name does
// not stop the loop; it only clears complete.
#define GL_LOAD(name)                                                                   \
    {                                                                                   \
        void* p = getProc("gl" #name);                                                  \
        if (p == nullptr) complete = false;                                             \
        std::memcpy(static_cast<void*>(&table.name), static_cast<void*>(&p), sizeof p); \
    }
    GL_FUNCTION_LIST(GL_LOAD)
#undef GL_LOAD
    if (!complete) return false;
    // The optional entries are fetched only after every required one was found, and a null result
    // here does not fail the load.
    void* p = getProc("glDrawRangeElements");
    std::memcpy(static_cast<void*>(&table.DrawRangeElements), static_cast<void*>(&p), sizeof p);
    p = getProc("glBlitFramebuffer");
    // The core name is tried first and the extension name is the fallback; if both are absent the
    // entry stays null.
    if (p == nullptr) p = getProc("glBlitFramebufferEXT");
    std::memcpy(static_cast<void*>(&table.BlitFramebuffer), static_cast<void*>(&p), sizeof p);
    g_GL = table;
    return true;
}

// The table is copied whole, so later changes to the caller's table are not seen.
void GL_SetFunctions(const GLFunctions& table) { g_GL = table; }

void GL_ClearFunctions() { g_GL = GLFunctions{}; }

// Only Clear and DrawArrays are checked, so a table installed by GL_SetFunctions can report true
// while other entries are null.
bool GL_HasFunctions() { return g_GL.Clear != nullptr && g_GL.DrawArrays != nullptr; }
