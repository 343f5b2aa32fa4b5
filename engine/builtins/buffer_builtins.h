// The buffer builtins: byte buffers by handle for scripts, their transfers
// (files, base64, digests, compression, surfaces, vertex buffers) and the
// asynchronous save and load groups.
#pragma once

#include <cstdint>

// What the buffer builtins need of a vertex buffer. The vertex-buffer
// subsystem installs the lookup; until it does, no vertex buffer exists.
struct BufferVertexSource {
    bool frozen;
    const uint8_t* bytes;  // vertex data
    int32_t vertexCount;
    int32_t vertexSize;  // 0 when the buffer has no (or no longer a) format
};
using BufferVertexLookup = bool (*)(int32_t vertexBuffer, BufferVertexSource* out);
void BufferBuiltins_SetVertexLookup(BufferVertexLookup lookup);

// Creates the table lock, installs the surface transfers and the buffer
// freeing of posted event maps, and registers the 39 buffer builtins.
void InitBufferFunctions();
