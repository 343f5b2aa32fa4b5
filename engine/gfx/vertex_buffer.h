// Vertex buffers as other areas see them (the byte buffers copy from them).
#pragma once

#include <cstdint>

struct VertexBufferView {
    bool frozen;
    const uint8_t* bytes;  // the vertex data
    int32_t vertexCount;
    int32_t vertexSize;  // of the buffer's format; 0 when it has none (or it no longer exists)
};

// Describes the vertex buffer with that id; false when there is none.
bool VertexBuffer_Describe(int32_t id, VertexBufferView* out);
