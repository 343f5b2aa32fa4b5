/*
 * Defines VertexBuffer_Describe so that it answers false for every id and never writes to the
 * view.
 */
#include "engine/gfx/vertex_buffer.h"

#define STAND_IN

STAND_IN bool VertexBuffer_Describe(int32_t, VertexBufferView*) { return false; }
