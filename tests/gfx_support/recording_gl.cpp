/*
 * Stands in for a GL context in tests: a table of GL entry points that keep a small model of GL
 * state in one shared recorder and log each call with its arguments widened to double. Entry
 * points first update the modelled state (bound names, textures and their texels, framebuffers and
 * attached renderbuffers, array buffers, attribute arrays, programs parsed from their GLSL) and
 * then append a RecordedCall unless recordCalls is false. Draws read their vertices back through
 * the attribute arrays into RecordedDraw entries, and ReadPixels answers from the texture attached
 * to the bound framebuffer. MakeTable wires the entry points into a GLFunctions table. Reset and
 * Install put it in place through GL_SetFunctions, and indexed draws and framebuffer blit are
 * added only by OfferIndexedDraws and OfferFramebufferBlit.
 */
#include "tests/gfx_support/recording_gl.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <sstream>

#include "engine/gfx/gl/gl_functions.h"

namespace {

// The one recorder every entry point reads and writes. Recorder() hands it out and Reset replaces
// it wholesale.
RecordingGL g_Recorder;

// When recordCalls is false nothing is appended, but each caller has already updated its modelled
// state, so counting runs still track binds, textures and programs.
void Record(const char* name, std::initializer_list<double> args) {
    if (!g_Recorder.recordCalls) return;
    g_Recorder.calls.push_back(RecordedCall{name, std::vector<double>(args)});
}

// Each entry point passes its arguments as a brace list, so R("Finish") records an empty argument
// list.
#define R(name, ...) Record(name, {__VA_ARGS__})

// Only the scissor test is kept as state, because Clear treats a scissored depth or stencil clear
// as partial. Other caps are only recorded.
void Enable(unsigned cap) {
    if (cap == GL_SCISSOR_TEST) g_Recorder.scissorTest = true;
    R("Enable", double(cap));
}
void Disable(unsigned cap) {
    if (cap == GL_SCISSOR_TEST) g_Recorder.scissorTest = false;
    R("Disable", double(cap));
}
void BlendFunc(unsigned s, unsigned d) { R("BlendFunc", double(s), double(d)); }
void BlendFuncSeparate(unsigned s, unsigned d, unsigned as, unsigned ad) {
    R("BlendFuncSeparate", double(s), double(d), double(as), double(ad));
}
// Kept because Clear counts a depth clear made with depth writes off as partial.
void DepthMask(unsigned char on) {
    g_Recorder.depthMask = on != 0;
    R("DepthMask", double(on));
}
void DepthFunc(unsigned f) { R("DepthFunc", double(f)); }
void DepthRange(double n, double f) { R("DepthRange", n, f); }
void FrontFace(unsigned m) { R("FrontFace", double(m)); }
void ColorMask(unsigned char r, unsigned char g, unsigned char b, unsigned char a) {
    R("ColorMask", double(r), double(g), double(b), double(a));
}
void StencilOp(unsigned f, unsigned z, unsigned p) { R("StencilOp", double(f), double(z), double(p)); }
void StencilFunc(unsigned f, int ref, unsigned mask) { R("StencilFunc", double(f), double(ref), double(mask)); }
// Kept because Clear counts a stencil clear as partial when any of the low 8 mask bits is off, for
// example 0x0F.
void StencilMask(unsigned m) {
    g_Recorder.stencilMask = m;
    R("StencilMask", double(m));
}
void Viewport(int x, int y, int w, int h) { R("Viewport", double(x), double(y), double(w), double(h)); }
void Scissor(int x, int y, int w, int h) { R("Scissor", double(x), double(y), double(w), double(h)); }
void ClearColor(float r, float g, float b, float a) { R("ClearColor", r, g, b, a); }
// Stored so that a full Clear can write the value into attached depth renderbuffers.
void ClearDepth(double d) {
    g_Recorder.clearDepth = d;
    R("ClearDepth", d);
}
// Stored so that a full Clear can write the value into attached stencil renderbuffers.
void ClearStencil(int s) {
    g_Recorder.clearStencil = s;
    R("ClearStencil", double(s));
}
// Depth and stencil clears reach the renderbuffers attached to the bound
// framebuffer at the matching points; one through the scissor, or through
// a write mask that keeps some bits, reaches part of them.
void Clear(unsigned mask) {
    // Only a non-zero bound framebuffer with renderbuffers attached is modelled. A clear of
    // framebuffer 0 is only recorded. Example: a GL_DEPTH_BUFFER_BIT clear, a renderbuffer at
    // GL_DEPTH_STENCIL_ATTACHMENT, depth writes on and no scissor sets its depth to clearDepth and
    // leaves its stencil as it was.
    auto fb = g_Recorder.attachedRenderbuffers.find(g_Recorder.boundFramebuffer);
    if (g_Recorder.boundFramebuffer != 0 && fb != g_Recorder.attachedRenderbuffers.end()) {
        for (const auto& [point, name] : fb->second) {
            auto rb = g_Recorder.renderbuffers.find(name);
            // An attachment whose renderbuffer has since been deleted is skipped.
            if (rb == g_Recorder.renderbuffers.end()) continue;
            const bool depth = (mask & GL_DEPTH_BUFFER_BIT) != 0 &&
                               (point == GL_DEPTH_ATTACHMENT || point == GL_DEPTH_STENCIL_ATTACHMENT);
            const bool stencil = (mask & GL_STENCIL_BUFFER_BIT) != 0 &&
                                 (point == GL_STENCIL_ATTACHMENT || point == GL_DEPTH_STENCIL_ATTACHMENT);
            if (!depth && !stencil) continue;
            const bool masked = (depth && !g_Recorder.depthMask) || (stencil && (g_Recorder.stencilMask & 0xFF) != 0xFF);
            // A partial clear keeps the earlier depth and stencil values and only sets the flag.
            // The next full clear of that buffer resets the flag.
            if (g_Recorder.scissorTest || masked) {
                rb->second.partlyCleared = true;
                continue;
            }
            rb->second.partlyCleared = false;
            if (depth) rb->second.depth = g_Recorder.clearDepth;
            if (stencil) rb->second.stencil = g_Recorder.clearStencil;
        }
    }
    R("Clear", double(mask));
}
// Only four names are answered, each from a recorder string. The pointer lives inside that string,
// so it lasts only until the field is changed or the recorder is reset.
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
// The answers are fixed: 4096 for the largest texture, the recorder's colour attachment count,
// GL_BACK for the draw buffer, and 0 for any other name.
void GetIntegerv(unsigned name, int* out) {
    R("GetIntegerv", double(name));
    switch (name) {
        case GL_MAX_TEXTURE_SIZE: *out = 4096; break;
        case GL_MAX_COLOR_ATTACHMENTS: *out = g_Recorder.maxColourAttachments; break;
        case GL_DRAW_BUFFER: *out = GL_BACK; break;
        default: *out = 0; break;
    }
}
// Only the maximum anisotropy is answered, with 16. Every other name reads 0.
void GetFloatv(unsigned name, float* out) {
    R("GetFloatv", double(name));
    *out = name == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT ? 16.0f : 0.0f;
}
// A test can plant one error in pendingError. Exactly one GetError call sees it, because it is
// cleared on read. The call itself is not recorded.
unsigned GetError() {
    const unsigned e = g_Recorder.pendingError;
    g_Recorder.pendingError = 0;
    return e;
}
void PixelStorei(unsigned name, int value) { R("PixelStorei", double(name), double(value)); }
// Writes 4 bytes per pixel with rows packed at w*4, whatever the format, type or pixel store
// settings. Pixels that fall outside the texture, or any pixel when no texels were kept, are left
// untouched in out. Example: x=1, y=0, w=2, h=1 on a 4-wide texture copies texels 1 and 2 into
// bytes 0 to 7.
void ReadPixels(int x, int y, int w, int h, unsigned format, unsigned type, void* out) {
    R("ReadPixels", double(x), double(y), double(w), double(h), double(format), double(type));
    // Reading a framebuffer gives the texels of the texture attached to it.
    auto fb = g_Recorder.framebuffers.find(g_Recorder.boundFramebuffer);
    // Answers only when the bound name came from GenFramebuffers.
    if (fb == g_Recorder.framebuffers.end()) return;
    auto t = g_Recorder.textures.find(fb->second);
    // Answers only when a texture is attached at colour attachment 0.
    if (t == g_Recorder.textures.end()) return;
    const RecordedTexture& tex = t->second;
    auto* bytes = static_cast<uint8_t*>(out);
    for (int row = 0; row < h; ++row)
        for (int column = 0; column < w; ++column) {
            const int sx = x + column, sy = y + row;
            if (sx < 0 || sy < 0 || sx >= tex.width || sy >= tex.height || tex.pixels.empty()) continue;
            std::memcpy(bytes + (static_cast<size_t>(row) * w + column) * 4,
                        tex.pixels.data() + (static_cast<size_t>(sy) * tex.width + sx) * 4, 4);
        }
}
void Finish() { R("Finish"); }
void Flush() { R("Flush"); }

// One counter, nextName, names textures, framebuffers, renderbuffers, buffers, shaders and
// programs, so no two objects of any kind share a name.
void GenTextures(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        g_Recorder.textures[out[i]] = RecordedTexture{};
    }
    R("GenTextures", double(n));
}
// Besides the count, only the first name is recorded.
void DeleteTextures(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) g_Recorder.textures.erase(names[i]);
    R("DeleteTextures", double(n), n > 0 ? double(names[0]) : 0.0);
}
void BindTexture(unsigned target, unsigned name) {
    g_Recorder.boundTexture = name;
    R("BindTexture", double(target), double(name));
}
// The unit is kept and recorded as an offset from GL_TEXTURE0, so GL_TEXTURE0 + 2 becomes 2.
void ActiveTexture(unsigned unit) {
    g_Recorder.activeUnit = unit - GL_TEXTURE0;
    R("ActiveTexture", double(unit - GL_TEXTURE0));
}
// Integer parameters are stored on whichever texture is bound, whatever the target. Float
// parameters are only recorded.
void TexParameteri(unsigned target, unsigned name, int value) {
    auto it = g_Recorder.textures.find(g_Recorder.boundTexture);
    if (it != g_Recorder.textures.end()) it->second.parameters[name] = value;
    R("TexParameteri", double(target), double(name), double(value));
}
void TexParameterf(unsigned target, unsigned name, float value) {
    R("TexParameterf", double(target), double(name), value);
}
// Level 0 sets the texture's size, and t.levels grows to hold any level. Texels take 2 bytes for
// GL_UNSIGNED_SHORT_4_4_4_4 and 4 bytes otherwise, and the buffer is zero-filled when pixels is
// null. Example: an 8x4 RGBA level 0 keeps 128 bytes and copies them to t.pixels. With keepTexels
// false every level is emptied, so ReadPixels copies nothing.
void TexImage2D(unsigned, int level, int internalFormat, int w, int h, int, unsigned format, unsigned type,
                const void* pixels) {
    auto it = g_Recorder.textures.find(g_Recorder.boundTexture);
    if (it != g_Recorder.textures.end()) {
        RecordedTexture& t = it->second;
        if (level == 0) {
            t.width = w;
            t.height = h;
        }
        if (static_cast<size_t>(level) >= t.levels.size()) t.levels.resize(static_cast<size_t>(level) + 1);
        std::vector<uint8_t>& bytes = t.levels[static_cast<size_t>(level)];
        if (g_Recorder.keepTexels) {
            const size_t texel = type == GL_UNSIGNED_SHORT_4_4_4_4 ? 2 : 4;
            bytes.assign(static_cast<size_t>(w) * h * texel, 0);
            if (pixels != nullptr) std::memcpy(bytes.data(), pixels, bytes.size());
        } else {
            bytes.clear();
        }
        if (level == 0) t.pixels = bytes;
    }
    R("TexImage2D", double(level), double(w), double(h), double(internalFormat), double(format), double(type));
}
// Texels are not updated here. Only the region is recorded.
void TexSubImage2D(unsigned, int level, int x, int y, int w, int h, unsigned, unsigned, const void*) {
    R("TexSubImage2D", double(level), double(x), double(y), double(w), double(h));
}
// A new framebuffer starts with no colour texture (0).
void GenFramebuffers(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        g_Recorder.framebuffers[out[i]] = 0;
    }
    R("GenFramebuffers", double(n));
}
void DeleteFramebuffers(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) {
        g_Recorder.framebuffers.erase(names[i]);
        // The attachment map is dropped with the framebuffer, so Clear finds nothing under a
        // deleted name.
        g_Recorder.attachedRenderbuffers.erase(names[i]);
    }
    R("DeleteFramebuffers", double(n));
}
// There is one binding for every target, so read and draw framebuffers are not told apart.
void BindFramebuffer(unsigned target, unsigned name) {
    g_Recorder.boundFramebuffer = name;
    R("BindFramebuffer", double(target), double(name));
}
void FramebufferTexture2D(unsigned, unsigned attachment, unsigned, unsigned texture, int level) {
    // Only colour attachment 0 is modelled, and only for a bound name that came from
    // GenFramebuffers. Any other attachment is only recorded.
    if (attachment == GL_COLOR_ATTACHMENT0) {
        auto it = g_Recorder.framebuffers.find(g_Recorder.boundFramebuffer);
        if (it != g_Recorder.framebuffers.end()) it->second = texture;
    }
    R("FramebufferTexture2D", double(attachment), double(texture), double(level));
}
// Always reports complete, and the check is not recorded.
unsigned CheckFramebufferStatus(unsigned) { return GL_FRAMEBUFFER_COMPLETE; }
void GenRenderbuffers(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        g_Recorder.renderbuffers[out[i]] = RecordedRenderbuffer{};
    }
    R("GenRenderbuffers", double(n));
}
void DeleteRenderbuffers(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) g_Recorder.renderbuffers.erase(names[i]);
    R("DeleteRenderbuffers", double(n));
}
void BindRenderbuffer(unsigned target, unsigned name) {
    g_Recorder.boundRenderbuffer = name;
    R("BindRenderbuffer", double(target), double(name));
}
void RenderbufferStorage(unsigned, unsigned format, int w, int h) {
    auto rb = g_Recorder.renderbuffers.find(g_Recorder.boundRenderbuffer);
    // Storage replaces the record with a new one holding only the format, so earlier clear results
    // and the partly-cleared flag do not carry over.
    if (rb != g_Recorder.renderbuffers.end()) rb->second = RecordedRenderbuffer{format};
    R("RenderbufferStorage", double(format), double(w), double(h));
}
void FramebufferRenderbuffer(unsigned, unsigned attachment, unsigned, unsigned renderbuffer) {
    // Attaching to framebuffer 0 is only recorded. Passing renderbuffer 0 detaches whatever sat at
    // that point.
    if (g_Recorder.boundFramebuffer != 0) {
        auto& points = g_Recorder.attachedRenderbuffers[g_Recorder.boundFramebuffer];
        if (renderbuffer != 0)
            points[attachment] = renderbuffer;
        else
            points.erase(attachment);
    }
    R("FramebufferRenderbuffer", double(attachment), double(renderbuffer));
}
void DrawBuffer(unsigned buffer) { R("DrawBuffer", double(buffer)); }
// Records directly instead of through R, because the argument list grows with n: the count, then
// each buffer.
void DrawBuffers(int n, const unsigned* buffers) {
    std::vector<double> args{double(n)};
    for (int i = 0; i < n; ++i) args.push_back(double(buffers[i]));
    if (g_Recorder.recordCalls) g_Recorder.calls.push_back(RecordedCall{"DrawBuffers", args});
}
void BindBuffer(unsigned target, unsigned name) {
    // Only the GL_ARRAY_BUFFER binding is tracked. Other targets are only recorded.
    if (target == GL_ARRAY_BUFFER) g_Recorder.boundArrayBuffer = name;
    R("BindBuffer", double(target), double(name));
}
void GenBuffers(int n, unsigned* out) {
    for (int i = 0; i < n; ++i) {
        out[i] = g_Recorder.nextName++;
        // Creates an empty byte store under the new name.
        g_Recorder.arrayBuffers[out[i]];
    }
    R("GenBuffers", double(n));
}
// Unlike the other Delete entries, this makes one record per name, carrying the name and not the
// count. A deleted buffer that is still bound is unbound.
void DeleteBuffers(int n, const unsigned* names) {
    for (int i = 0; i < n; ++i) {
        g_Recorder.arrayBuffers.erase(names[i]);
        if (g_Recorder.boundArrayBuffer == names[i]) g_Recorder.boundArrayBuffer = 0;
        R("DeleteBuffers", double(names[i]));
    }
}
void BufferData(unsigned target, ptrdiff_t size, const void* data, unsigned usage) {
    // Copies size bytes into the bound array buffer, replacing what it held. Other targets, or no
    // bound buffer, are only recorded.
    if (target == GL_ARRAY_BUFFER && g_Recorder.boundArrayBuffer != 0) {
        auto& bytes = g_Recorder.arrayBuffers[g_Recorder.boundArrayBuffer];
        const auto* p = static_cast<const uint8_t*>(data);
        bytes.assign(p, p + size);
    }
    R("BufferData", double(target), double(size), double(usage));
}
void EnableVertexAttribArray(unsigned i) {
    // Only 16 attribute slots are modelled. Higher indices are only recorded.
    if (i < 16) g_Recorder.attributes[i].enabled = true;
    R("EnableVertexAttribArray", double(i));
}
void DisableVertexAttribArray(unsigned i) {
    if (i < 16) g_Recorder.attributes[i].enabled = false;
    R("DisableVertexAttribArray", double(i));
}
void VertexAttribPointer(unsigned i, int size, unsigned type, unsigned char normalised, int stride,
                         const void* pointer) {
    if (i < 16) {
        // Stride 0: the elements lie back to back.
        const int bytes = type == GL_FLOAT ? 4 : type == GL_UNSIGNED_BYTE ? 1 : 4;
        const bool enabled = g_Recorder.attributes[i].enabled;
        // Keeps the slot's enabled flag, and captures the bound array buffer so that pointer is
        // later read as an offset into it. Example: 2 floats with stride 0 give stride 8, and 4
        // unsigned bytes with stride 0 give stride 4.
        g_Recorder.attributes[i] = {pointer, size, stride != 0 ? stride : size * bytes, type,
                                    g_Recorder.boundArrayBuffer, enabled};
    }
    // Slot 0 is also copied, with its raw stride, into the position fields that DrawArrays and
    // DrawRangeElements use for lastPositions, whatever names the program gives its attributes.
    if (i == 0) {
        g_Recorder.positionPointer = pointer;
        g_Recorder.positionStride = stride;
        g_Recorder.positionBuffer = g_Recorder.boundArrayBuffer;
    }
    R("VertexAttribPointer", double(i), double(size), double(type), double(normalised), double(stride));
}
// Where an attribute array's data starts (through its array buffer when it
// was set with one); null when it has none.
const uint8_t* AttributeBase(const RecordingGL::AttributeArray& a) {
    // A disabled array has no data. A client pointer is used as given. A buffer-backed pointer is
    // a byte offset, so offset 8 into a 48-byte buffer gives data()+8.
    if (!a.enabled) return nullptr;
    if (a.buffer == 0) return static_cast<const uint8_t*>(a.pointer);
    auto it = g_Recorder.arrayBuffers.find(a.buffer);
    if (it == g_Recorder.arrayBuffers.end() || it->second.empty()) return nullptr;
    return it->second.data() + reinterpret_cast<uintptr_t>(a.pointer);
}

