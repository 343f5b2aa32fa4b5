// The buffer builtins: byte buffers by handle for scripts, their transfers
// (files, base64, digests, compression, surfaces, vertex buffers) and the
// asynchronous save and load groups.
#pragma once

#include <cstdint>

#include "engine/gfx/vertex_buffer.h"

// Where the buffer builtins look vertex buffers up: the graphics device's
// VertexBuffer_Describe unless a lookup is installed (null restores it).
using BufferVertexLookup = bool (*)(int32_t vertexBuffer, VertexBufferView* out);
void BufferBuiltins_SetVertexLookup(BufferVertexLookup lookup);

// Creates the table lock, installs the surface transfers and the buffer
// freeing of posted event maps, and registers the 39 buffer builtins.
void InitBufferFunctions();
