/*
 * Builds a textured quad in three steps. UpdateOffset works out the local corners once from
 * position, scale, rotation and trim, SetUVs sets a texture coordinate per corner, and
 * ComputeWorldVertices maps the stored corners into world space through a bone.
 * ComputeWorldVertices only reads the offset array, so UpdateOffset must run again after any of
 * its inputs change. SetUVs and ComputeWorldVertices share the corner order 4, 1, 2, 3, so uvs
 * pair k matches the k-th vertex written.
 */
#include "engine/spine/runtime/region_attachment.h"

#include <cmath>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/extension.h"

namespace {

// Frees the owned path copy along with the record.
void RegionAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<RegionAttachment*>(attachment);
    Attachment_Deinit(self);
    SPINE_FREE(self->path);
    SPINE_FREE(self);
}

}  // namespace

RegionAttachment* RegionAttachment_Create(const char* name) {
    RegionAttachment* self = SPINE_NEW(RegionAttachment);
    self->scaleX = 1;
    self->scaleY = 1;
    Color_SetFromFloats(&self->color, 1, 1, 1, 1);
    Attachment_Init(self, name, AttachmentType::Region, RegionAttachment_Dispose);
    return self;
}

void RegionAttachment_SetUVs(RegionAttachment* self, float u, float v, float u2, float v2, int32_t rotate) {
    float* uvs = self->uvs;
    // For a region packed rotated, each corner takes the coordinates the corner before it would
    // have when unrotated, which turns the texture a quarter turn on the quad.
    if (rotate) {
        uvs[0] = u2, uvs[1] = v;
        uvs[2] = u2, uvs[3] = v2;
        uvs[4] = u, uvs[5] = v2;
        uvs[6] = u, uvs[7] = v;
    } else {
        // Unrotated, corner 4 (bottom-right) gets (u2, v2), so v2 is the bottom edge of the region
        // in texture space.
        uvs[0] = u2, uvs[1] = v2;
        uvs[2] = u, uvs[3] = v2;
        uvs[4] = u, uvs[5] = v;
        uvs[6] = u2, uvs[7] = v;
    }
}

void RegionAttachment_UpdateOffset(RegionAttachment* self) {
    // An untrimmed size of 0 gives infinite scales, as the data asks for;
    // the corners then hold non-finite values and draw nothing.
    float regionScaleX = self->width / static_cast<float>(self->regionOriginalWidth) * self->scaleX;
    float regionScaleY = self->height / static_cast<float>(self->regionOriginalHeight) * self->scaleY;
    // regionScale turns packed pixels into local units; for example width 100 with original width
    // 50 and scaleX 1 gives 2 units per pixel. localX starts at the left edge of the untrimmed box
    // (-width/2 times scaleX) and moves right by the scaled trim offset.
    float localX = self->width * -0.5f * self->scaleX + static_cast<float>(self->regionOffsetX) * regionScaleX;
    float localY = self->height * -0.5f * self->scaleY + static_cast<float>(self->regionOffsetY) * regionScaleY;
    // The far corner adds the packed size, so a trimmed region covers only its kept part of the
    // full box.
    float localX2 = localX + static_cast<float>(self->regionWidth) * regionScaleX;
    float localY2 = localY + static_cast<float>(self->regionHeight) * regionScaleY;
    float r = self->rotation * kSpineDegRad;
    float co = std::cos(r), s = std::sin(r);
    // Each corner is (lx, ly) rotated about the origin and moved by (x, y): x' = lx cos - ly sin +
    // x, y' = lx sin + ly cos + y. The products are computed once per edge and combined below.
    float xc = localX * co + self->x, xs = localX * s;
    float yc = localY * co + self->y, ys = localY * s;
    float x2c = localX2 * co + self->x, x2s = localX2 * s;
    float y2c = localY2 * co + self->y, y2s = localY2 * s;
    float* o = self->offset;
    // Corner 1 uses (localX, localY), corner 2 (localX, localY2), corner 3 (localX2, localY2) and
    // corner 4 (localX2, localY).
    o[0] = xc - ys, o[1] = yc + xs;
    o[2] = xc - y2s, o[3] = y2c + xs;
    o[4] = x2c - y2s, o[5] = y2c + x2s;
    o[6] = x2c - ys, o[7] = yc + x2s;
}

void RegionAttachment_ComputeWorldVertices(RegionAttachment* self, Bone* bone, float* out, int32_t offset,
                                           int32_t stride) {
    const float* o = self->offset;
    float a = bone->a, b = bone->b, c = bone->c, d = bone->d, x = bone->worldX, y = bone->worldY;
    // Corner 4 first, then 1, 2, 3.
    static const int32_t kCorners[4] = {3, 0, 1, 2};
    // offset advances by stride per corner, so vertices can be interleaved with other per-vertex
    // data; stride 2 writes a tight array of 8 floats.
    for (int32_t k = 0; k < 4; ++k) {
        float ox = o[kCorners[k] * 2], oy = o[kCorners[k] * 2 + 1];
        out[offset] = ox * a + oy * b + x;
        out[offset + 1] = ox * c + oy * d + y;
        offset += stride;
    }
}