// The location is the name's index among the current program's attributes in declaration order, as
// parsed at link. It matches GetAttribLocation within the 16 modelled slots, and is -1 when there
// is no current program or no such name.
int AttributeLocation(const char* name) {
    auto it = g_Recorder.programs.find(g_Recorder.currentProgram);
    if (it == g_Recorder.programs.end()) return -1;
    const std::vector<std::string>& names = it->second.attributes;
    for (size_t i = 0; i < names.size() && i < 16; ++i)
        if (names[i] == name) return static_cast<int>(i);
    return -1;
}

// Keeps the draw and its vertices (float positions and coordinates, byte
// colours: the layouts the device sends).
template <typename IndexOf>
void RecordDraw(unsigned mode, int count, IndexOf indexOf) {
    // Unlike the counters in its callers, no draw is kept when not recording.
    if (!g_Recorder.recordCalls) return;
    RecordedDraw d;
    d.mode = mode;
    d.texture = g_Recorder.boundTexture;
    d.framebuffer = g_Recorder.boundFramebuffer;
    // Without an in_Position attribute the position is read from slot 0.
    int position = AttributeLocation("in_Position");
    if (position < 0) position = 0;
    const int uv = AttributeLocation("in_TextureCoord"), colour = AttributeLocation("in_Colour");
    const RecordingGL::AttributeArray& pa = g_Recorder.attributes[position];
    const uint8_t* pbase = AttributeBase(pa);
    // Coordinates are read only from a float array and colours only from an unsigned-byte array.
    // Any other type leaves those vertex fields at their defaults.
    const uint8_t* tbase = uv >= 0 && g_Recorder.attributes[uv].type == GL_FLOAT ? AttributeBase(g_Recorder.attributes[uv]) : nullptr;
    const uint8_t* cbase = colour >= 0 && g_Recorder.attributes[colour].type == GL_UNSIGNED_BYTE
                               ? AttributeBase(g_Recorder.attributes[colour])
                               : nullptr;
    // A draw without float positions is not kept at all.
    if (pbase == nullptr || pa.type != GL_FLOAT) return;
    d.vertices.reserve(static_cast<size_t>(count));
    for (int k = 0; k < count; ++k) {
        // indexOf maps the k-th vertex drawn to its vertex index. For DrawArrays with first 4 and
        // count 3, the positions are read at pbase + 4, 5 and 6 times the stride.
        const size_t i = static_cast<size_t>(indexOf(k));
        RecordedVertex v;
        std::memcpy(&v.x, pbase + i * static_cast<size_t>(pa.stride), sizeof(float));
        std::memcpy(&v.y, pbase + i * static_cast<size_t>(pa.stride) + sizeof(float), sizeof(float));
        if (tbase != nullptr) {
            const size_t at = i * static_cast<size_t>(g_Recorder.attributes[uv].stride);
            std::memcpy(&v.u, tbase + at, sizeof(float));
            std::memcpy(&v.v, tbase + at + sizeof(float), sizeof(float));
        }
        if (cbase != nullptr)
            std::memcpy(&v.colour, cbase + i * static_cast<size_t>(g_Recorder.attributes[colour].stride), 4);
        d.vertices.push_back(v);
    }
    g_Recorder.draws.push_back(std::move(d));
}

