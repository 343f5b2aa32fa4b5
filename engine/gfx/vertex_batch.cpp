#include "engine/gfx/vertex_batch.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_shader.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/gl/render_target.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/render_state.h"
#include "engine/gfx/vertex_format/vertex_format.h"

namespace {

constexpr const char* kVertexBatchMemorySource = "Files/Graphics_API/CommonOpenGL/VertexBatch";
constexpr int kJoinHeadroom = 3;

struct Batch {
    int kind = -1;
    GLTexture* texture = nullptr;
    int strideArg = 0;
    int stride = 0;
    int count = 0;
    int joinIndex = 0;
    uint8_t* memory = nullptr;
    int32_t byteCapacity = 0;
    int capacity = 0;  // in vertices of the current stride
    uint32_t flushes = 0;
};

Batch b;
bool s_DepthDue = false;

int ResolveStride(int strideArg) {
    if ((strideArg & kVertexFormatIdBit) == 0) return strideArg;
    if (const VertexFormat* f = VertexFormat_Find(strideArg)) return f->stride;
    MainConsole->Output("Invalid vertex format: 0x%x\n", strideArg);
    return 1;
}

int CapacityFor(int stride) { return stride > 0 ? b.byteCapacity / stride : 0; }

void FillJoin(int j) {
    const int s = b.stride;
    uint8_t* m = b.memory;
    std::memcpy(m + j * s, m + (j - 1) * s, s);
    if ((j & 1) == 0) {
        std::memcpy(m + (j + 1) * s, m + (j + 2) * s, s);
    } else {
        std::memcpy(m + (j + 1) * s, m + (j + 3) * s, s);
        std::memcpy(m + (j + 2) * s, m + (j + 3) * s, s);
    }
}

void FillPendingJoin() {
    if (b.joinIndex == 0) return;
    FillJoin(b.joinIndex);
    b.joinIndex = 0;
}

unsigned ModeFor(int kind) {
    switch (kind) {
        case 1: return GL_POINTS;
        case 2: return GL_LINES;
        case 3: return GL_LINE_STRIP;
        case 5: return GL_TRIANGLE_STRIP;
        case 6: return GL_TRIANGLE_FAN;
        default: return GL_TRIANGLES;
    }
}

uint64_t NextPowerOfTwo(uint64_t v) {
    uint64_t p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Enabled attribute locations of the draw in progress, disabled after it.
struct Enabled {
    int locations[16];
    int count = 0;
};

void EnableAttribute(Enabled& e, int location, int size, unsigned type, bool normalised, int stride,
                     const uint8_t* at) {
    if (location < 0 || e.count >= 16) return;
    g_GL.EnableVertexAttribArray(static_cast<unsigned>(location));
    g_GL.VertexAttribPointer(static_cast<unsigned>(location), size, type, normalised ? 1 : 0, stride, at);
    e.locations[e.count++] = location;
}

int UsageLocation(const GLShader* s, int usage) {
    switch (usage) {
        case VERTEX_USAGE_POSITION: return s->positionLocation;
        case VERTEX_USAGE_COLOUR: return s->colourLocation;
        case VERTEX_USAGE_NORMAL: return s->normalLocation;
        case VERTEX_USAGE_TEXCOORD: return s->texCoordLocation;
        default: return -1;
    }
}

// The attribute arrays of a script vertex format.
void FormatAttributes(Enabled& e, const GLShader* s, const VertexFormat* f, const uint8_t* base) {
    if (f->attributes == nullptr) return;
    if (s->attributes != nullptr && s->attributeCount > 0) {
        // The program's own list: each declared attribute takes the element of
        // the same usage and usage index.
        for (int32_t a = 0; a < s->attributeCount; ++a) {
            const ShaderAttribute& want = s->attributes[a];
            if (want.location < 0) continue;
            for (int i = 0; i < f->elementCount; ++i) {
                if (f->elements[i].usage != want.usage || f->attributes[i].usageIndex != want.usageIndex) continue;
                const VertexAttributeDescriptor& d = f->attributes[i];
                EnableAttribute(e, want.location, d.components, d.glType, d.normalised != 0, f->stride,
                                base + f->elements[i].offset);
                break;
            }
        }
        return;
    }
    for (int i = 0; i < f->elementCount; ++i) {
        const VertexAttributeDescriptor& d = f->attributes[i];
        if (d.usageIndex != 0) continue;
        EnableAttribute(e, UsageLocation(s, f->elements[i].usage), d.components, d.glType, d.normalised != 0,
                        f->stride, base + f->elements[i].offset);
    }
}

// Quads drawn as indexed triangles. The textured writers put a quad into a
// triangle list as six vertices of which two repeat: (a, b, c, c, d, a) for
// sprites and texture pages, (a, b, c, c, b, d) for tilemaps. When every six
// vertices of a draw are one of these, the draw sends each corner once with
// an index list that names the same triangles, vertex for vertex, so the
// device fetches and shades four vertices per quad instead of six and what is
// drawn does not change.
struct QuadScratch {
    uint8_t* vertices = nullptr;  // four per quad
    uint16_t* indices = nullptr;  // six per quad
    int quadCapacity = 0;
};
QuadScratch q;

// At most 1024 quads per draw call (16-bit indices would reach 16384), so
// that a long run of quads gives the renderer work between kicks.
constexpr int kQuadsPerDraw = 1024;
constexpr int kQuadStride = 24;

bool SameVertex(const uint8_t* a, const uint8_t* b) { return std::memcmp(a, b, kQuadStride) == 0; }

// Copies the corners of every quad of `vertices` into the scratch with their
// indices (counted from the start of the quad's run of kQuadsPerDraw); false
// as soon as six vertices are not a quad.
bool CompactQuads(const uint8_t* vertices, int quads) {
    if (quads > q.quadCapacity) {
        const uint64_t n = NextPowerOfTwo(static_cast<uint64_t>(quads));
        q.vertices = static_cast<uint8_t*>(MemoryManager::ReAlloc(q.vertices, n * 4 * kQuadStride, kVertexBatchMemorySource, __LINE__));
        q.indices = static_cast<uint16_t*>(
            MemoryManager::ReAlloc(q.indices, n * 6 * sizeof(uint16_t), kVertexBatchMemorySource, __LINE__));
        q.quadCapacity = static_cast<int>(n);
    }
    const uint8_t* v = vertices;
    uint8_t* to = q.vertices;
    uint16_t* index = q.indices;
    constexpr int s = kQuadStride;
    for (int i = 0; i < quads; ++i, v += 6 * s, to += 4 * s, index += 6) {
        if (!SameVertex(v + 3 * s, v + 2 * s)) return false;
        const auto b = static_cast<uint16_t>((i % kQuadsPerDraw) * 4);
        std::memcpy(to, v, 3 * s);
        if (SameVertex(v + 5 * s, v)) {
            // (a, b, c, c, d, a)
            std::memcpy(to + 3 * s, v + 4 * s, s);
            const uint16_t list[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 3), b};
            std::memcpy(index, list, sizeof list);
        } else if (SameVertex(v + 4 * s, v + s)) {
            // (a, b, c, c, b, d)
            std::memcpy(to + 3 * s, v + 5 * s, s);
            const uint16_t list[6] = {b, uint16_t(b + 1), uint16_t(b + 2), uint16_t(b + 2), uint16_t(b + 1), uint16_t(b + 3)};
            std::memcpy(index, list, sizeof list);
        } else {
            return false;
        }
    }
    return true;
}

void FreeQuadScratch() {
    if (q.vertices != nullptr) MemoryManager::Free(q.vertices);
    if (q.indices != nullptr) MemoryManager::Free(q.indices);
    q = QuadScratch{};
}

// Kicks. Mesa's software renderer bins what it is sent and rasterises only
// when the commands are flushed, and sampling a target it has drawn into
// (the application surface, when it is drawn into the window) waits for all
// of that. Flushing every few thousand vertices lets its threads rasterise
// what has been sent while this thread prepares the rest.
constexpr int kKickVertices = 6144;
int s_SinceKick = 0;

void Draw(unsigned mode, int count, const void* indices, unsigned lastIndex) {
    if (indices != nullptr)
        g_GL.DrawRangeElements(mode, 0, lastIndex, count, GL_UNSIGNED_SHORT, indices);
    else
        g_GL.DrawArrays(mode, 0, count);
    s_SinceKick += count;
    if (s_SinceKick >= kKickVertices && g_GL.Flush != nullptr) {
        s_SinceKick = 0;
        g_GL.Flush();
    }
}

void EnableTexturedAttributes(Enabled& e, const GLShader* program, const uint8_t* base) {
    EnableAttribute(e, program->texCoordLocation, 2, GL_FLOAT, false, 24, base);
    EnableAttribute(e, program->colourLocation, 4, GL_UNSIGNED_BYTE, true, 24, base + 8);
    EnableAttribute(e, program->positionLocation, 3, GL_FLOAT, false, 24, base + 12);
}

}  // namespace

