/*
 * Records a model's primitives into three growable vertex lists kept in memory-manager blocks,
 * then replays them. AddPrimitive turns strips and fans into plain lists as it appends. On its
 * first call with vertex buffers available, Draw uploads the triangles to GL array buffers;
 * otherwise it submits them straight from memory, and it sends lines and points through the shared
 * batch. Recolour and ReleaseBuffers drop the buffers, so the next Draw rebuilds them from the
 * lists.
 */
#include "engine/gfx/graphics_recorder.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/matrix4.h"
#include "engine/foundation/memory_manager.h"
#include "engine/gfx/gl/gl_functions.h"
#include "engine/gfx/gl/gl_state.h"
#include "engine/gfx/gl/gl_texture.h"
#include "engine/gfx/graphics_core.h"
#include "engine/gfx/shader_resource.h"

namespace {

constexpr unsigned kGlArrayBuffer = 0x8892;
constexpr unsigned kGlStaticDraw = 0x88E4;
constexpr int32_t kStride = static_cast<int32_t>(sizeof(NormalVertex));
// Longest run drawn from memory at once (a multiple of 3 is taken of it).
constexpr int32_t kMemoryRun = 1000000;

// Room for n more vertices: a capacity of 0 becomes n, then it doubles until
// everything fits. False when the memory cannot be had.
bool Reserve(GraphicsRecorderList& list, int32_t n) {
    // Summed in 64 bits so a count near the int32 limit cannot wrap. Example: capacity 6 holding 6
    // with n of 3 needs 9, so capacity goes from 6 to 12.
    const int64_t needed = static_cast<int64_t>(list.count) + n;
    if (list.capacity >= needed) return true;
    int64_t capacity = list.capacity == 0 ? n : list.capacity;
    while (capacity < needed) capacity *= 2;
    // Blocks over 2^31-1 bytes are refused, and the list is left as it was.
    if (capacity * kStride > 0x7FFFFFFFll) return false;
    auto* fresh = static_cast<NormalVertex*>(MM_ALLOC(static_cast<uint64_t>(capacity) * kStride));
    if (fresh == nullptr) return false;
    if (list.count > 0) std::memcpy(fresh, list.vertices, static_cast<size_t>(list.count) * kStride);
    MM_FREE(list.vertices);
    list.vertices = fresh;
    list.capacity = static_cast<int32_t>(capacity);
    return true;
}

void Shrink(GraphicsRecorderList& list) {
    if (list.capacity == list.count || list.count == 0) return;
    // Trims the block to exactly count vertices; if the allocation fails, the larger block stays
    // in use.
    auto* fresh = static_cast<NormalVertex*>(MM_ALLOC(static_cast<uint64_t>(list.count) * kStride));
    if (fresh == nullptr) return;
    std::memcpy(fresh, list.vertices, static_cast<size_t>(list.count) * kStride);
    MM_FREE(list.vertices);
    list.vertices = fresh;
    list.capacity = list.count;
}

void FreeList(GraphicsRecorderList& list) {
    MM_FREE(list.vertices);
    list = GraphicsRecorderList{};
}

void RecolourList(GraphicsRecorderList& list, uint32_t from, uint32_t to) {
    for (int32_t i = 0; i < list.count; ++i) {
        if (list.vertices[i].colour == from) list.vertices[i].colour = to;
    }
}

// Lines and points through the shared batch.
void DrawThroughBatch(int kind, GLTexture* texture, const GraphicsRecorderList& list, int32_t unit) {
    int32_t first = 0;
    while (first < list.count) {
        int32_t n = std::min(kBatchMaxVertices, list.count - first);
        // Each chunk is a whole number of primitives (unit 2 for lines), so no line is split
        // across two batch reservations; a leftover shorter than unit is not drawn.
        n -= n % unit;
        if (n <= 0) break;
        void* out = Batch_AllocVertices(kind, texture, kStride, n);
        std::memcpy(out, list.vertices + first, static_cast<size_t>(n) * kStride);
        first += n;
    }
}

}  // namespace

NormalVertex* GraphicsRecorder::AddPrimitive(int kind, int32_t count, const NormalVertex* p) {
    if (count <= 0 || p == nullptr) return nullptr;
    GraphicsRecorderList* list;
    int32_t added;
    switch (kind) {
        // added is how many list vertices the primitive becomes: a line strip of 4 points gives 3
        // segments, so 6 vertices; a strip or fan of 4 gives 2 triangles, so 6 vertices; fewer
        // than 3 gives 0, and the call returns null.
        case BATCH_LINE_LIST: list = &lines; added = count; break;
        case BATCH_LINE_STRIP: list = &lines; added = 2 * (count - 1); break;
        case BATCH_TRIANGLE_LIST: list = &triangles; added = count; break;
        case BATCH_TRIANGLE_STRIP:
        case BATCH_TRIANGLE_FAN: list = &triangles; added = count >= 3 ? 3 * (count - 2) : 0; break;
        default: list = &points; added = count; break;
    }
    if (added <= 0 || !Reserve(*list, added)) return nullptr;
    NormalVertex* out = list->vertices + list->count;
    switch (kind) {
        case BATCH_LINE_STRIP:
            for (int32_t i = 0; i + 1 < count; ++i) {
                *out++ = p[i];
                *out++ = p[i + 1];
            }
            break;
        case BATCH_TRIANGLE_STRIP:
            // Every other triangle is turned round so all keep the strip's facing.
            for (int32_t i = 0; i + 2 < count; ++i) {
                // Odd steps reverse the order: with points 0 to 3 the triangles are 0,1,2 and then
                // 3,2,1.
                if ((i & 1) == 0) {
                    *out++ = p[i];
                    *out++ = p[i + 1];
                    *out++ = p[i + 2];
                } else {
                    *out++ = p[i + 2];
                    *out++ = p[i + 1];
                    *out++ = p[i];
                }
            }
            break;
        case BATCH_TRIANGLE_FAN:
            for (int32_t i = 0; i + 2 < count; ++i) {
                *out++ = p[0];
                *out++ = p[i + 1];
                *out++ = p[i + 2];
            }
            break;
        default:
            std::memcpy(out, p, static_cast<size_t>(count) * kStride);
            out += count;
            break;
    }
    list->count += added;
    return out;
}

