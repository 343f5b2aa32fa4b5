/*
 * Creates point attachments and maps a point's local position and rotation into world space. Both
 * use the bone's 2x2 world matrix (a, b, c, d) and its world translation.
 */
#include "engine/spine/runtime/point_attachment.h"

#include <cmath>

#include "engine/spine/runtime/bone.h"
#include "engine/spine/runtime/extension.h"

namespace {

// Dispose callback given to Attachment_Init; it undoes the vertex attachment setup before freeing
// the record.
void PointAttachment_Dispose(Attachment* attachment) {
    auto* self = static_cast<PointAttachment*>(attachment);
    VertexAttachment_Deinit(self);
    SPINE_FREE(self);
}

}  // namespace

PointAttachment* PointAttachment_Create(const char* name) {
    PointAttachment* self = SPINE_NEW(PointAttachment);
    VertexAttachment_Init(self);
    Attachment_Init(self, name, AttachmentType::Point, PointAttachment_Dispose);
    return self;
}

void PointAttachment_ComputeWorldPosition(PointAttachment* self, Bone* bone, float* x, float* y) {
    *x = self->x * bone->a + self->y * bone->b + bone->worldX;
    *y = self->x * bone->c + self->y * bone->d + bone->worldY;
}

float PointAttachment_ComputeWorldRotation(PointAttachment* self, Bone* bone) {
    // Rotates the unit direction of the local rotation by the bone's matrix, then takes that
    // vector's angle; with an identity matrix and rotation 90 this gives atan2(1, 0), which is 90
    // degrees.
    float co = std::cos(self->rotation * kSpineDegRad), s = std::sin(self->rotation * kSpineDegRad);
    return std::atan2(co * bone->c + s * bone->d, co * bone->a + s * bone->b) * kSpineRadDeg;
}
