// A textured, possibly weighted mesh. A linked mesh shares its parent's
// vertices, triangles and edges and owns only its path and uvs.
#pragma once

#include <cstdint>

#include "engine/spine/runtime/color.h"
#include "engine/spine/runtime/vertex_attachment.h"

struct MeshAttachment : VertexAttachment {
    void* rendererObject;  // the AtlasRegion it is textured from
    int32_t regionOffsetX, regionOffsetY, regionWidth, regionHeight;
    int32_t regionOriginalWidth, regionOriginalHeight;
    float regionU, regionV, regionU2, regionV2;  // the region's texture rectangle
    int32_t regionRotate;                        // the region is stored rotated on its page
    char* path;                                  // owned copy
    float* regionUVs;                            // per vertex u, v within the region; owned unless linked
    float* uvs;                                  // per vertex u, v on the page; owned
    int32_t trianglesCount;
    uint16_t* triangles;  // three vertex numbers per triangle; owned unless linked
    Color color;
    int32_t hullLength;
    MeshAttachment* parentMesh;  // set for a linked mesh
    int32_t inheritDeform;
    int32_t edgesCount;
    int32_t* edges;  // owned unless linked
    float width, height;
};

// White, with the next vertex attachment id.
MeshAttachment* MeshAttachment_Create(const char* name);
// Page coordinates of every vertex from its region coordinates.
void MeshAttachment_UpdateUVs(MeshAttachment* self);
// Shares the parent's vertex data (none: only forgets the parent).
void MeshAttachment_SetParentMesh(MeshAttachment* self, MeshAttachment* parentMesh);