// The draw count and vertex count grow even when calls are not recorded, which is what counting
// runs read.
void DrawArrays(unsigned mode, int first, int count) {
    RecordDraw(mode, count, [first](int k) { return first + k; });
    ++g_Recorder.drawCalls;
    g_Recorder.drawnVertices += static_cast<uint64_t>(count);
    const uint8_t* base = static_cast<const uint8_t*>(g_Recorder.positionPointer);
    // The position base comes from slot 0 through the fields set by VertexAttribPointer,
    // separately from RecordDraw's lookup through the program.
    if (g_Recorder.positionBuffer != 0) {
        // Drawing from an array buffer: the pointer is an offset into it.
        auto it = g_Recorder.arrayBuffers.find(g_Recorder.positionBuffer);
        base = it == g_Recorder.arrayBuffers.end() || it->second.empty()
                   ? nullptr
                   : it->second.data() + reinterpret_cast<uintptr_t>(g_Recorder.positionPointer);
    }
    // lastPositions is replaced only when recording and the base is found. Otherwise it keeps the
    // previous draw's positions.
    if (g_Recorder.recordCalls && base != nullptr) {
        g_Recorder.lastPositions.clear();
        for (int i = first; i < first + count; ++i) {
            float xy[2];
            std::memcpy(xy, base + static_cast<size_t>(i) * g_Recorder.positionStride, sizeof xy);
            g_Recorder.lastPositions.emplace_back(xy[0], xy[1]);
        }
    }
    R("DrawArrays", double(mode), double(first), double(count));
}
// Drawn from client-side 16-bit indices only (what the batch sends); the
// positions are recorded through the indices, as the triangles see them.
void DrawRangeElements(unsigned mode, unsigned start, unsigned end, int count, unsigned type, const void* indices) {
    if (type == GL_UNSIGNED_SHORT) {
        const auto* index = static_cast<const uint16_t*>(indices);
        RecordDraw(mode, count, [index](int k) { return index[k]; });
    }
    ++g_Recorder.drawCalls;
    g_Recorder.drawnVertices += static_cast<uint64_t>(count);
    const auto* base = static_cast<const uint8_t*>(g_Recorder.positionPointer);
    // lastPositions is filled only when the positions come from a client pointer, not from an
    // array buffer.
    if (g_Recorder.recordCalls && base != nullptr && g_Recorder.positionBuffer == 0 && type == GL_UNSIGNED_SHORT) {
        g_Recorder.lastPositions.clear();
        const auto* index = static_cast<const uint16_t*>(indices);
        for (int i = 0; i < count; ++i) {
            float xy[2];
            std::memcpy(xy, base + static_cast<size_t>(index[i]) * g_Recorder.positionStride, sizeof xy);
            g_Recorder.lastPositions.emplace_back(xy[0], xy[1]);
            // An index outside [start, end] sets indexOutOfRange. Example: start 0, end 3 and an
            // index of 5. The flag is never cleared here or by ClearCalls, only when Reset
            // replaces the recorder.
            if (index[i] < start || index[i] > end) g_Recorder.indexOutOfRange = true;
        }
    }
    R("DrawRangeElements", double(mode), double(start), double(end), double(count), double(type));
}
// Only recorded. It is in a table only after OfferFramebufferBlit.
void BlitFramebuffer(int sx0, int sy0, int sx1, int sy1, int dx0, int dy0, int dx1, int dy1, unsigned mask,
                     unsigned filter) {
    R("BlitFramebuffer", double(sx0), double(sy0), double(sx1), double(sy1), double(dx0), double(dy0), double(dx1),
      double(dy1), double(mask), double(filter));
}
// Returns 0 for any word that is not one of the listed GLSL types, struct names included, and
// callers use 0 to mean "not a type".
unsigned TypeOf(const std::string& word) {
    static const std::map<std::string, unsigned> kTypes = {
        {"float", GL_FLOAT},       {"vec2", GL_FLOAT_VEC2},   {"vec3", GL_FLOAT_VEC3},
        {"vec4", GL_FLOAT_VEC4},   {"int", GL_INT},           {"ivec2", GL_INT_VEC2},
        {"ivec3", GL_INT_VEC3},    {"ivec4", GL_INT_VEC4},    {"bool", GL_BOOL},
        {"bvec2", GL_BOOL_VEC2},   {"bvec3", GL_BOOL_VEC3},   {"bvec4", GL_BOOL_VEC4},
        {"mat2", GL_FLOAT_MAT2},   {"mat3", GL_FLOAT_MAT3},   {"mat4", GL_FLOAT_MAT4},
        {"sampler2D", GL_SAMPLER_2D}, {"samplerCube", GL_SAMPLER_CUBE}};
    auto it = kTypes.find(word);
    return it != kTypes.end() ? it->second : 0;
}

