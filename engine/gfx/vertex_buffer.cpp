/*
 * Keeps vertex buffers in a growable table indexed by slot, owns each buffer's CPU bytes and its
 * optional GL array buffer, and draws them. A buffer starts zero-filled, is written by the
 * builtins (growing through VertexBuffer_Grow), and is then either copied into the shared batch on
 * each submit or frozen. Freezing uploads the written bytes once and frees the CPU copy. Frozen
 * buffers draw straight from their GL buffer after the batch is flushed, so vertices batched
 * earlier still draw first. VertexBuffer_ReleaseGLObjects drops the GL objects but keeps the
 * buffers, and VertexBuffer_FreeAll frees every buffer and the table itself.
 */
#include "engine/gfx/vertex_buffer.h"

#include <algorithm>
#include <cstring>

#include "engine/data/buffer.h"
#include "engine/foundation/console.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/shader_resource.h"
#include "engine/gfx/texture_page.h"
#include "engine/gfx/vertex_batch.h"
#include "engine/gfx/vertex_format/vertex_format.h"

namespace {

constexpr unsigned kVertexBufferGlArrayBuffer = 0x8892;
constexpr unsigned kVertexBufferGlStaticDraw = 0x88E4;
// Slots the table gets on its first growth; each later growth doubles it.
constexpr int32_t kFirstTableSize = 32;
// Past this a buffer does not grow (byte offsets stay 32-bit).
constexpr uint64_t kLargestCapacity = 0x7FFFFFFFu;

// Table of owned buffers. Null entries are free slots that VertexBuffer_Create reuses, so an index
// stays valid until that buffer is deleted.
VertexBuffer** g_table = nullptr;
int32_t g_tableSize = 0;

// Releases only the GL copy; the data and the buffer stay. The GL name is deleted only while GL
// functions are present, but the record is deleted either way, which leaves gl null.
void DeleteGLObject(VertexBuffer* vb) {
    if (vb->gl == nullptr) return;
    if (vb->gl->glBuffer != 0 && GL_HasFunctions() && g_GL.DeleteBuffers != nullptr) {
        g_GL.DeleteBuffers(1, &vb->gl->glBuffer);
    }
    delete vb->gl;
    vb->gl = nullptr;
}

}  // namespace

VertexBuffer* VertexBuffer_Get(int32_t index) {
    if (index < 0 || index >= g_tableSize) return nullptr;
    return g_table[index];
}

int32_t VertexBuffer_TableSize() { return g_tableSize; }

// Takes the lowest free slot. With none, the table grows (0 to 32, then 32 to 64 and so on) and
// the first new slot, the old size, is used. If the data allocation fails, the grown table is kept
// and -1 is returned.
int32_t VertexBuffer_Create(uint32_t size) {
    int32_t slot = -1;
    for (int32_t i = 0; i < g_tableSize; ++i) {
        if (g_table[i] == nullptr) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        const int32_t grown = g_tableSize == 0 ? kFirstTableSize : g_tableSize * 2;
        auto* table = static_cast<VertexBuffer**>(MM_REALLOC(g_table, sizeof(VertexBuffer*) * grown));
        if (table == nullptr) return -1;
        // New slots must read as free for the search above and for VertexBuffer_Get.
        for (int32_t i = g_tableSize; i < grown; ++i) table[i] = nullptr;
        slot = g_tableSize;
        g_table = table;
        g_tableSize = grown;
    }
    auto* vb = new VertexBuffer();
    // Zero-filled, so element bytes that are never written read as zero.
    vb->data = static_cast<uint8_t*>(MM_ALLOC_CLEAR(size));
    if (vb->data == nullptr) {
        delete vb;
        return -1;
    }
    vb->capacity = size;
    g_table[slot] = vb;
    return slot;
}

void VertexBuffer_Delete(int32_t index) {
    VertexBuffer* vb = VertexBuffer_Get(index);
    if (vb == nullptr) return;
    DeleteGLObject(vb);
    MM_FREE(vb->data);
    delete vb;
    g_table[index] = nullptr;
}

// Delete skips empty slots through VertexBuffer_Get, so every index can be passed to it.
void VertexBuffer_FreeAll() {
    for (int32_t i = 0; i < g_tableSize; ++i) VertexBuffer_Delete(i);
    MM_FREE(g_table);
    g_table = nullptr;
    g_tableSize = 0;
}

// A frozen buffer keeps frozen set with gl null; VertexBuffer_Submit sees this and tries to freeze
// it again.
void VertexBuffer_ReleaseGLObjects() {
    for (int32_t i = 0; i < g_tableSize; ++i) {
        if (g_table[i] != nullptr) DeleteGLObject(g_table[i]);
    }
}

