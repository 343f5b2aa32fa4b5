// Base of the attachments made of vertices (mesh, bounding box, path, point,
// clipping) and their world positions.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/attachment.h"

struct Slot;

struct VertexAttachment : Attachment {
    int32_t bonesCount;
    // Weighted only: per vertex its bone count n, then n bone indices into
    // the skeleton's bone list. None when unweighted.
    int32_t* bones;
    int32_t verticesCount;
    // Unweighted: x, y per vertex, local to the slot's bone. Weighted: x, y,
    // weight per bone influence, in the order of bones.
    float* vertices;
    int32_t worldVerticesLength;  // floats of world output, 2 per vertex
    int32_t id;                   // tells vertex attachments apart in deform property ids
};

// Gives the attachment the next id: (counter mod 65536) << 11.
void VertexAttachment_Init(VertexAttachment* self);
// Attachment_Deinit, then frees bones and vertices.
void VertexAttachment_Deinit(VertexAttachment* self);
// Restarts the id counter at 0.
void VertexAttachment_ResetIds();

// World positions of the vertices whose floats lie in [start, start + count)
// of the world-vertex numbering (2 floats per vertex); vertex k goes to
// out[offset + k x stride] and the float after it. Uses the slot's bone (and,
// weighted, the skeleton's bones) and the slot's deform values.
void VertexAttachment_ComputeWorldVertices(VertexAttachment* self, Slot* slot, int32_t start, int32_t count, float* out,
                                           int32_t offset, int32_t stride);