// "type name[size]" with the size a number or a #define of the source.
void Declare(const std::string& type, std::string name, const std::map<std::string, std::string>& defines,
             std::vector<RecordedUniform>& out, const std::string& prefix) {
    // Example: "weights[COUNT]" with "#define COUNT 8" gives size 8. A size that is not a number
    // parses as 0 and is stored as 1, and the brackets are cut from the name.
    int size = 1;
    const size_t bracket = name.find('[');
    if (bracket != std::string::npos) {
        std::string count = name.substr(bracket + 1, name.find(']') - bracket - 1);
        auto d = defines.find(count);
        if (d != defines.end()) count = d->second;
        size = std::atoi(count.c_str());
        name.resize(bracket);
    }
    const unsigned t = TypeOf(type);
    // Declarations of an unlisted type are dropped.
    if (t == 0) return;
    const std::string full = prefix + name;
    // A name declared again, for example the same uniform in both shaders, is kept once.
    for (const RecordedUniform& u : out)
        if (u.name == full) return;
    out.push_back(RecordedUniform{full, t, size > 0 ? size : 1});
}

// Uniform and attribute declarations of a GLSL text (the recorder does not
// compile: a declaration counts as active).
void ParseDeclarations(const std::string& source, RecordedProgram& p) {
    // Reads one declaration per line: ';', '{' and '}' become spaces before the line is split into
    // words. A "#define" maps its name to its next word for Declare's array sizes.
    std::map<std::string, std::string> defines;
    std::map<std::string, std::vector<std::pair<std::string, std::string>>> structs;
    std::istringstream lines(source);
    std::string line, open;
    while (std::getline(lines, line)) {
        for (char& c : line)
            if (c == ';' || c == '{' || c == '}') c = ' ';
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string word; words >> word;) w.push_back(word);
        if (w.empty()) continue;
        if (w[0] == "#define" && w.size() >= 3) defines[w[1]] = w[2];
        // "struct Light {" opens a struct. Each following line that starts with a listed type adds
        // a member. Blank lines, including the one left by a closing brace, keep it open, and the
        // first other line closes it.
        if (w[0] == "struct" && w.size() >= 2) {
            open = w[1];
            structs[open];
            continue;
        }
        if (!open.empty()) {
            if (line.find_first_not_of(' ') == std::string::npos) continue;
            if (w.size() >= 2 && TypeOf(w[0]) != 0) {
                structs[open].emplace_back(w[0], w[1]);
                continue;
            }
            open.clear();
        }
        if (w[0] == "uniform" || w[0] == "attribute") {
            size_t i = 1;
            while (i < w.size() && TypeOf(w[i]) == 0 && structs.count(w[i]) == 0) ++i;  // qualifiers
            if (i + 1 >= w.size()) continue;
            // Attributes are kept by name only, once each, in order of first declaration, and that
            // order gives their locations.
            if (w[0] == "attribute") {
                if (std::find(p.attributes.begin(), p.attributes.end(), w[i + 1]) == p.attributes.end())
                    p.attributes.push_back(w[i + 1]);
                continue;
            }
            auto st = structs.find(w[i]);
            if (st != structs.end()) {
                // A struct uniform expands to one uniform per member. Example: "uniform Light
                // light" with members "vec3 colour" and "float range" gives light.colour and
                // light.range.
                for (const auto& member : st->second) Declare(member.first, member.second, defines, p.active, w[i + 1] + ".");
                continue;
            }
            Declare(w[i], w[i + 1], defines, p.active, "");
        }
    }
}