void GraphicsRecorder::Recolour(uint32_t newColour) {
    // Bit 0 is cleared to match how colour is stored, and the vertices still holding the old
    // colour are matched before the field changes.
    newColour &= ~1u;
    RecolourList(triangles, colour, newColour);
    RecolourList(lines, colour, newColour);
    RecolourList(points, colour, newColour);
    // The GL buffers hold copies of the old colours, so they are dropped for the next Draw to
    // rebuild.
    ReleaseBuffers();
    colour = newColour;
}

void GraphicsRecorder::ReleaseBuffers() {
    if (buffers != nullptr && GL_HasFunctions() && g_GL.DeleteBuffers != nullptr) {
        for (int32_t i = 0; i < bufferCount; ++i) {
            if (buffers[i].glBuffer != 0) g_GL.DeleteBuffers(1, &buffers[i].glBuffer);
        }
    }
    delete[] buffers;
    buffers = nullptr;
    bufferCount = 0;
}

void GraphicsRecorder::Release() {
    ReleaseBuffers();
    FreeList(triangles);
    FreeList(lines);
    FreeList(points);
}

void GraphicsRecorder::UploadTriangles() {
    ReleaseBuffers();
    if (triangles.count <= 0 || !GL_HasFunctions() || g_GL.GenBuffers == nullptr) return;
    Shrink(triangles);
    // Rounds up: 2,500,000 vertices give 3 buffers of 999999, 999999 and 500002. Since 999999 is a
    // multiple of 3, no triangle straddles two buffers.
    bufferCount = (triangles.count + kVerticesPerBuffer - 1) / kVerticesPerBuffer;
    buffers = new GraphicsRecorderBuffer[bufferCount];
    for (int32_t i = 0; i < bufferCount; ++i) {
        const int32_t first = i * kVerticesPerBuffer;
        const int32_t n = std::min(kVerticesPerBuffer, triangles.count - first);
        g_GL.GenBuffers(1, &buffers[i].glBuffer);
        g_GL.BindBuffer(kGlArrayBuffer, buffers[i].glBuffer);
        g_GL.BufferData(kGlArrayBuffer, static_cast<ptrdiff_t>(n) * kStride, triangles.vertices + first,
                        kGlStaticDraw);
        buffers[i].count = n;
    }
    // Unbinds so that later submits with memory pointers are not read as offsets into the last
    // buffer.
    g_GL.BindBuffer(kGlArrayBuffer, 0);
}

void GraphicsRecorder::Draw(float x, float y, float z) {
    if (!GL_IsReady()) return;
    Matrix4 saved;
    Graphics_GetMatrix(MATRIX_WORLD, saved);
    Matrix4 translation;
    Matrix_SetIdentity(translation);
    translation[12] = x;
    translation[13] = y;
    translation[14] = z;
    Matrix4 world;
    // The world matrix becomes the translation times the saved world matrix, and the saved one is
    // put back at the end.
    Matrix_Multiply(world, translation, saved);
    Graphics_SetMatrix(MATRIX_WORLD, world);
    // The world change moves what is visible, so the culling rectangle is marked for
    // recomputation.
    Graphics_InvalidateVisibleBounds();
    const bool repeat = Graphics_GetTextureRepeat();
    Graphics_SetTextureRepeat(true);
    // Flushes drawing batched under the old matrix and repeat setting before the recorded geometry
    // is sent.
    Batch_Flush();

    if (triangles.count > 0) {
        if (GL_Capabilities().vertexBuffers && g_GL.GenBuffers != nullptr) {
            if (buffers == nullptr) UploadTriangles();
            GLTexture_Bind(Shader_BaseTextureStage(), texture);
            for (int32_t i = 0; i < bufferCount; ++i) {
                g_GL.BindBuffer(kGlArrayBuffer, buffers[i].glBuffer);
                // A null vertex pointer with the buffer bound means the vertices are read from
                // that buffer.
                Batch_Submit(BATCH_TRIANGLE_LIST, buffers[i].count, nullptr, kStride);
            }
            g_GL.BindBuffer(kGlArrayBuffer, 0);
        } else {
            GLTexture_Bind(Shader_BaseTextureStage(), texture);
            for (int32_t first = 0; first < triangles.count;) {
                int32_t n = std::min(kMemoryRun, triangles.count - first);
                // Runs hold at most 999999 vertices, which is 1000000 rounded down to a multiple
                // of 3.
                n -= n % 3;
                if (n <= 0) break;
                Batch_Submit(BATCH_TRIANGLE_LIST, n, triangles.vertices + first, kStride);
                first += n;
            }
        }
    }
    DrawThroughBatch(BATCH_LINE_LIST, texture, lines, 2);
    DrawThroughBatch(BATCH_POINT_LIST, texture, points, 1);

    // Flushed before restoring, so the lines and points still use this draw's matrix and repeat
    // setting.
    Batch_Flush();
    Graphics_SetTextureRepeat(repeat);
    Graphics_SetMatrix(MATRIX_WORLD, saved);
    Graphics_InvalidateVisibleBounds();
}
