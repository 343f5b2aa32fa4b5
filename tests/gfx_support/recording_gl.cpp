#include "tests/gfx_support/recording_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstring>
#include <initializer_list>

#include "engine/gfx/gl_functions.h"

namespace {

RecordingGL g_Recorder;

void Record(const char* name, std::initializer_list<double> args) {
    if (!g_Recorder.recordCalls) return;
    g_Recorder.calls.push_back(RecordedCall{name, std::vector<double>(args)});
}

#define R(name, ...) Record(name, {__VA_ARGS__})

void Enable(unsigned cap) { R("Enable", double(cap)); }
void Disable(unsigned cap) { R("Disable", double(cap)); }
void BlendFunc(unsigned s, unsigned d) { R("BlendFunc", double(s), double(d)); }
void BlendFuncSeparate(unsigned s, unsigned d, unsigned as, unsigned ad) {
    R("BlendFuncSeparate", double(s), double(d), double(as), double(ad));
}
void DepthMask(unsigned char on) { R("DepthMask", double(on)); }
void DepthFunc(unsigned f) { R("DepthFunc", double(f)); }
void DepthRange(double n, double f) { R("DepthRange", n, f); }
void FrontFace(unsigned m) { R("FrontFace", double(m)); }
void ColorMask(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    R("ColorMask", double(r), double(g), double(b), double(a));
}
void StencilOp(unsigned f, unsigned z, unsigned p) { R("StencilOp", double(f), double(z), double(p)); }
void StencilFunc(unsigned f, int ref, unsigned mask) { R("StencilFunc", double(f), double(ref), double(mask)); }
void StencilMask(unsigned m) { R("StencilMask", double(m)); }
void Viewport(int x, int y, int w, int h) { R("Viewport", double(x), double(y), double(w), double(h)); }
void Scissor(int x, int y, int w, int h) { R("Scissor", double(x), double(y), double(w), double(h)); }
void ClearColor(float r, float g, float b, float a) { R("ClearColor", r, g, b, a); }
void ClearDepth(double d) { R("ClearDepth", d); }
void ClearStencil(int s) { R("ClearStencil", double(s)); }
void Clear(unsigned mask) { R("Clear", double(mask)); }
const unsigned char* GetString(unsigned name) {
    R("GetString", double(name));
    const std::string* s = nullptr;
    switch (name) {
        case GL_VERSION: s = &g_Recorder.version; break;
        case GL_VENDOR: s = &g_Recorder.vendor; break;
        case GL_SHADING_LANGUAGE_VERSION: s = &g_Recorder.glsl; break;
        case GL_EXTENSIONS: s = &g_Recorder.extensions; break;
        default: return nullptr;
    }
    return reinterpret_cast<const unsigned char*>(s->c_str());
}
void GetIntegerv(unsigned name, int* out) {
    R("GetIntegerv", double(name));
    *out = name == GL_MAX_TEXTURE_SIZE ? 4096 : 0;
}
void GetFloatv(unsigned name, float* out) {
    R("GetFloatv", double(name));
    *out = name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT ? 16.0f : 0.0f;
}
unsigned GetError() {
    const unsigned e = g_Recorder.pendingError;
    g_Recorder.pendingError = 0;
    return e;
}
void PixelStorei(unsigned name, int value) { R("PixelStorei", double(name), double(value)); }
void ReadPixels(int x, int y, int w, int h, unsigned format, unsigned type, void* out) {
    R("ReadPixels", double(x), double(y), double(w), double(h), double(format), double(type));
    (void)out;
}
void Finish() { R("Finish"); }

void GenTextures(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        g_Recorder.textures[out[i]] = RecordedTexture{};
    }
    R("GenTextures", double(n));
}
void DeleteTextures(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) g_Recorder.textures.erase(names[i]);
    R("DeleteTextures", double(n), n > 0 ? double(names[0]) : 0.0);
}
void BindTexture(unsigned target, unsigned name) {
    g_Recorder.boundTexture = name;
    R("BindTexture", double(target), double(name));
}
void ActiveTexture(unsigned unit) {
    g_Recorder.activeUnit = unit - GL_TEXTURE0;
    R("ActiveTexture", double(unit - GL_TEXTURE0));
}
void TexParameteri(unsigned target, unsigned name, int value) {
    auto it = g_Recorder.textures.find(g_Recorder.boundTexture);
    if (it != g_Recorder.textures.end()) it->second.parameters[name] = value;
    R("TexParameteri", double(target), double(name), double(value));
}
void TexParameterf(unsigned target, unsigned name, float value) {
    R("TexParameterf", double(target), double(name), value);
}
void TexImage2D(unsigned, int level, int, int w, int h, int, unsigned, unsigned, const void* pixels) {
    auto it = g_Recorder.textures.find(g_Recorder.boundTexture);
    if (it != g_Recorder.textures.end() && level == 0) {
        it->second.width = w;
        it->second.height = h;
        it->second.pixels.assign(static_cast<size_t>(w) * h * 4, 0);
        if (pixels != nullptr) std::memcpy(it->second.pixels.data(), pixels, it->second.pixels.size());
    }
    R("TexImage2D", double(level), double(w), double(h));
}
void TexSubImage2D(unsigned, int level, int x, int y, int w, int h, unsigned, unsigned, const void*) {
    R("TexSubImage2D", double(level), double(x), double(y), double(w), double(h));
}
void GenFramebuffers(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        g_Recorder.framebuffers[out[i]] = 0;
    }
    R("GenFramebuffers", double(n));
}
void DeleteFramebuffers(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) g_Recorder.framebuffers.erase(names[i]);
    R("DeleteFramebuffers", double(n));
}
void BindFramebuffer(unsigned target, unsigned name) { R("BindFramebuffer", double(target), double(name)); }
void FramebufferTexture2D(unsigned, unsigned attachment, unsigned, unsigned texture, int level) {
    R("FramebufferTexture2D", double(attachment), double(texture), double(level));
}
unsigned CheckFramebufferStatus(unsigned) { return GL_FRAMEBUFFER_COMPLETE; }
void BindBuffer(unsigned target, unsigned name) { R("BindBuffer", double(target), double(name)); }
void EnableVertexAttribArray(unsigned i) { R("EnableVertexAttribArray", double(i)); }
void DisableVertexAttribArray(unsigned i) { R("DisableVertexAttribArray", double(i)); }
void VertexAttribPointer(unsigned i, int size, unsigned type, unsigned char normalised, int stride,
                         const void* pointer) {
    if (i == 0) {
        g_Recorder.positionPointer = pointer;
        g_Recorder.positionStride = stride;
    }
    R("VertexAttribPointer", double(i), double(size), double(type), double(normalised), double(stride));
}
void DrawArrays(unsigned mode, int first, int count) {
    ++g_Recorder.drawCalls;
    g_Recorder.drawnVertices += static_cast<uint64_t>(count);
    if (g_Recorder.recordCalls && g_Recorder.positionPointer != nullptr) {
        g_Recorder.lastPositions.clear();
        const auto* base = static_cast<const uint8_t*>(g_Recorder.positionPointer);
        for (int i = first; i < first + count; ++i) {
            float xy[2];
            std::memcpy(xy, base + static_cast<size_t>(i) * g_Recorder.positionStride, sizeof xy);
            g_Recorder.lastPositions.emplace_back(xy[0], xy[1]);
        }
    }
    R("DrawArrays", double(mode), double(first), double(count));
}
unsigned CreateShader(unsigned kind) {
    const unsigned name = g_Recorder.nextName++;
    g_Recorder.shaders[name] = "";
    R("CreateShader", double(kind));
    return name;
}
void ShaderSource(unsigned shader, int count, const char* const* sources, const int*) {
    std::string text;
    for (int i = 0; i < count; ++i) text += sources[i];
    g_Recorder.shaders[shader] = text;
    R("ShaderSource", double(shader));
}
void CompileShader(unsigned shader) { R("CompileShader", double(shader)); }
void GetShaderiv(unsigned, unsigned, int* out) { *out = 1; }
void GetShaderInfoLog(unsigned, int size, int* length, char* out) {
    if (length) *length = 0;
    if (size > 0) out[0] = '\0';
}
void DeleteShader(unsigned shader) { R("DeleteShader", double(shader)); }
unsigned CreateProgram() {
    const unsigned name = g_Recorder.nextName++;
    g_Recorder.programs[name] = RecordedProgram{};
    R("CreateProgram");
    return name;
}
void AttachShader(unsigned program, unsigned shader) {
    g_Recorder.programs[program].shaders.push_back(shader);
    R("AttachShader", double(program), double(shader));
}
void BindAttribLocation(unsigned program, unsigned index, const char*) {
    R("BindAttribLocation", double(program), double(index));
}
void LinkProgram(unsigned program) {
    g_Recorder.programs[program].linked = true;
    R("LinkProgram", double(program));
}
void GetProgramiv(unsigned program, unsigned, int* out) { *out = g_Recorder.programs[program].linked ? 1 : 0; }
void GetProgramInfoLog(unsigned, int size, int* length, char* out) {
    if (length) *length = 0;
    if (size > 0) out[0] = '\0';
}
void DeleteProgram(unsigned program) {
    g_Recorder.programs.erase(program);
    R("DeleteProgram", double(program));
}
void UseProgram(unsigned program) {
    g_Recorder.currentProgram = program;
    R("UseProgram", double(program));
}
int GetUniformLocation(unsigned program, const char* name) {
    auto& uniforms = g_Recorder.programs[program].uniforms;
    auto it = uniforms.find(name);
    if (it != uniforms.end()) return it->second;
    const int location = static_cast<int>(uniforms.size());
    uniforms[name] = location;
    return location;
}
void Uniform1i(int location, int value) { R("Uniform1i", double(location), double(value)); }
void Uniform1f(int location, float value) { R("Uniform1f", double(location), value); }
void Uniform4f(int location, float x, float y, float z, float w) { R("Uniform4f", double(location), x, y, z, w); }
void UniformMatrix4fv(int location, int count, unsigned char transpose, const float*) {
    R("UniformMatrix4fv", double(location), double(count), double(transpose));
}

