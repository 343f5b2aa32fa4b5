// The shared vertex batch: callers reserve room for vertices of a primitive
// kind, a texture and a layout, write them, and go on; the batch draws only
// when something its pending vertices depend on changes, when it runs short
// of room, or when a caller needs the device up to date.
#pragma once

#include <cstdint>

struct GLTexture;

// Primitive kinds.
constexpr int BATCH_POINT_LIST = 1;
constexpr int BATCH_LINE_LIST = 2;
constexpr int BATCH_LINE_STRIP = 3;
constexpr int BATCH_TRIANGLE_LIST = 4;
constexpr int BATCH_TRIANGLE_STRIP = 5;
constexpr int BATCH_TRIANGLE_FAN = 6;

// The coloured, textured vertex of stride 24. Memory order is u, v, colour,
// x, y, z; the constructor takes the position first.
struct BatchVertex {
    float u, v;
    uint32_t colour;
    float x, y, z;

    BatchVertex() = default;
    constexpr BatchVertex(float px, float py, float pz, uint32_t c, float tu, float tv)
        : u(tu), v(tv), colour(c), x(px), y(py), z(pz) {}
};
static_assert(sizeof(BatchVertex) == 24);

// The coloured vertex of stride 16.
struct ColourVertex {
    float x, y, z;
    uint32_t colour;
};
static_assert(sizeof(ColourVertex) == 16);

// The lit, textured vertex of stride 36.
struct NormalVertex {
    float x, y, z;
    float nx, ny, nz;
    uint32_t colour;
    float u, v;
};
static_assert(sizeof(NormalVertex) == 36);

// Room for count vertices; never null. stride is 16, 24, 36 or a vertex
// format id (any other stride draws with the 36-byte layout).
void* Batch_AllocVertices(int kind, GLTexture* texture, int stride, int count);
// Gives back the last count vertices reserved and not written.
void Batch_ReturnVertices(int count);
// Draws what is pending, then brings the render states up to date.
void Batch_Flush();
// A texture that goes stops being the batch's texture.
void Batch_ForgetTexture(const GLTexture* texture);
// Forgets the pending vertices without drawing.
void Batch_Reset();
// Forgets them and releases the memory (device shut-down).
void Batch_Free();
// Draws count vertices at once, outside the batch. Null vertices draw from
// the start of the array buffer the caller has bound.
void Batch_Submit(int kind, int count, const void* vertices, int stride);
// Whether the target drawn into still owes the depth and stencil buffers a
// draw would now see (set by the render targets); the next draw has them
// made first.
void Batch_SetDepthDue(bool due);
// The largest count one caller should request at once.
constexpr int kBatchMaxVertices = 16384;
inline int Batch_GetMaxVertices() { return kBatchMaxVertices; }

// What the batch holds (tests and the debug overlay).
int Batch_Kind();
// The texture the pending vertices draw with (null: none given).
GLTexture* Batch_Texture();
int Batch_VertexCount();
int32_t Batch_ByteCapacity();
uint32_t Batch_FlushCount();
const uint8_t* Batch_Memory();