// The source starts empty until ShaderSource. The kind is recorded but not kept.
unsigned CreateShader(unsigned kind) {
    const unsigned name = g_Recorder.nextName++;
    g_Recorder.shaders[name] = "";
    R("CreateShader", double(kind));
    return name;
}
// The length array is ignored, so each part must be null-terminated. The parts are joined in
// order.
void ShaderSource(unsigned shader, int count, const char* const* sources, const int*) {
    std::string text;
    for (int i = 0; i < count; ++i) text += sources[i];
    g_Recorder.shaders[shader] = text;
    R("ShaderSource", double(shader));
}
void CompileShader(unsigned shader) { R("CompileShader", double(shader)); }
// A compile fails only when a non-empty failCompileMarker appears in the shader's source.
// CompileShader itself does nothing else.
bool CompileFails(unsigned shader) {
    return !g_Recorder.failCompileMarker.empty() &&
           g_Recorder.shaders[shader].find(g_Recorder.failCompileMarker) != std::string::npos;
}
// Status and log length both follow CompileFails, so a failing shader reports status 0 and a
// non-zero log length.
void GetShaderiv(unsigned shader, unsigned name, int* out) {
    if (name == GL_COMPILE_STATUS)
        *out = CompileFails(shader) ? 0 : 1;
    else if (name == GL_INFO_LOG_LENGTH)
        *out = CompileFails(shader) ? 16 : 0;
    else
        *out = 0;
}
// At most size-1 characters are copied and then terminated. Example: size 8 gives "compile". Size
// 0 writes nothing.
void GetShaderInfoLog(unsigned shader, int size, int* length, char* out) {
    const std::string log = CompileFails(shader) ? "compile failed" : "";
    const int n = std::min<int>(static_cast<int>(log.size()), size - 1);
    if (length) *length = n;
    if (size > 0) {
        std::memcpy(out, log.data(), static_cast<size_t>(n > 0 ? n : 0));
        out[n > 0 ? n : 0] = '\0';
    }
}
void DeleteShader(unsigned shader) { R("DeleteShader", double(shader)); }
// Each program starts as a fresh record with no shaders and no declarations.
unsigned CreateProgram() {
    const unsigned name = g_Recorder.nextName++;
    g_Recorder.programs[name] = RecordedProgram{};
    R("CreateProgram");
    return name;
}
void AttachShader(unsigned program, unsigned shader) {
    // The program record is looked up with operator[], so attaching to an unknown name creates it.
    g_Recorder.programs[program].shaders.push_back(shader);
    R("AttachShader", double(program), double(shader));
}
void BindAttribLocation(unsigned program, unsigned index, const char*) {
    R("BindAttribLocation", double(program), double(index));
}
// Each link starts over: declarations are cleared and reparsed from every attached shader in
// attach order. The program fails to link if any source holds a non-empty failLinkMarker.
void LinkProgram(unsigned program) {
    RecordedProgram& p = g_Recorder.programs[program];
    p.linked = true;
    p.active.clear();
    p.attributes.clear();
    for (unsigned shader : p.shaders) {
        const std::string& source = g_Recorder.shaders[shader];
        if (!g_Recorder.failLinkMarker.empty() && source.find(g_Recorder.failLinkMarker) != std::string::npos)
            p.linked = false;
        ParseDeclarations(source, p);
    }
    R("LinkProgram", double(program));
}
void GetProgramiv(unsigned program, unsigned name, int* out) {
    const RecordedProgram& p = g_Recorder.programs[program];
    switch (name) {
        case GL_LINK_STATUS: *out = p.linked ? 1 : 0; break;
        // Counts the uniforms parsed at link, struct members one by one.
        case GL_ACTIVE_UNIFORMS: *out = static_cast<int>(p.active.size()); break;
        case GL_INFO_LOG_LENGTH: *out = p.linked ? 0 : 12; break;
        default: *out = 0; break;
    }
}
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
// A trailing "[0]" is stripped, so "lights[0]" and "lights" share one location. Undeclared names
// give -1.
int GetUniformLocation(unsigned program, const char* name) {
    RecordedProgram& p = g_Recorder.programs[program];
    std::string key = name;
    if (key.size() > 3 && key.compare(key.size() - 3, 3, "[0]") == 0) key.resize(key.size() - 3);
    bool declared = false;
    for (const RecordedUniform& u : p.active) declared = declared || u.name == key;
    if (!declared) return -1;
    auto it = p.uniforms.find(key);
    if (it != p.uniforms.end()) return it->second;
    // Locations are handed out in order of first query, from 0, and stay fixed after that. Asking
    // for "b" and then "a" gives b=0 and a=1, and asking for "b" again gives 0.
    const int location = static_cast<int>(p.uniforms.size());
    p.uniforms[key] = location;
    return location;
}
void GetActiveUniform(unsigned program, unsigned index, int bufferSize, int* length, int* size, unsigned* type,
                      char* name) {
    const RecordedProgram& p = g_Recorder.programs[program];
    // An index past the active list leaves every output untouched.
    if (index >= p.active.size()) return;
    const RecordedUniform& u = p.active[index];
    // GL names an array by its first element.
    const std::string text = u.size > 1 ? u.name + "[0]" : u.name;
    // The name is cut to bufferSize-1 characters and terminated.
    const int n = std::min<int>(static_cast<int>(text.size()), bufferSize - 1);
    std::memcpy(name, text.data(), static_cast<size_t>(n));
    name[n] = '\0';
    if (length) *length = n;
    *size = u.size;
    *type = u.type;
}
// The index is the order of declaration. BindAttribLocation has no effect on it.
int GetAttribLocation(unsigned program, const char* name) {
    const RecordedProgram& p = g_Recorder.programs[program];
    for (size_t i = 0; i < p.attributes.size(); ++i)
        if (p.attributes[i] == name) return static_cast<int>(i);
    return -1;
}
void Uniform1i(int location, int value) { R("Uniform1i", double(location), double(value)); }
void Uniform1f(int location, float value) { R("Uniform1f", double(location), value); }
void Uniform4f(int location, float x, float y, float z, float w) { R("Uniform4f", double(location), x, y, z, w); }
template <typename T>
void RecordVector(const char* name, int location, int count, int components, const T* values) {
    if (!g_Recorder.recordCalls) return;
    std::vector<double> args{double(location), double(count)};
    for (int i = 0; i < count * components; ++i) args.push_back(double(values[i]));
    g_Recorder.calls.push_back(RecordedCall{name, args});
}
void Uniform1iv(int l, int n, const int* v) { RecordVector("Uniform1iv", l, n, 1, v); }
void Uniform2iv(int l, int n, const int* v) { RecordVector("Uniform2iv", l, n, 2, v); }
void Uniform3iv(int l, int n, const int* v) { RecordVector("Uniform3iv", l, n, 3, v); }
void Uniform4iv(int l, int n, const int* v) { RecordVector("Uniform4iv", l, n, 4, v); }
void Uniform1fv(int l, int n, const float* v) { RecordVector("Uniform1fv", l, n, 1, v); }
void Uniform2fv(int l, int n, const float* v) { RecordVector("Uniform2fv", l, n, 2, v); }
void Uniform3fv(int l, int n, const float* v) { RecordVector("Uniform3fv", l, n, 3, v); }
void Uniform4fv(int l, int n, const float* v) { RecordVector("Uniform4fv", l, n, 4, v); }
// Each matrix element takes 4, 9 or 16 values, and the transpose flag is not recorded.
void UniformMatrix2fv(int l, int n, unsigned char, const float* v) { RecordVector("UniformMatrix2fv", l, n, 4, v); }
void UniformMatrix3fv(int l, int n, unsigned char, const float* v) { RecordVector("UniformMatrix3fv", l, n, 9, v); }
void UniformMatrix4fv(int l, int n, unsigned char, const float* v) { RecordVector("UniformMatrix4fv", l, n, 16, v); }

