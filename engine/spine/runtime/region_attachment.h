// A textured quad from one atlas region.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/attachment.h"
#include "engine/spine/runtime/color.h"

struct Bone;

// Corners of the offset array: 1 bottom-left, 2 top-left, 3 top-right,
// 4 bottom-right (local y up).
struct RegionAttachment : Attachment {
    char* path;                                           // owned copy or none
    float x, y, scaleX, scaleY, rotation, width, height;  // rotation in degrees
    Color color;
    void* rendererObject;                               // the AtlasRegion it shows
    int32_t regionOffsetX, regionOffsetY;               // trim offset, pixels
    int32_t regionWidth, regionHeight;                  // packed size
    int32_t regionOriginalWidth, regionOriginalHeight;  // size before trimming
    float offset[8];                                    // local corners x1, y1, x2, y2, x3, y3, x4, y4
    float uvs[8];                                       // in the order ComputeWorldVertices emits corners: 4, 1, 2, 3
};

// Scale 1, white.
RegionAttachment* RegionAttachment_Create(const char* name);
// Texture coordinates of the corners, for a region stored rotated or not.
void RegionAttachment_SetUVs(RegionAttachment* self, float u, float v, float u2, float v2, int32_t rotate);
// Recomputes the local corners; call it after the position, scales,
// rotation, size or region values change.
void RegionAttachment_UpdateOffset(RegionAttachment* self);
// Corners 4, 1, 2, 3 in world space, at out[offset], out[offset + stride],
// out[offset + 2 x stride], out[offset + 3 x stride].
void RegionAttachment_ComputeWorldVertices(RegionAttachment* self, Bone* bone, float* out, int32_t offset,
                                           int32_t stride);