// A frozen buffer reports null bytes, because the freeze freed them.
bool VertexBuffer_Describe(int32_t id, VertexBufferView* out) {
    const VertexBuffer* vb = VertexBuffer_Get(id);
    if (vb == nullptr || out == nullptr) return false;
    const VertexFormat* f = VertexFormat_Find(vb->contentsFormatId);
    out->frozen = vb->frozen;
    out->bytes = vb->data;
    out->vertexCount = vb->vertexCount;
    out->vertexSize = f != nullptr ? f->stride : 0;
    return true;
}

// Each step adds half the current capacity plus the bytes needed beyond writeOffset. With capacity
// 256, writeOffset 240 and needed 272, one step gives 256 + 128 + 32 = 416. Nothing is reallocated
// when the data already fits. A result past kLargestCapacity fails and leaves the old data
// untouched.
bool VertexBuffer_Grow(VertexBuffer* vb, uint32_t needed) {
    if (vb->data == nullptr) return false;
    uint64_t capacity = vb->capacity;
    while (capacity < needed) capacity += capacity / 2 + needed - vb->writeOffset;
    if (capacity == vb->capacity) return true;
    if (capacity > kLargestCapacity) return false;
    auto* data = static_cast<uint8_t*>(MM_REALLOC(vb->data, capacity));
    if (data == nullptr) return false;
    // Only the new tail is cleared; the reallocation keeps the existing contents.
    std::memset(data + vb->capacity, 0, capacity - vb->capacity);
    vb->data = data;
    vb->capacity = static_cast<uint32_t>(capacity);
    return true;
}

// A missing format still freezes, with stride 1. Only writeOffset bytes (the finished vertices)
// are uploaded, not the whole capacity. The old GL object is released only after the new upload
// succeeds. The CPU data is then freed, so the builtins can no longer write the buffer, while
// capacity keeps its old value.
bool VertexBuffer_Freeze(VertexBuffer* vb) {
    if (vb == nullptr || vb->frozen) return false;
    const VertexFormat* f = VertexFormat_Find(vb->contentsFormatId);
    if (f == nullptr && MainConsole != nullptr) {
        MainConsole->Output("Invalid vertex format: 0x%x\n", static_cast<unsigned>(vb->contentsFormatId));
    }
    auto* gl = new VertexBufferGLObject();
    gl->formatId = vb->contentsFormatId;
    gl->stride = f != nullptr ? f->stride : 1;
    gl->vertexCount = vb->vertexCount;
    const bool canUpload = GL_IsReady() && GL_HasFunctions() && GL_Capabilities().vertexBuffers &&
                           g_GL.GenBuffers != nullptr && g_GL.BufferData != nullptr && vb->data != nullptr;
    if (!canUpload) {
        delete gl;
        return false;
    }
    g_GL.GenBuffers(1, &gl->glBuffer);
    g_GL.BindBuffer(kVertexBufferGlArrayBuffer, gl->glBuffer);
    g_GL.BufferData(kVertexBufferGlArrayBuffer, static_cast<ptrdiff_t>(vb->writeOffset), vb->data, kVertexBufferGlStaticDraw);
    // Unbinds so that later draws from client memory do not read through this buffer.
    g_GL.BindBuffer(kVertexBufferGlArrayBuffer, 0);
    DeleteGLObject(vb);
    vb->gl = gl;
    vb->frozen = true;
    MM_FREE(vb->data);
    vb->data = nullptr;
    return true;
}

namespace {

// -1 means no texture, and an argument that resolves to no page also gives null.
GLTexture* TextureFor(int64_t argument) {
    if (argument == -1) return nullptr;
    const int32_t page = Texture_ResolveArgument(argument);
    return page >= 0 ? TexturePage_GetTexture(page) : nullptr;
}

// The format id is passed as the batch's stride argument. The batch returns room for count
// vertices, and the copy is count times the format's stride.
void CopyIntoBatch(int kind, GLTexture* texture, int32_t formatId, const uint8_t* bytes, int32_t count,
                   int32_t stride) {
    void* out = Batch_AllocVertices(kind, texture, formatId, count);
    std::memcpy(out, bytes, static_cast<size_t>(count) * static_cast<size_t>(stride));
}

}  // namespace

