/*
 * Turns an attachment's local vertices into world positions and hands out attachment ids. Without
 * bone weights each x, y goes through the slot bone's affine transform, and the slot's deform
 * values replace the setup vertices whenever any exist. With weights, the bones array gives each
 * vertex its influence count and bone indices. Each influence's x, y, weight triplet, plus a
 * deform offset pair, is transformed by its bone and summed. Ids come from one counter that Init
 * advances and ResetIds zeroes.
 */
#include "engine/spine/runtime/vertex_attachment.h"

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/extension.h"
#include "engine/spine/runtime/skeleton.h"
#include "engine/spine/runtime/slot.h"

namespace {

uint32_t s_NextId = 0;

}  // namespace

// Only the counter's low 16 bits survive, shifted up by 11 bits: counter 3 gives 6144, and counter
// 65536 gives 0 again.
void VertexAttachment_Init(VertexAttachment* self) { self->id = static_cast<int32_t>((s_NextId++ & 0xFFFFu) << 11); }

void VertexAttachment_Deinit(VertexAttachment* self) {
    Attachment_Deinit(self);
    SPINE_FREE(self->bones);
    SPINE_FREE(self->vertices);
}

void VertexAttachment_ResetIds() { s_NextId = 0; }

void VertexAttachment_ComputeWorldVertices(VertexAttachment* self, Slot* slot, int32_t start, int32_t count, float* out,
                                           int32_t offset, int32_t stride) {
    int32_t end = offset + (count / 2) * stride;
    Bone* bone = slot->bone;
    if (!self->bones) {
        const float* source = slot->deformCount > 0 ? slot->deformVertices : self->vertices;
        float a = bone->a, b = bone->b, c = bone->c, d = bone->d, x = bone->worldX, y = bone->worldY;
        for (int32_t v = start, w = offset; w < end; v += 2, w += stride) {
            float vx = source[v], vy = source[v + 1];
            out[w] = vx * a + vy * b + x;
            out[w + 1] = vx * c + vy * d + y;
        }
        return;
    }
    Bone** skeletonBones = bone->skeleton->bones;
    int32_t v = 0, skip = 0;
    // Walks past the start / 2 vertices that come before start, summing their influences so b and
    // f can jump ahead: counts 2 then 1 with start 4 leave v at 5 and skip at 3, so b starts at 9
    // and f at 6.
    for (int32_t i = 0; i < start; i += 2) {
        int32_t n = self->bones[v];
        v += n + 1;
        skip += n;
    }
    int32_t b = skip * 3;
    int32_t f = skip * 2;
    const float* deform = slot->deformVertices;
    for (int32_t w = offset; w < end; w += stride) {
        float wx = 0, wy = 0;
        int32_t n = self->bones[v++];
        for (int32_t k = 0; k < n; ++k, ++v, b += 3) {
            const Bone* influence = skeletonBones[self->bones[v]];
            float vx = self->vertices[b], vy = self->vertices[b + 1], weight = self->vertices[b + 2];
            if (slot->deformCount != 0) {
                vx += deform[f];
                vy += deform[f + 1];
                f += 2;
            }
            wx += (vx * influence->a + vy * influence->b + influence->worldX) * weight;
            wy += (vx * influence->c + vy * influence->d + influence->worldY) * weight;
        }
        out[w] = wx;
        out[w + 1] = wy;
    }
}
