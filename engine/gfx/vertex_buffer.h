// Vertex buffers: geometry a script writes once, vertex by vertex in one of
// its vertex formats, and draws many times, from memory through the shared
// batch or, once frozen, from a GL array buffer. Scripts address them by
// their index in the buffer table.
#pragma once

#include <cstdint>

// A frozen buffer's GPU copy.
struct VertexBufferGLObject {
    int32_t usage = 0;
    unsigned glBuffer = 0;  // 0 when none could be made
    int32_t formatId = -1;
    int32_t stride = 1;
    int32_t vertexCount = 0;
};

struct VertexBuffer {
    uint8_t* data = nullptr;  // owned; null once frozen
    uint32_t capacity = 0;    // bytes of data
    uint32_t writeOffset = 0;
    uint32_t elementCounter = 0;  // fast writers: elements of the current vertex written
    uint32_t elementCount = 0;    // the writing format's elements
    uint32_t writtenBits = 0;     // checked writers: element bits of the current vertex written
    int32_t vertexCount = 0;
    bool frozen = false;
    int32_t writingFormatId = -1;  // -1 outside vertex_begin ... vertex_end
    int32_t contentsFormatId = -1;
    VertexBufferGLObject* gl = nullptr;
};

// Bytes of a new buffer (vertex_create_buffer) and the least of the others.
constexpr uint32_t kVertexBufferDefaultSize = 32768;
constexpr uint32_t kVertexBufferMinimumSize = 256;
// Largest piece of an unfrozen buffer copied into the batch at once.
constexpr int32_t kVertexBufferSubmitVertices = 16384;
constexpr int32_t kVertexBufferSubmitBytes = 589824;

// Vertex buffers as other areas see them (the byte buffers copy from them).
struct VertexBufferView {
    bool frozen;
    const uint8_t* bytes;  // the vertex data
    int32_t vertexCount;
    int32_t vertexSize;  // of the buffer's format; 0 when it has none (or it no longer exists)
};

// Describes the vertex buffer with that id; false when there is none.
bool VertexBuffer_Describe(int32_t id, VertexBufferView* out);

// The buffer at that index, or null (outside the table or an empty slot).
VertexBuffer* VertexBuffer_Get(int32_t index);
// A new empty buffer of size bytes in the first free slot; its index.
int32_t VertexBuffer_Create(uint32_t size);
// Frees the buffer's data and GL object and empties its slot.
void VertexBuffer_Delete(int32_t index);
// Frees every buffer and the table (device shut-down and the restart loop).
void VertexBuffer_FreeAll();
// Slots of the table (tests).
int32_t VertexBuffer_TableSize();
// Deletes the GL object of every buffer; the buffers stay.
void VertexBuffer_ReleaseGLObjects();

// Grows the data (by half its size and the missing bytes at a time, contents
// kept) until `needed` bytes fit; false when it cannot.
bool VertexBuffer_Grow(VertexBuffer* buffer, uint32_t needed);
// Uploads the contents into a GL array buffer; false when vertex buffer
// objects are not available (the buffer then stays unfrozen).
bool VertexBuffer_Freeze(VertexBuffer* buffer);
// Draws the contents as primitives of kind with the texture argument (a
// page id, an issued texture-page entry, or -1 for none).
void VertexBuffer_Submit(VertexBuffer* buffer, int kind, int64_t texture);

// A new buffer holding a copy of count vertices of format from the byte
// buffer at offset (count -1: the whole byte buffer); -1 when the byte
// buffer or the format is missing, or the range lies outside the byte buffer.
int32_t VertexBuffer_CreateFromBuffer(int32_t byteBuffer, int32_t formatId, int64_t offset, int64_t count);

// Points the switchable writers, vertex_submit and vertex_freeze at their
// checked (true) or fast forms.
void VertexBuffer_SelectWriters(bool checked);
// Registers the vertex buffer builtins.
void InitVertexBufferFunctions();