void* Batch_AllocVertices(int kind, GLTexture* texture, int stride, int count) {
    if (count < 0) count = 0;
    const int before = b.count;
    bool flushed = false;
    // A list left with a partial primitive starts afresh, so the vertices
    // that follow form their own primitives rather than shifting into it.
    const bool partial = (kind == BATCH_LINE_LIST && b.count % 2 != 0) || (kind == BATCH_TRIANGLE_LIST && b.count % 3 != 0);
    if (kind != b.kind || texture != b.texture || stride != b.strideArg || kind == BATCH_LINE_STRIP ||
        kind == BATCH_TRIANGLE_FAN || partial || count + b.count > b.capacity - kJoinHeadroom ||
        RenderStateCache::AnyDirty() != 0 || GLShader_ChangePending()) {
        Batch_Flush();
        flushed = true;
        b.kind = kind;
        b.texture = texture;
        b.strideArg = stride;
        b.stride = ResolveStride(stride);
        b.capacity = CapacityFor(b.stride);
    }
    // The growth reserve: after a flush forced by a full batch, room for what
    // was pending as well, so that the next frame's same batch fits. Room is
    // measured like the full test, headroom included; otherwise a batch whose
    // pending count lands within the headroom would never grow.
    int64_t reserve = b.count;
    if (flushed) {
        const int64_t together = static_cast<int64_t>(before) + count;
        reserve = together > b.capacity - kJoinHeadroom && together <= kBatchMaxVertices ? before : 0;
    }
    int join = 0;
    if (kind == BATCH_TRIANGLE_STRIP) {
        FillPendingJoin();
        if (b.count > 0) {
            join = (b.count & 1) == 0 ? 2 : 3;
            b.joinIndex = b.count;
        }
    }
    const uint64_t needed =
        static_cast<uint64_t>(reserve + join + count + kJoinHeadroom) * static_cast<uint64_t>(b.stride);
    if (needed > static_cast<uint64_t>(b.byteCapacity)) {
        const uint64_t bytes = NextPowerOfTwo(needed);
        b.memory = static_cast<uint8_t*>(MemoryManager::ReAlloc(b.memory, bytes, kVertexBatchMemorySource, __LINE__));
        b.byteCapacity = static_cast<int32_t>(bytes);
        b.capacity = CapacityFor(b.stride);
    }
    b.count += join;
    void* at = b.memory + static_cast<size_t>(b.count) * static_cast<size_t>(b.stride);
    b.count += count;
    return at;
}