void VertexBuffer_Submit(VertexBuffer* vb, int kind, int64_t textureArgument) {
    if (vb == nullptr || !GL_IsReady()) return;
    GLTexture* texture = TextureFor(textureArgument);
    if (vb->frozen) {
        // Clearing frozen lets VertexBuffer_Freeze run. If the freeze fails, for instance because
        // the first freeze freed the data, frozen is restored and the check below skips the draw.
        if (vb->gl == nullptr || vb->gl->glBuffer == 0) {
            // The GPU copy went with the device; the contents went with the freeze.
            vb->frozen = false;
            if (!VertexBuffer_Freeze(vb)) vb->frozen = true;
        }
        // Vertices pending in the batch are drawn before this direct draw, which keeps the draw
        // order.
        Batch_Flush();
        if (vb->vertexCount <= 0 || vb->gl == nullptr || vb->gl->glBuffer == 0) return;
        GLTexture_Bind(Shader_BaseTextureStage(), texture);
        g_GL.BindBuffer(kVertexBufferGlArrayBuffer, vb->gl->glBuffer);
        // Null vertices make the batch read from the bound array buffer. The count is the one
        // recorded at freeze time.
        Batch_Submit(kind, vb->gl->vertexCount, nullptr, vb->gl->formatId);
        g_GL.BindBuffer(kVertexBufferGlArrayBuffer, 0);
        return;
    }
    const VertexFormat* f = VertexFormat_Find(vb->contentsFormatId);
    if (f == nullptr || f->stride <= 0 || vb->data == nullptr || vb->vertexCount <= 0) return;
    const int32_t stride = f->stride;
    // Never more vertices than the data holds.
    const int32_t count = static_cast<int32_t>(
        std::min<int64_t>(vb->vertexCount, static_cast<int64_t>(vb->capacity) / stride));
    if (count <= 0) return;
    const int64_t bytes = static_cast<int64_t>(count) * stride;
    // A small buffer goes into the batch as one request and can merge with neighbouring draws of
    // the same kind, texture and format.
    if (count < kVertexBufferSubmitVertices && bytes < kVertexBufferSubmitBytes) {
        CopyIntoBatch(kind, texture, vb->contentsFormatId, vb->data, count, stride);
        return;
    }
    if (kind != BATCH_POINT_LIST && kind != BATCH_LINE_LIST && kind != BATCH_TRIANGLE_LIST) {
        // Strips and fans cannot be cut into pieces: one request (the batch
        // grows to hold it).
        CopyIntoBatch(kind, texture, vb->contentsFormatId, vb->data, count, stride);
        return;
    }
    // Chunks stay within kBatchMaxVertices and the byte limit and are rounded down to whole
    // primitives, so no piece leaves the batch with a partial line or triangle. For stride 28,
    // 589824 / 28 = 21065 is capped at 16384, which becomes 16383 for triangles.
    int32_t chunk = std::min(kVertexBufferSubmitVertices, kVertexBufferSubmitBytes / stride);
    const int32_t unit = kind == BATCH_LINE_LIST ? 2 : kind == BATCH_TRIANGLE_LIST ? 3 : 1;
    chunk -= chunk % unit;
    if (chunk <= 0) chunk = unit;
    for (int32_t first = 0; first < count; first += chunk) {
        const int32_t n = std::min(chunk, count - first);
        CopyIntoBatch(kind, texture, vb->contentsFormatId, vb->data + static_cast<size_t>(first) * stride, n,
                      stride);
    }
}

// A count below zero takes the whole byte buffer from offset 0: size 100 with stride 24 gives
// count 4, yet all 100 bytes are copied. The new buffer has at least kVertexBufferMinimumSize
// bytes and gets contentsFormatId directly, so it can be submitted without vertex_begin and
// vertex_end.
int32_t VertexBuffer_CreateFromBuffer(int32_t byteBuffer, int32_t formatId, int64_t offset, int64_t count) {
    const Buffer_Standard* source = Buffer_Get(byteBuffer);
    const VertexFormat* f = VertexFormat_Find(formatId);
    if (source == nullptr || f == nullptr || f->stride <= 0) return -1;
    const bool wraps = source->kind == BufferKind::Wrap;
    int64_t bytes;
    if (count < 0) {
        offset = 0;
        bytes = source->size;
        count = bytes / f->stride;
    } else {
        bytes = count * f->stride;
        if (offset < 0 || bytes > static_cast<int64_t>(kLargestCapacity)) return -1;
        if (!wraps && offset + bytes > source->size) return -1;
        // A wrap buffer accepts any offset and length, read modulo its size, but the source must
        // not be empty.
        if (wraps && bytes > 0 && source->size <= 0) return -1;
        if (count > INT32_MAX) return -1;
    }
    const uint32_t size = static_cast<uint32_t>(std::max<int64_t>(bytes, kVertexBufferMinimumSize));
    const int32_t index = VertexBuffer_Create(size);
    VertexBuffer* vb = VertexBuffer_Get(index);
    if (vb == nullptr) return -1;
    if (bytes > 0 && source->data != nullptr) {
        if (wraps) {
            Buffer_CopyMemoryWrapped(vb->data, static_cast<int32_t>(size), source->data, source->size,
                                     static_cast<int32_t>(offset % source->size), static_cast<int32_t>(bytes), 0,
                                     false, true);
        } else {
            std::memcpy(vb->data, source->data + offset, static_cast<size_t>(bytes));
        }
    }
    vb->writeOffset = static_cast<uint32_t>(bytes);
    vb->vertexCount = static_cast<int32_t>(count);
    vb->contentsFormatId = formatId;
    return index;
}