#undef R

// t{} leaves every entry not set here null. DrawRangeElements and BlitFramebuffer are among them,
// so the device sees them as missing until they are offered.
GLFunctions MakeTable() {
    GLFunctions t{};
    t.Enable = Enable;
    t.Disable = Disable;
    t.BlendFunc = BlendFunc;
    t.BlendFuncSeparate = BlendFuncSeparate;
    t.DepthMask = DepthMask;
    t.DepthFunc = DepthFunc;
    t.DepthRange = DepthRange;
    t.FrontFace = FrontFace;
    t.ColorMask = ColorMask;
    t.StencilOp = StencilOp;
    t.StencilFunc = StencilFunc;
    t.StencilMask = StencilMask;
    t.Viewport = Viewport;
    t.Scissor = Scissor;
    t.ClearColor = ClearColor;
    t.ClearDepth = ClearDepth;
    t.ClearStencil = ClearStencil;
    t.Clear = Clear;
    t.GetString = GetString;
    t.GetIntegerv = GetIntegerv;
    t.GetFloatv = GetFloatv;
    t.GetError = GetError;
    t.PixelStorei = PixelStorei;
    t.ReadPixels = ReadPixels;
    t.Finish = Finish;
    t.GenTextures = GenTextures;
    t.DeleteTextures = DeleteTextures;
    t.BindTexture = BindTexture;
    t.ActiveTexture = ActiveTexture;
    t.TexParameteri = TexParameteri;
    t.TexParameterf = TexParameterf;
    t.TexImage2D = TexImage2D;
    t.TexSubImage2D = TexSubImage2D;
    t.GenFramebuffers = GenFramebuffers;
    t.DeleteFramebuffers = DeleteFramebuffers;
    t.BindFramebuffer = BindFramebuffer;
    t.FramebufferTexture2D = FramebufferTexture2D;
    t.CheckFramebufferStatus = CheckFramebufferStatus;
    t.GenRenderbuffers = GenRenderbuffers;
    t.DeleteRenderbuffers = DeleteRenderbuffers;
    t.BindRenderbuffer = BindRenderbuffer;
    t.RenderbufferStorage = RenderbufferStorage;
    t.FramebufferRenderbuffer = FramebufferRenderbuffer;
    t.DrawBuffer = DrawBuffer;
    t.DrawBuffers = DrawBuffers;
    t.Flush = Flush;
    t.BindBuffer = BindBuffer;
    t.GenBuffers = GenBuffers;
    t.DeleteBuffers = DeleteBuffers;
    t.BufferData = BufferData;
    t.EnableVertexAttribArray = EnableVertexAttribArray;
    t.DisableVertexAttribArray = DisableVertexAttribArray;
    t.VertexAttribPointer = VertexAttribPointer;
    t.DrawArrays = DrawArrays;
    t.CreateShader = CreateShader;
    t.ShaderSource = ShaderSource;
    t.CompileShader = CompileShader;
    t.GetShaderiv = GetShaderiv;
    t.GetShaderInfoLog = GetShaderInfoLog;
    t.DeleteShader = DeleteShader;
    t.CreateProgram = CreateProgram;
    t.AttachShader = AttachShader;
    t.BindAttribLocation = BindAttribLocation;
    t.LinkProgram = LinkProgram;
    t.GetProgramiv = GetProgramiv;
    t.GetProgramInfoLog = GetProgramInfoLog;
    t.DeleteProgram = DeleteProgram;
    t.UseProgram = UseProgram;
    t.GetUniformLocation = GetUniformLocation;
    t.GetActiveUniform = GetActiveUniform;
    t.GetAttribLocation = GetAttribLocation;
    t.Uniform1i = Uniform1i;
    t.Uniform1f = Uniform1f;
    t.Uniform4f = Uniform4f;
    t.Uniform1iv = Uniform1iv;
    t.Uniform2iv = Uniform2iv;
    t.Uniform3iv = Uniform3iv;
    t.Uniform4iv = Uniform4iv;
    t.Uniform1fv = Uniform1fv;
    t.Uniform2fv = Uniform2fv;
    t.Uniform3fv = Uniform3fv;
    t.Uniform4fv = Uniform4fv;
    t.UniformMatrix2fv = UniformMatrix2fv;
    t.UniformMatrix3fv = UniformMatrix3fv;
    t.UniformMatrix4fv = UniformMatrix4fv;
    return t;
}