#undef R

const GLFunctions kTable = {
    Enable, Disable, BlendFunc, BlendFuncSeparate, DepthMask, DepthFunc, DepthRange, FrontFace, ColorMask,
    StencilOp, StencilFunc, StencilMask, Viewport, Scissor, ClearColor, ClearDepth, ClearStencil, Clear,
    GetString, GetIntegerv, GetFloatv, GetError, PixelStorei, ReadPixels, Finish, GenTextures, DeleteTextures,
    BindTexture, ActiveTexture, TexParameteri, TexParameterf, TexImage2D, TexSubImage2D, GenFramebuffers,
    DeleteFramebuffers, BindFramebuffer, FramebufferTexture2D, CheckFramebufferStatus, BindBuffer,
    EnableVertexAttribArray, DisableVertexAttribArray, VertexAttribPointer, DrawArrays, CreateShader,
    ShaderSource, CompileShader, GetShaderiv, GetShaderInfoLog, DeleteShader, CreateProgram, AttachShader,
    BindAttribLocation, LinkProgram, GetProgramiv, GetProgramInfoLog, DeleteProgram, UseProgram,
    GetUniformLocation, Uniform1i, Uniform1f, Uniform4f, UniformMatrix4fv,
};

}  // namespace

void RecordingGL::Install() { GL_SetFunctions(kTable); }

void RecordingGL::ClearCalls() {
    calls.clear();
    drawCalls = 0;
    drawnVertices = 0;
}

void RecordingGL::Reset() {
    g_Recorder = RecordingGL{};
    g_Recorder.Install();
}

int RecordingGL::Count(const std::string& name) const {
    int n = 0;
    for (const RecordedCall& c : calls) n += c.name == name ? 1 : 0;
    return n;
}

std::vector<RecordedCall> RecordingGL::Named(const std::string& name) const {
    std::vector<RecordedCall> out;
    for (const RecordedCall& c : calls)
        if (c.name == name) out.push_back(c);
    return out;
}

std::vector<std::string> RecordingGL::Names() const {
    std::vector<std::string> out;
    for (const RecordedCall& c : calls) out.push_back(c.name);
    return out;
}

RecordingGL& Recorder() { return g_Recorder; }
const GLFunctions& RecordingGLTable() { return kTable; }