void Batch_ReturnVertices(int count) {
    if (count <= 0) return;
    b.count = count < b.count ? b.count - count : 0;
}

void Batch_Flush() {
    if (b.kind != -1) {
        FillPendingJoin();
        GLTexture_Bind(Shader_BaseTextureStage(), b.texture);
        if (b.count > 0) Batch_Submit(b.kind, b.count, b.memory, b.strideArg);
        b.kind = -1;
        b.count = 0;
        b.joinIndex = 0;
        ++b.flushes;
        Graphics_CountBatchFlush();
    }
    RenderStateCache::ApplyDirty();
    if (GL_IsGL2()) GLShader_ApplyPending();
}

void Batch_ForgetTexture(const GLTexture* texture) {
    if (texture != nullptr && b.texture == texture) b.texture = nullptr;
}

void Batch_Reset() {
    b.kind = -1;
    b.count = 0;
    b.joinIndex = 0;
    s_SinceKick = 0;
}

void Batch_Free() {
    Batch_Reset();
    b.texture = nullptr;
    b.strideArg = b.stride = b.capacity = 0;
    if (b.memory != nullptr) MemoryManager::Free(b.memory);
    b.memory = nullptr;
    b.byteCapacity = 0;
    FreeQuadScratch();
}

void Batch_Submit(int kind, int count, const void* vertices, int stride) {
    const unsigned mode = ModeFor(kind);
    if (!GL_IsReady() || !GL_IsGL2() || !GL_HasFunctions() || count <= 0) return;
    GLShader* program = GLShader_SelectForDraw(stride);
    if (program == nullptr) return;
    if (s_DepthDue) [[unlikely]]
        Framebuffer_MakeDueDepth();
    const auto* base = static_cast<const uint8_t*>(vertices);
    // Null vertices draw from the bound array buffer: nothing to read here.
    const bool quads = kind == BATCH_TRIANGLE_LIST && stride == kQuadStride && count % 6 == 0 && base != nullptr &&
                       g_GL.DrawRangeElements != nullptr && CompactQuads(base, count / 6);
    Enabled enabled;
    if (quads) {
        EnableTexturedAttributes(enabled, program, q.vertices);
    } else if ((stride & kVertexFormatIdBit) != 0) {
        const VertexFormat* f = VertexFormat_Find(stride);
        if (f == nullptr) return;
        FormatAttributes(enabled, program, f, base);
    } else if (stride == 16) {
        EnableAttribute(enabled, program->positionLocation, 3, GL_FLOAT, false, 16, base);
        EnableAttribute(enabled, program->colourLocation, 4, GL_UNSIGNED_BYTE, true, 16, base + 12);
    } else if (stride == 24) {
        EnableTexturedAttributes(enabled, program, base);
    } else {
        EnableAttribute(enabled, program->positionLocation, 3, GL_FLOAT, false, 36, base);
        EnableAttribute(enabled, program->normalLocation, 3, GL_FLOAT, false, 36, base + 12);
        EnableAttribute(enabled, program->colourLocation, 4, GL_UNSIGNED_BYTE, true, 36, base + 24);
        EnableAttribute(enabled, program->texCoordLocation, 2, GL_FLOAT, false, 36, base + 28);
    }
    // Stages another bind went to since their texture was bound.
    for (int stage = 0; stage < program->samplerCount && stage < kTextureStageCount; ++stage) {
        if (!GLTexture_StageDirty(stage)) continue;
        GLTexture_Bind(stage, GLTexture_BoundAt(stage), true);
        GLTexture_ClearStageDirty(stage);
    }
    if (quads) {
        // Runs of at most kQuadsPerDraw quads, each from its own first vertex.
        const int total = count / 6;
        for (int done = 0; done < total; done += kQuadsPerDraw) {
            const int n = total - done < kQuadsPerDraw ? total - done : kQuadsPerDraw;
            if (done > 0) {
                enabled.count = 0;
                EnableTexturedAttributes(enabled, program,
                                         q.vertices + static_cast<size_t>(done) * 4 * kQuadStride);
            }
            Draw(GL_TRIANGLES, n * 6, q.indices + static_cast<size_t>(done) * 6, static_cast<unsigned>(n * 4 - 1));
        }
    } else {
        Draw(mode, count, nullptr, 0);
    }
    for (int i = 0; i < enabled.count; ++i) g_GL.DisableVertexAttribArray(static_cast<unsigned>(enabled.locations[i]));
}

void Batch_SetDepthDue(bool due) { s_DepthDue = due; }

int Batch_Kind() { return b.kind; }
GLTexture* Batch_Texture() { return b.texture; }
int Batch_VertexCount() { return b.count; }
int32_t Batch_ByteCapacity() { return b.byteCapacity; }
uint32_t Batch_FlushCount() { return b.flushes; }
const uint8_t* Batch_Memory() { return b.memory; }