// The base table, built once and copied by Install and RecordingGLTable.
const GLFunctions kTable = MakeTable();

// The base table with indexed draws added. Its discardsTexels keeps the zero value from MakeTable.
GLFunctions MakeIndexedTable() {
    GLFunctions t = MakeTable();
    t.DrawRangeElements = DrawRangeElements;
    return t;
}

const GLFunctions kIndexedTable = MakeIndexedTable();

}  // namespace

void RecordingGL::Install() {
    // Installs a copy of the base table whose discardsTexels tells the device whether the recorder
    // keeps texel data.
    GLFunctions table = kTable;
    table.discardsTexels = !keepTexels;
    GL_SetFunctions(table);
}

// Replaces the whole installed table. Any offered blit is dropped, and discardsTexels becomes
// false whatever keepTexels is, so blit must be offered after this.
void RecordingGL::OfferIndexedDraws() { GL_SetFunctions(kIndexedTable); }

void RecordingGL::OfferFramebufferBlit() {
    // Builds on the table currently installed, so indexed draws offered earlier stay available.
    GLFunctions table = g_GL;
    table.BlitFramebuffer = BlitFramebuffer;
    GL_SetFunctions(table);
    // The extension is added once, space-separated, so string queries report it. For example, ""
    // becomes "GL_EXT_framebuffer_blit" and "A" becomes "A GL_EXT_framebuffer_blit".
    if (extensions.find("GL_EXT_framebuffer_blit") == std::string::npos)
        extensions += extensions.empty() ? "GL_EXT_framebuffer_blit" : " GL_EXT_framebuffer_blit";
}

// Only the log, the kept draws and the two counters are cleared. Objects, bindings, lastPositions
// and indexOutOfRange stay as they are.
void RecordingGL::ClearCalls() {
    calls.clear();
    draws.clear();
    drawCalls = 0;
    drawnVertices = 0;
}

// Every field goes back to its default, and then the base table is installed, so any offered
// indexed draws or blit are dropped.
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

// Only locations already handed out by GetUniformLocation are reported, under the exact name given
// without "[0]" stripping. Unlike GetUniformLocation, no record is created.
int RecordingGL::UniformLocation(unsigned program, const std::string& name) const {
    auto p = programs.find(program);
    if (p == programs.end()) return -1;
    auto it = p->second.uniforms.find(name);
    return it != p->second.uniforms.end() ? it->second : -1;
}

RecordingGL& Recorder() { return g_Recorder; }
// The base table, without indexed draws or blit and with discardsTexels false.
const GLFunctions& RecordingGLTable() { return kTable; }
