// The one table of OpenGL entry points the device layer calls. Nothing in
// engine/gfx calls OpenGL except through g_GL: the platform loads the table
// from the context's procedure lookup when the context is made, and unit
// tests install a recording table instead. The types are the plain C types
// behind the GL typedefs, so this header needs no GL header.
#pragma once

#include <cstddef>
#include <cstdint>

struct GLFunctions {
    // State.
    void (*Enable)(unsigned cap);
    void (*Disable)(unsigned cap);
    void (*BlendFunc)(unsigned source, unsigned destination);
    void (*BlendFuncSeparate)(unsigned source, unsigned destination, unsigned alphaSource,
                              unsigned alphaDestination);
    void (*DepthMask)(unsigned char on);
    void (*DepthFunc)(unsigned func);
    void (*DepthRange)(double nearValue, double farValue);
    void (*FrontFace)(unsigned mode);
    void (*ColorMask)(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    void (*StencilOp)(unsigned fail, unsigned depthFail, unsigned pass);
    void (*StencilFunc)(unsigned func, int reference, unsigned mask);
    void (*StencilMask)(unsigned mask);
    void (*Viewport)(int x, int y, int width, int height);
    void (*Scissor)(int x, int y, int width, int height);
    void (*ClearColor)(float r, float g, float b, float a);
    void (*ClearDepth)(double depth);
    void (*ClearStencil)(int value);
    void (*Clear)(unsigned mask);
    const unsigned char* (*GetString)(unsigned name);
    void (*GetIntegerv)(unsigned name, int* out);
    void (*GetFloatv)(unsigned name, float* out);
    unsigned (*GetError)();
    void (*PixelStorei)(unsigned name, int value);
    void (*ReadPixels)(int x, int y, int width, int height, unsigned format, unsigned type, void* out);
    void (*Finish)();

    // Textures.
    void (*GenTextures)(int count, unsigned* out);
    void (*DeleteTextures)(int count, const unsigned* names);
    void (*BindTexture)(unsigned target, unsigned name);
    void (*ActiveTexture)(unsigned unit);
    void (*TexParameteri)(unsigned target, unsigned name, int value);
    void (*TexParameterf)(unsigned target, unsigned name, float value);
    void (*TexImage2D)(unsigned target, int level, int internalFormat, int width, int height, int border,
                       unsigned format, unsigned type, const void* pixels);
    void (*TexSubImage2D)(unsigned target, int level, int x, int y, int width, int height, unsigned format,
                          unsigned type, const void* pixels);

    // Framebuffer objects.
    void (*GenFramebuffers)(int count, unsigned* out);
    void (*DeleteFramebuffers)(int count, const unsigned* names);
    void (*BindFramebuffer)(unsigned target, unsigned name);
    void (*FramebufferTexture2D)(unsigned target, unsigned attachment, unsigned textureTarget, unsigned texture,
                                 int level);
    unsigned (*CheckFramebufferStatus)(unsigned target);
    void (*GenRenderbuffers)(int count, unsigned* out);
    void (*DeleteRenderbuffers)(int count, const unsigned* names);
    void (*BindRenderbuffer)(unsigned target, unsigned name);
    void (*RenderbufferStorage)(unsigned target, unsigned internalFormat, int width, int height);
    void (*FramebufferRenderbuffer)(unsigned target, unsigned attachment, unsigned renderbufferTarget,
                                    unsigned renderbuffer);
    void (*DrawBuffer)(unsigned buffer);
    void (*DrawBuffers)(int count, const unsigned* buffers);
    void (*Flush)();
    // Optional: null when the context offers no framebuffer blit (GL 3.0 or
    // GL_EXT_framebuffer_blit); surfaces then reach the window by drawing.
    void (*BlitFramebuffer)(int sourceX0, int sourceY0, int sourceX1, int sourceY1, int destinationX0,
                            int destinationY0, int destinationX1, int destinationY1, unsigned mask, unsigned filter);

    // Drawing.
    void (*BindBuffer)(unsigned target, unsigned name);
    void (*GenBuffers)(int count, unsigned* out);
    void (*DeleteBuffers)(int count, const unsigned* names);
    void (*BufferData)(unsigned target, ptrdiff_t size, const void* data, unsigned usage);
    void (*EnableVertexAttribArray)(unsigned index);
    void (*DisableVertexAttribArray)(unsigned index);
    void (*VertexAttribPointer)(unsigned index, int size, unsigned type, unsigned char normalised, int stride,
                                const void* pointer);
    void (*DrawArrays)(unsigned mode, int first, int count);
    // Optional: null when the context lacks it (the batch then draws every
    // vertex it holds).
    void (*DrawRangeElements)(unsigned mode, unsigned start, unsigned end, int count, unsigned type,
                              const void* indices);

    // Programs.
    unsigned (*CreateShader)(unsigned kind);
    void (*ShaderSource)(unsigned shader, int count, const char* const* sources, const int* lengths);
    void (*CompileShader)(unsigned shader);
    void (*GetShaderiv)(unsigned shader, unsigned name, int* out);
    void (*GetShaderInfoLog)(unsigned shader, int size, int* length, char* out);
    void (*DeleteShader)(unsigned shader);
    unsigned (*CreateProgram)();
    void (*AttachShader)(unsigned program, unsigned shader);
    void (*BindAttribLocation)(unsigned program, unsigned index, const char* name);
    void (*LinkProgram)(unsigned program);
    void (*GetProgramiv)(unsigned program, unsigned name, int* out);
    void (*GetProgramInfoLog)(unsigned program, int size, int* length, char* out);
    void (*DeleteProgram)(unsigned program);
    void (*UseProgram)(unsigned program);
    int (*GetUniformLocation)(unsigned program, const char* name);
    void (*GetActiveUniform)(unsigned program, unsigned index, int bufferSize, int* length, int* size,
                             unsigned* type, char* name);
    int (*GetAttribLocation)(unsigned program, const char* name);
    void (*Uniform1i)(int location, int value);
    void (*Uniform1f)(int location, float value);
    void (*Uniform4f)(int location, float x, float y, float z, float w);
    void (*Uniform1iv)(int location, int count, const int* values);
    void (*Uniform2iv)(int location, int count, const int* values);
    void (*Uniform3iv)(int location, int count, const int* values);
    void (*Uniform4iv)(int location, int count, const int* values);
    void (*Uniform1fv)(int location, int count, const float* values);
    void (*Uniform2fv)(int location, int count, const float* values);
    void (*Uniform3fv)(int location, int count, const float* values);
    void (*Uniform4fv)(int location, int count, const float* values);
    void (*UniformMatrix2fv)(int location, int count, unsigned char transpose, const float* values);
    void (*UniformMatrix3fv)(int location, int count, unsigned char transpose, const float* values);
    void (*UniformMatrix4fv)(int location, int count, unsigned char transpose, const float* values);

    // Set by a table whose TexImage2D keeps only the sizes it is given (the
    // tests' recording table in long runs of whole games): textures made
    // from images are then sized from the image headers, not decoded.
    bool discardsTexels;
};

// The table in use; every entry is null until one is installed.
extern GLFunctions g_GL;

// Loads every entry through getProc (the context's procedure lookup). False
// when any entry is missing; the table is then left empty.
bool GL_LoadFunctions(void* (*getProc)(const char* name));
// Installs a ready-made table (tests install the recording one).
void GL_SetFunctions(const GLFunctions& table);
// Empties the table.
void GL_ClearFunctions();
// Whether a table is installed.
bool GL_HasFunctions();
