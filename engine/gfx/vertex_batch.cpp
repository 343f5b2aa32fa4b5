#include "engine/gfx/vertex_batch.h"

#include <GL/gl.h>

#include <cstring>

#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/default_program.h"
#include "engine/gfx/gl_functions.h"
#include "engine/gfx/gl_state.h"
#include "engine/gfx/gl_texture.h"
#include "engine/gfx/graphics_hooks.h"
#include "engine/gfx/render_state_cache.h"
#include "engine/gfx/vertex_format.h"

namespace {

constexpr const char* kMemorySource = "Files/Graphics_API/CommonOpenGL/VertexBatch";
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

int LocationFor(int usage) {
    switch (usage) {
        case VERTEX_USAGE_POSITION: return kAttributePosition;
        case VERTEX_USAGE_COLOUR: return kAttributeColour;
        case VERTEX_USAGE_TEXCOORD: return kAttributeTexCoord;
        default: return -1;  // the default programs take no normals
    }
}

void Attribute(int location, int size, unsigned type, bool normalised, int stride, const uint8_t* at) {
    if (location < 0) return;
    g_GL.EnableVertexAttribArray(static_cast<unsigned>(location));
    g_GL.VertexAttribPointer(static_cast<unsigned>(location), size, type, normalised ? 1 : 0, stride, at);
}

}  // namespace

void* Batch_AllocVertices(int kind, GLTexture* texture, int stride, int count) {
    if (count < 0) count = 0;
    const int before = b.count;
    bool flushed = false;
    if (kind != b.kind || texture != b.texture || stride != b.strideArg || kind == BATCH_LINE_STRIP ||
        kind == BATCH_TRIANGLE_FAN || count + b.count > b.capacity - kJoinHeadroom ||
        RenderStateCache::AnyDirty() != 0) {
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
        b.memory = static_cast<uint8_t*>(MemoryManager::ReAlloc(b.memory, bytes, kMemorySource, __LINE__));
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
        GLTexture_Bind(0, b.texture);
        if (b.count > 0) Batch_Submit(b.kind, b.count, b.memory, b.strideArg);
        b.kind = -1;
        b.count = 0;
        b.joinIndex = 0;
        ++b.flushes;
        Graphics_CountBatchFlush();
    }
    RenderStateCache::ApplyDirty();
}

void Batch_Reset() {
    b.kind = -1;
    b.count = 0;
    b.joinIndex = 0;
}

void Batch_Free() {
    Batch_Reset();
    b.texture = nullptr;
    b.strideArg = b.stride = b.capacity = 0;
    if (b.memory != nullptr) MemoryManager::Free(b.memory);
    b.memory = nullptr;
    b.byteCapacity = 0;
}

void Batch_Submit(int kind, int count, const void* vertices, int stride) {
    const unsigned mode = ModeFor(kind);
    if (!GL_IsReady() || !GL_IsGL2() || count <= 0) return;
    const auto* base = static_cast<const uint8_t*>(vertices);
    int enabled[8];
    int enabledCount = 0;
    auto enable = [&](int location, int size, unsigned type, bool normalised, int s, const uint8_t* at) {
        if (location < 0) return;
        Attribute(location, size, type, normalised, s, at);
        enabled[enabledCount++] = location;
    };
    if ((stride & kVertexFormatIdBit) != 0) {
        const VertexFormat* f = VertexFormat_Find(stride);
        if (f == nullptr) return;
        bool textured = false;
        for (int i = 0; i < f->elementCount; ++i)
            if (f->elements[i].usage == VERTEX_USAGE_TEXCOORD) textured = true;
        if (!DefaultPrograms_Select(textured)) return;
        bool taken[4] = {};
        for (int i = 0; i < f->elementCount && enabledCount < 8; ++i) {
            const VertexElement& e = f->elements[i];
            const int location = LocationFor(e.usage);
            if (location < 0 || taken[location] || f->attributes == nullptr) continue;
            taken[location] = true;
            const VertexAttributeDescriptor& a = f->attributes[i];
            enable(location, a.components, a.glType, a.normalised != 0, f->stride, base + e.offset);
        }
    } else if (stride == 16) {
        if (!DefaultPrograms_Select(false)) return;
        enable(kAttributePosition, 3, GL_FLOAT, false, 16, base);
        enable(kAttributeColour, 4, GL_UNSIGNED_BYTE, true, 16, base + 12);
    } else if (stride == 24) {
        if (!DefaultPrograms_Select(true)) return;
        enable(kAttributeTexCoord, 2, GL_FLOAT, false, 24, base);
        enable(kAttributeColour, 4, GL_UNSIGNED_BYTE, true, 24, base + 8);
        enable(kAttributePosition, 3, GL_FLOAT, false, 24, base + 12);
    } else {
        if (!DefaultPrograms_Select(true)) return;
        enable(kAttributePosition, 3, GL_FLOAT, false, 36, base);
        enable(kAttributeColour, 4, GL_UNSIGNED_BYTE, true, 36, base + 24);
        enable(kAttributeTexCoord, 2, GL_FLOAT, false, 36, base + 28);
    }
    g_GL.DrawArrays(mode, 0, count);
    for (int i = 0; i < enabledCount; ++i) g_GL.DisableVertexAttribArray(static_cast<unsigned>(enabled[i]));
}

int Batch_Kind() { return b.kind; }
int Batch_VertexCount() { return b.count; }
int32_t Batch_ByteCapacity() { return b.byteCapacity; }
uint32_t Batch_FlushCount() { return b.flushes; }
const uint8_t* Batch_Memory() { return b.memory; }
