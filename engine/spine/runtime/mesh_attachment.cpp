/*
 * Creates, frees and prepares mesh attachments. The dispose function registered at creation frees
 * by ownership. A linked mesh has parentMesh set, and SetParentMesh made its vertices, bones,
 * triangles, edges and region uvs alias the parent's, so it frees only its path and uvs and ends
 * as a plain attachment. The parent must therefore outlive its linked meshes. UpdateUVs derives
 * page coordinates from regionUVs and the region's rectangle, so it needs rerunning when either
 * changes.
 */
#include "engine/spine/runtime/mesh_attachment.h"

#include "engine/spine/runtime/extension.h"

namespace {

void MeshAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<MeshAttachment*>(attachment);
    SPINE_FREE(self->path);
    SPINE_FREE(self->uvs);
    // Only an unlinked mesh deinitialises its vertex part, since a linked one's bones and vertices
    // are the parent's.
    if (!self->parentMesh) {
        VertexAttachment_Deinit(self);
        SPINE_FREE(self->regionUVs);
        SPINE_FREE(self->triangles);
        SPINE_FREE(self->edges);
    } else {
        // The vertex data belongs to the parent.
        Attachment_Deinit(self);
    }
    SPINE_FREE(self);
}

}  // namespace

MeshAttachment* MeshAttachment_Create(const char* name) {
    MeshAttachment* self = SPINE_NEW(MeshAttachment);
    VertexAttachment_Init(self);
    // The color is set before Attachment_Init registers the name, type and dispose function.
    Color_SetFromFloats(&self->color, 1, 1, 1, 1);
    Attachment_Init(self, name, AttachmentType::Mesh, MeshAttachment_Dispose);
    return self;
}

void MeshAttachment_UpdateUVs(MeshAttachment* self) {
    float w = self->regionU2 - self->regionU, h = self->regionV2 - self->regionV;
    int32_t n = self->worldVerticesLength;
    // Replaces uvs with worldVerticesLength floats, two per vertex, matching regionUVs.
    SPINE_FREE(self->uvs);
    self->uvs = SPINE_MALLOC(float, n);
    const float* regionUVs = self->regionUVs;
    float* uvs = self->uvs;
    // A rotated region swaps the axes and flips the old u. With region U 0 to 0.5 and V 0 to 0.5,
    // the vertex (1, 0) maps to (0, 0) rotated and to (0.5, 0) unrotated.
    if (self->regionRotate) {
        for (int32_t i = 0; i < n; i += 2) {
            uvs[i] = self->regionU + regionUVs[i + 1] * w;
            uvs[i + 1] = self->regionV + h - regionUVs[i] * h;
        }
    } else {
        for (int32_t i = 0; i < n; i += 2) {
            uvs[i] = self->regionU + regionUVs[i] * w;
            uvs[i + 1] = self->regionV + regionUVs[i + 1] * h;
        }
    }
}

void MeshAttachment_SetParentMesh(MeshAttachment* self, MeshAttachment* parentMesh) {
    self->parentMesh = parentMesh;
    // Pointers are copied, not duplicated, and later changes to the parent's counts are not
    // followed.
    if (!parentMesh) return;
    self->bones = parentMesh->bones;
    self->bonesCount = parentMesh->bonesCount;
    self->vertices = parentMesh->vertices;
    self->verticesCount = parentMesh->verticesCount;
    self->regionUVs = parentMesh->regionUVs;
    self->triangles = parentMesh->triangles;
    self->trianglesCount = parentMesh->trianglesCount;
    self->hullLength = parentMesh->hullLength;
    self->worldVerticesLength = parentMesh->worldVerticesLength;
    self->edges = parentMesh->edges;
    self->edgesCount = parentMesh->edgesCount;
    self->width = parentMesh->width;
    self->height = parentMesh->height;
}
